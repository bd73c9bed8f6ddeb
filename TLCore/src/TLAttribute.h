// Attribute value objects: the values of one attribute of a service item,
// the XML attributes its element carried and its operator-input item; and
// structured attributes, one value object per member.
#pragma once

#include "TLRelations.h"

#include <TLCore/TLComplexAttribute.h>

#include <TLCore/TLVariant.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace TLCore {

// The values of one attribute.  Nearly every attribute holds one value: it
// is kept inside the attribute, and only further values take a list of
// their own, so that a model of thousands of attributes does not hold a
// heap block per attribute for a list of one.
class TLAttributeValues {
 public:
  std::size_t size() const { return m_first ? 1 + m_more.size() : 0; }
  bool empty() const { return !m_first; }
  TLVariant& operator[](std::size_t index) { return index == 0 ? *m_first : m_more[index - 1]; }
  const TLVariant& operator[](std::size_t index) const {
    return index == 0 ? *m_first : m_more[index - 1];
  }
  // Appends an undefined value.
  void emplace_back() {
    if (m_first)
      m_more.emplace_back();
    else
      m_first.emplace();
  }
  void clear() {
    m_more.clear();
    m_first.reset();
  }

 private:
  std::optional<TLVariant> m_first;
  std::vector<TLVariant> m_more;
};

class TLCORE_INTERNAL TLAttribute : public TLEditItemHolder, public TLRelationalElement {
 public:
  explicit TLAttribute(TLAttributeMeta* meta);
  ~TLAttribute() override;

  // Drops and deletes ITEM when it is the held operator-input item.
  bool RequestRemove(TLEditItemDetailInfo* item) override;
  virtual const char* ToString();
  // Stores VALUE at INDEX; an index at or beyond the end appends.  A negative
  // index stores nothing and answers false.
  virtual bool SetValue(const TLVariant& value, int index);
  virtual bool AddValue(const TLVariant& value);
  // SetValue and AddValue taking VALUE's text instead of copying it: VALUE is
  // left undefined once stored (an XML-text attribute stores a copy of its
  // text and leaves it as it is; a refused index leaves it too).  They answer
  // the value as stored, null when refused, and write the same records.
  const TLVariant* SetValueMoved(TLVariant& value, int index);
  const TLVariant* AddValueMoved(TLVariant& value);
  // An undefined variant (and an error record) outside the list.
  virtual TLVariant GetValue(int index);
  // The same value without a copy, with the same records; valid until the
  // values change.
  const TLVariant& ValueAt(int index);
  virtual int GetCount();
  virtual void RemoveAllValues();

  enum XMLAttributeMode { eAddOrReplace = 0, eReplace = 1, eKeep = 2 };
  void AddXMLAttribute(const char* name, const char* value, int mode);
  int GetXMLAttributeCount();
  bool GetXMLAttribute(int index, std::string& name, std::string& value);

  TLAttributeMeta* GetMeta();
  // Takes ITEM when no item is held yet (and tells it its attribute meta).
  bool SetEditItemDetailInfo(TLEditItemDetailInfo* item);
  TLEditItemDetailInfo* GetEditItemDetailInfo() const { return m_item; }
  void RemoveEditItemDetailInfo();

  // Value 0 of an XML-text attribute from the file the user chose: the XML of
  // the file's document element.  Only the editor's own file choice calls
  // this; texts read from a document are never taken as paths.
  bool SetFileValue(const char* path);

 private:
  // Stores VALUE; MOVABLE, when given, is VALUE itself and its text is taken.
  const TLVariant* StoreValue(TLVariant* movable, const TLVariant& value, int index,
                              const char* label, const char* done);
  std::string Logged(const TLVariant& value) const;

  TLAttributeValues m_values;
  std::map<std::string, std::string> m_xmlAttributes;
  TLAttributeMeta* m_meta;
  TLEditItemDetailInfo* m_item = nullptr;
};

class TLCORE_INTERNAL TLComplexAttributeImpl : public TLComplexAttribute {
 public:
  explicit TLComplexAttributeImpl(TLComplexAttributeMeta* meta);
  ~TLComplexAttributeImpl() override;
  TLComplexAttributeImpl(const TLComplexAttributeImpl&) = delete;
  TLComplexAttributeImpl& operator=(const TLComplexAttributeImpl&) = delete;

  // Stands in when a service item has no structured attribute of a kind.
  static TLComplexAttributeImpl& Null();

  TLComplexAttributeMeta* GetMeta() override;
  int GetCount(TLOIDs id) override;
  int GetCount(TLAttributeMeta* meta) override;
  TLResult GetValue(TLVariant& value, TLOIDs id, int index) override;
  TLResult GetValue(TLVariant& value, TLAttributeMeta* meta, int index) override;
  TLResult SetValue(TLOIDs id, TLVariant value, int index) override;
  TLResult SetValue(TLAttributeMeta* meta, TLVariant value, int index) override;
  TLResult AddValue(TLOIDs id, TLVariant value) override;
  TLResult AddValue(TLAttributeMeta* meta, TLVariant value) override;
  TLResult RemoveAllValues(TLOIDs id) override;
  TLResult RemoveAllValues(TLAttributeMeta* meta) override;

  // The member value object of META (or of identifier ID); null when none.
  TLAttribute* Member(TLAttributeMeta* meta);
  TLAttribute* Member(TLOIDs id);

 private:
  TLComplexAttributeMeta* m_meta;
  std::map<TLAttributeMeta*, TLAttribute*> m_members;
};

}  // namespace TLCore
