// The tree of shared attributes: structures with named members, lists whose
// items all follow one prototype, and string, number and Boolean leaves.
//
// A reader (CSAReader) builds the tree from its schema, gives every
// attribute its property-map path for a device type, and hands out copies
// filled with the values of a target's property map.  Trees are freed with
// Release on the root; containers own their children.  Reading a leaf
// without a value, or of another type, throws a long (13 no value, 11 wrong
// type); a list index out of range throws 1413.
#pragma once

#include <rvcommonui_export.h>

#include <fd/xml/dom.h>
#include <qvstd/CQVString.h>

#include <vector>

class CRVPropertyMap;
class CSAReader;

class RVCOMMONUI_EXPORT CShareAttrib {
 public:
  // Kinds, numbered as the property map numbers its attribute types.
  enum EKind : int { kString = 1, kBool = 2, kLong = 3, kList = 7, kStruct = 8 };

  // Deletes the attribute (and a container's children); null is allowed.
  static void Release(CShareAttrib* attribute);
  void Release() { Release(this); }

  virtual long loadValue(CSAReader* reader);
  virtual long loadDefinition(CSAReader* reader, const fd::xml::Node& node, CShareAttrib* parent);
  virtual long setPMPath(CSAReader* reader, const fd::xml::Node& mapping);
  virtual CShareAttrib* CloneDefinition(CShareAttrib* parent) const = 0;

  int getKind() const { return m_kind; }
  const qvstd::CQVString& getName() const { return m_strName; }
  const qvstd::CQVString& getDisplayName() const { return m_strDisplayName; }
  const qvstd::CQVString& getPMPath() const { return m_strPMPath; }
  CShareAttrib* getParent() const { return m_pParent; }
  long getPosition() const { return m_nPosition; }
  // The names from the root down to this attribute, joined with ".".
  qvstd::CQVString getFullName() const;
  // The property-map node holding the value; null until loaded.
  CRVPropertyMap* getValueNode() const { return m_pValue; }

  CShareAttrib(const CShareAttrib&) = delete;
  CShareAttrib& operator=(const CShareAttrib&) = delete;

 protected:
  explicit CShareAttrib(int kind) : m_kind(kind) {}
  virtual ~CShareAttrib();
  // Copies path and names into COPY and sets its parent.
  void copyDefinitionTo(CShareAttrib* copy, CShareAttrib* parent) const;
  // The path with the "$<ancestor>$" placeholders resolved.
  qvstd::CQVString resolvePath() const;
  // The value nodes of this attribute and its descendants, in tree order.
  virtual void collectValues(std::vector<const CRVPropertyMap*>& out) const { out.push_back(m_pValue); }

  friend class CShareAttribList;
  friend class CShareAttribStruct;

  CShareAttrib* m_pParent = nullptr;
  long m_nPosition = 0;
  CRVPropertyMap* m_pValue = nullptr;
  qvstd::CQVString m_strPMPath;
  qvstd::CQVString m_strDisplayName;
  qvstd::CQVString m_strName;
  int m_kind;
};

class RVCOMMONUI_EXPORT CShareAttribString : public CShareAttrib {
 public:
  CShareAttribString() : CShareAttrib(kString) {}
  operator qvstd::CQVString() const;
  CShareAttrib* CloneDefinition(CShareAttrib* parent) const override;
 protected:
  ~CShareAttribString() override = default;
};

class RVCOMMONUI_EXPORT CShareAttribBool : public CShareAttrib {
 public:
  CShareAttribBool() : CShareAttrib(kBool) {}
  operator bool() const;
  CShareAttrib* CloneDefinition(CShareAttrib* parent) const override;
 protected:
  ~CShareAttribBool() override = default;
};

class RVCOMMONUI_EXPORT CShareAttribLong : public CShareAttrib {
 public:
  CShareAttribLong() : CShareAttrib(kLong) {}
  operator long() const;
  CShareAttrib* CloneDefinition(CShareAttrib* parent) const override;
 protected:
  ~CShareAttribLong() override = default;
};

class RVCOMMONUI_EXPORT CShareAttribList : public CShareAttrib {
 public:
  CShareAttribList() : CShareAttrib(kList) {}
  long length() const { return static_cast<long>(m_children.size()); }
  // Item INDEX (0 = the first item); throws 1413 out of range.
  CShareAttrib* operator[](long index) const;
  long loadValue(CSAReader* reader) override;
  long loadDefinition(CSAReader* reader, const fd::xml::Node& node, CShareAttrib* parent) override;
  long setPMPath(CSAReader* reader, const fd::xml::Node& mapping) override;
  CShareAttrib* CloneDefinition(CShareAttrib* parent) const override;
 protected:
  ~CShareAttribList() override;
  void collectValues(std::vector<const CRVPropertyMap*>& out) const override;
  // Appends CHILD at position length + 1.
  void append(CShareAttrib* child);
  // Drops CHILD from the list without releasing it.
  void remove(CShareAttrib* child);
 private:
  std::vector<CShareAttrib*> m_children;
};

class RVCOMMONUI_EXPORT CShareAttribStruct : public CShareAttrib {
 public:
  CShareAttribStruct() : CShareAttrib(kStruct) {}
  long length() const { return static_cast<long>(m_members.size()); }
  // The first member called NAME; null when none.
  CShareAttrib* operator[](const qvstd::CQVString& name) const;
  long loadValue(CSAReader* reader) override;
  long loadDefinition(CSAReader* reader, const fd::xml::Node& node, CShareAttrib* parent) override;
  long setPMPath(CSAReader* reader, const fd::xml::Node& mapping) override;
  CShareAttrib* CloneDefinition(CShareAttrib* parent) const override;
 protected:
  ~CShareAttribStruct() override;
  void collectValues(std::vector<const CRVPropertyMap*>& out) const override;
  CShareAttrib* operator[](long index) const;
  void append(CShareAttrib* member);
 private:
  std::vector<CShareAttrib*> m_members;
};
