// Three shared handles that travel with service items: a rebasable XPath
// (TLPathReference), one duplicate of an assignment (TLDuplicateAssignment)
// and an item attached to a service item rather than following it
// (TLDependentItem).  Copying a handle shares the data behind it; the data
// goes with the last handle.
#pragma once

#include "TLLog.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace TLCore {

class TLServiceItem;

// An XPath into the document, read relative to the path of a service item
// (the base path) and moved to that item's path at writing time (the new
// base path).
class TLCORE_INTERNAL TLPathReference {
 public:
  TLPathReference();
  TLPathReference(const TLPathReference& other);
  TLPathReference& operator=(const TLPathReference& other);
  virtual ~TLPathReference();

  // Each setter creates the shared data when there is none, so every copy
  // sees the change.  SetBasePath also sets the path while it is empty.
  void SetPath(const char* path);
  void SetBasePath(const char* path);
  void SetNewBasePath(const char* path);

  // With both bases set: the path moved from the base to the new base, or
  // the empty text when the path does not lie below the base.  Otherwise the
  // base, else the new base, else the path.  False, with OUT unchanged, when
  // the handle has no data.
  bool GetPath(std::string& out) const;

  bool IsNull() const { return m_data == nullptr; }
  bool operator==(const TLPathReference& other) const;

 private:
  struct Data {
    std::atomic<int> count{1};
    std::string basePath;
    std::string newBasePath;
    std::string path;
  };
  Data* Share();
  void Release();
  Data* m_data;
};

// One jt:Duplicate of a jt:Assign: a type text and two path references.
class TLCORE_INTERNAL TLDuplicateAssignment {
 public:
  TLDuplicateAssignment();
  TLDuplicateAssignment(const TLDuplicateAssignment& other);
  TLDuplicateAssignment& operator=(const TLDuplicateAssignment& other);
  virtual ~TLDuplicateAssignment();

  void SetSourcePath(const char* path);
  void SetDestinationPath(const char* path);
  void SetType(const char* type);
  // The path and the type; both outs unchanged when the handle has no data.
  void GetSource(std::string& path, std::string& type) const;
  void GetDestination(std::string& path, std::string& type) const;
  // The shared references, so that a service item can rebase them.
  TLPathReference* GetSourceReference();
  TLPathReference* GetDestinationReference();

  bool operator==(const TLDuplicateAssignment& other) const;

 private:
  struct Data {
    std::atomic<int> count{1};
    std::string type;
    TLPathReference source;
    TLPathReference destination;
  };
  Data* Share();
  void Release();
  Data* m_data;
};

// A notification or workspace service item, an assignment with its
// duplicates, or a raw text, attached to a service item.  The service item
// is shared by all copies and deleted with the last one.
class TLCORE_INTERNAL TLDependentItem {
 public:
  enum Kind { eRawText = 0, eAssign = 1, eServiceItem = 2 };
  using AttributeList = std::vector<std::pair<std::string, std::string>>;

  TLDependentItem();
  TLDependentItem(const TLDependentItem& other);
  TLDependentItem& operator=(const TLDependentItem& other);
  virtual ~TLDependentItem();

  // Stores the item (owned by the handles from now on); the kind becomes 2.
  void SetServiceItem(TLServiceItem* item);
  TLServiceItem* GetServiceItem() const { return m_item; }

  void SetKind(Kind kind) { m_kind = kind; }
  Kind GetKind() const { return m_kind; }
  void SetText(const char* text) { m_text = text ? text : ""; }
  const char* GetText() const { return m_text.c_str(); }
  AttributeList& Attributes() { return m_attributes; }
  const AttributeList& Attributes() const { return m_attributes; }
  std::vector<TLDuplicateAssignment>& Duplicates() { return m_duplicates; }
  const std::vector<TLDuplicateAssignment>& Duplicates() const { return m_duplicates; }

  // Gives up this handle's share: the service item goes with the last share.
  void Release();
  // The number of handles that share this one's data (0 after Release).
  int GetShareCount() const { return m_count ? m_count->load() : 0; }

 private:
  TLServiceItem* m_item;
  std::string m_text;
  Kind m_kind;
  AttributeList m_attributes;
  std::vector<TLDuplicateAssignment> m_duplicates;
  std::atomic<int>* m_count;
};

}  // namespace TLCore
