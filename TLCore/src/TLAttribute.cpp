/*
 * Holds the values of one service item attribute, together with its XML attributes and its
 * operator-input item, and groups such objects into structured attributes. The methods that set or
 * add a value meet in one store routine, which checks the index, appends when needed and writes
 * the record; the content of a chosen file is stored separately. A structured attribute creates
 * one value object per member from its metas, finds it by meta or identifier, and turns a missing
 * member into an error result. Metas are borrowed and must outlive the objects that point to them.
 */
#include "TLAttribute.h"

#include "TLAttributeMetaImpl.h"
#include "TLCoreHelpers.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TLServiceItemMetaImpl.h"

#include <fd/xml/dom.h>

#include <iterator>
#include <utility>

namespace TLCore {
namespace {

#define ATTR_LABEL(op) "TLAttribute::" op "()"

// Uses the quiet getter because GetDisplayName writes a record of its own, which would add a
// second record to each one composed here. The cast requires that a non-null meta is a
// TLAttributeMetaImpl.
const char* MetaName(TLAttributeMeta* meta) {
  return meta ? static_cast<TLAttributeMetaImpl*>(meta)->GetDisplayNameQuiet() : "";
}

}  // namespace

TLAttribute::TLAttribute(TLAttributeMeta* meta) : m_meta(meta) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(meta, sizeof(TLAttributeMeta)));
}

TLAttribute::~TLAttribute() { m_values.clear(); }

// The identifier goes along with the value so that LogSafeValue can take the attribute into
// account; log texts of values should be made here and not by converting the variant directly.
std::string TLAttribute::Logged(const TLVariant& value) const {
  int id = m_meta ? static_cast<TLAttributeMetaImpl*>(m_meta)->GetOIDQuiet() : eOIDNone;
  return LogSafeValue(id, value);
}

// Answers the stored value, or null when the index is refused. The pointer leads into m_values, so
// it holds only until the values change.
const TLVariant* TLAttribute::StoreValue(TLVariant* movable, const TLVariant& value, int index,
                                        const char* label, const char* done) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(m_meta, sizeof(TLAttributeMeta)));
  if (index < 0) {
    TL_ASSERT_FAILED();
    if (TLCoreDebug::IsLogged(TLCoreDebug::eLogWarning))
      TL_LOG(TLCoreDebug::eLogWarning, label, "型が不正 [Meta=%s, Value=%s]", MetaName(m_meta),
             Logged(value).c_str());
    return nullptr;
  }
  // An index past the end appends exactly one value and is then pulled back to it, so no gap
  // arises: with 2 values, index 7 stores at position 2 and the count becomes 3.
  if (static_cast<std::size_t>(index) >= m_values.size()) {
    m_values.emplace_back();
    index = static_cast<int>(m_values.size()) - 1;
  }
  // An XML-text attribute holds its text in value 0; the text is kept as it
  // is, never read as a file path.
  TLVariant* stored;
  if (m_meta && m_meta->GetType() == eTextOrFile) {
    // Value 0 exists at this point even for a new attribute, since the step above has appended to
    // an empty list. MOVABLE is not used here: the text is copied and the caller's variant keeps
    // its value.
    stored = &m_values[0];
    *stored = static_cast<const char*>(value);
  } else {
    stored = &m_values[static_cast<std::size_t>(index)];
    // Moving hands over the text without a copy and leaves the caller's variant undefined, so
    // VALUE, which is the same object, must not be read after this.
    if (movable)
      *stored = std::move(*movable);
    else
      *stored = value;
  }
  // The stored value shows the same text as the one given (a moved VALUE no
  // longer does).
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult))
    TL_LOG(TLCoreDebug::eLogResult, label, "%s [Meta=%s, Value=%s]", done, MetaName(m_meta),
           Logged(*stored).c_str());
  return stored;
}

bool TLAttribute::SetValue(const TLVariant& value, int index) {
  return StoreValue(nullptr, value, index, ATTR_LABEL("SetValue"), "設定") != nullptr;
}

// The current count is one past the last index, which StoreValue treats as an append.
bool TLAttribute::AddValue(const TLVariant& value) {
  return StoreValue(nullptr, value, GetCount(), ATTR_LABEL("AddValue"), "追加") != nullptr;
}

// VALUE is passed twice on purpose: once as the object to take from and once as the value to read.
// Both must name the same variant.
const TLVariant* TLAttribute::SetValueMoved(TLVariant& value, int index) {
  return StoreValue(&value, value, index, ATTR_LABEL("SetValue"), "設定");
}

const TLVariant* TLAttribute::AddValueMoved(TLVariant& value) {
  return StoreValue(&value, value, GetCount(), ATTR_LABEL("AddValue"), "追加");
}

TLVariant TLAttribute::GetValue(int index) { return ValueAt(index); }

// A bad index gives a reference to one shared undefined variant, so the caller always gets
// something readable and can test it with IsUndefined.
const TLVariant& TLAttribute::ValueAt(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_values.size()) {
    TL_LOG(TLCoreDebug::eLogError, ATTR_LABEL("GetValue"), "不正なインデックス [%d]", index);
    static const TLVariant undefined;
    return undefined;
  }
  const TLVariant& value = m_values[static_cast<std::size_t>(index)];
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult)) {
    std::string text = Logged(value);
    // Long values are left out of the log: a text of 63 bytes is recorded, one of 64 is not.
    if (text.size() < 64) TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("GetValue"), "取得 [%s]", text.c_str());
  }
  return value;
}

int TLAttribute::GetCount() {
  int count = static_cast<int>(m_values.size());
  TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("GetCount"), "数取得 [%s:%d個]", MetaName(m_meta),
         count);
  return count;
}

void TLAttribute::RemoveAllValues() { m_values.clear(); }

// A null or empty name is refused with an error record, and a null value is stored as an empty
// text. The mode matters just for a name that is already present; a new name is added in each
// mode.
void TLAttribute::AddXMLAttribute(const char* name, const char* value, int mode) {
  if (!name || !*name) {
    TL_LOG(TLCoreDebug::eLogError, ATTR_LABEL("AddXMLAttribute"), "属性名が空か無効 [%s]",
           name ? name : "");
    return;
  }
  const char* text = value ? value : "";
  auto it = m_xmlAttributes.find(name);
  // For a name already present, eKeep leaves the old text, while eReplace overwrites it. An
  // unknown mode raises the assertion and then overwrites too. eAddOrReplace skips this block,
  // because the assignment below covers both cases.
  if (mode != eAddOrReplace && it != m_xmlAttributes.end()) {
    if (mode == eKeep) return;
    if (mode != eReplace) TL_ASSERT_FAILED();
    it->second = text;
    TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("AddXMLAttribute"), "属性上書き [%s=%s]", name, text);
    return;
  }
  m_xmlAttributes[name] = text;
  TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("AddXMLAttribute"), "属性追加 [%s=%s]", name, text);
}

int TLAttribute::GetXMLAttributeCount() {
  int count = static_cast<int>(m_xmlAttributes.size());
  TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("GetXMLAttributeCount"), "数取得 [%s:%d個]",
         MetaName(m_meta), count);
  return count;
}

// The index follows the map's order, which is by name and not by time of adding, so adding an
// attribute can shift the index of others. NAME and VALUE stay untouched when the index is
// refused.
bool TLAttribute::GetXMLAttribute(int index, std::string& name, std::string& value) {
  if (index < 0 || static_cast<std::size_t>(index) >= m_xmlAttributes.size()) {
    TL_LOG(TLCoreDebug::eLogError, ATTR_LABEL("GetXMLAttribute"), "不正なインデックス [%d]", index);
    return false;
  }
  auto it = std::next(m_xmlAttributes.begin(), index);
  name = it->first;
  value = it->second;
  TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("GetXMLAttribute"), "属性取得 [%s=%s]", name.c_str(),
         value.c_str());
  return true;
}

TLAttributeMeta* TLAttribute::GetMeta() {
  TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("GetMeta"), "取得 [%s]", MetaName(m_meta));
  return m_meta;
}

// Once an item is held, a further one is refused and stays with the caller. An accepted item
// belongs to the attribute, which deletes it in RemoveEditItemDetailInfo. Null is accepted while
// nothing is held and changes nothing.
bool TLAttribute::SetEditItemDetailInfo(TLEditItemDetailInfo* item) {
  const char* label = item ? item->GetLabel() : "";
  if (m_item) {
    TL_LOG(TLCoreDebug::eLogWarning, ATTR_LABEL("SetEditItemDetailInfo"), "設定済 [%s]", label);
    return false;
  }
  m_item = item;
  if (item) static_cast<TLEditItemDetailInfoImpl*>(item)->SetAttributeMeta(m_meta);
  TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("SetEditItemDetailInfo"), "設定 [%s]", label);
  return true;
}

void TLAttribute::RemoveEditItemDetailInfo() {
  if (!m_item) return;
  TL_LOG(TLCoreDebug::eLogResult, ATTR_LABEL("RemoveEditItemDetailInfo"), "削除");
  TL_ASSERT(TLCoreDebug::IsValidAddress(m_item, sizeof(TLEditItemDetailInfo)));
  TLEditItemDetailInfo::DeleteInstance(m_item);
  m_item = nullptr;
}

// False means that nothing was deleted: either no item is held or ITEM is a different one, which
// also raises the assertion.
bool TLAttribute::RequestRemove(TLEditItemDetailInfo* item) {
  if (!m_item) return false;
  if (item != m_item) {
    TL_ASSERT_FAILED();
    return false;
  }
  RemoveEditItemDetailInfo();
  return true;
}

bool TLAttribute::SetFileValue(const char* path) {
  const char* label = ATTR_LABEL("SetFileValue");
  if (!path) return false;
  if (m_values.empty()) m_values.emplace_back();
  // A text that starts with "<" is taken as the XML itself and stored unchanged; other texts are
  // opened as a path.
  if (*path == '<') {
    m_values[0] = path;
    return true;
  }
  try {
    fd::xml::Document document;
    // The file only has to be loadable as XML; it is not checked against a grammar.
    document.setValidateOnParse(false);
    if (!document.load(path)) {
      TL_LOG(TLCoreDebug::eLogError, label, "XMLの読み込みに失敗 [path=%s]", path);
      return false;
    }
    // Just the document element is kept, so an XML declaration or comments before it do not reach
    // the value.
    m_values[0] = document.documentElement().xml().c_str();
    TL_LOG(TLCoreDebug::eLogResult, label, "設定(ファイル) [%s]", path);
    return true;
  } catch (const std::exception& error) {
    TL_LOG(TLCoreDebug::eLogError, label, "COM エラー : %s", error.what());
    return false;
  }
}

// The text lives in one static string shared by all attributes, so the pointer is good until the
// next call on any of them.
const char* TLAttribute::ToString() {
  static std::string text;
  text = "TLAttribute::ToString()\n";
  for (std::size_t i = 0; i < m_values.size(); ++i)
    text += "m_lstValues : " + Logged(m_values[i]) + "\n";
  for (const auto& [name, value] : m_xmlAttributes)
    text += "m_mapAttributes : " + name + " = " + value + "\n";
  text += std::string("m_pMeta : DisplayName : ") + MetaName(m_meta) + "\n";
  text += m_item ? std::string("m_pEditItemInfo : Label : ") + m_item->GetLabel()
                 : std::string("m_pEditItemInfo : NULL");
  text += "\n\n";
  return text.c_str();
}

// --- structured attributes -------------------------------------------------------

TLComplexAttributeImpl::TLComplexAttributeImpl(TLComplexAttributeMeta* meta) : m_meta(meta) {
  int count = meta ? meta->GetAttributeCount() : 0;
  for (int i = 0; i < count; ++i) {
    auto* member = static_cast<TLAttributeMetaImpl*>(meta->GetAttribute(i));
    // Should the meta list the same member twice, the earlier value object is deleted before the
    // slot is filled again. A new slot starts as null, for which delete does nothing.
    TLAttribute*& slot = m_members[member];
    delete slot;
    // Null when memory runs out; the slot then counts as a missing member in the lookups.
    slot = member->CreateAttribute();
  }
}

TLComplexAttributeImpl::~TLComplexAttributeImpl() {
  for (auto& [meta, member] : m_members) delete member;
}

// One instance, built on first use, serves all callers; they must not delete it.
TLComplexAttributeImpl& TLComplexAttributeImpl::Null() {
  static TLComplexAttributeImpl instance(&TLComplexAttributeUnknownMeta::Instance());
  return instance;
}

TLAttribute* TLComplexAttributeImpl::Member(TLAttributeMeta* meta) {
  auto it = m_members.find(meta);
  return it == m_members.end() ? nullptr : it->second;
}

// The map is keyed by meta, so an identifier needs a scan. The quiet getter keeps that scan from
// writing a record per member.
TLAttribute* TLComplexAttributeImpl::Member(TLOIDs id) {
  for (auto& [meta, member] : m_members) {
    if (static_cast<TLAttributeMetaImpl*>(meta)->GetOIDQuiet() == id) return member;
  }
  return nullptr;
}

TLComplexAttributeMeta* TLComplexAttributeImpl::GetMeta() { return m_meta; }

namespace {

// -1 tells a missing member from one that has no values, which gives 0.
int CountOf(TLAttribute* member) { return member ? member->GetCount() : -1; }

TLResult ValueOf(TLAttribute* member, TLVariant& value, int index) {
  if (!member) return eInvalidArgument;
  value = member->GetValue(index);
  // An index outside the list and a stored but undefined value both end as eNotFound, with VALUE
  // undefined. Without a member VALUE is left as it was.
  return value.IsUndefined() ? eNotFound : eSuccess;
}

// VALUE is the caller's own copy: the member takes its text.
TLResult Set(TLAttribute* member, TLVariant& value, int index) {
  // The answer is eInvalidArgument both for a missing member and for a negative index.
  return member && member->SetValueMoved(value, index) ? eSuccess : eInvalidArgument;
}

TLResult Add(TLAttribute* member, TLVariant& value) {
  return member && member->AddValueMoved(value) ? eSuccess : eInvalidArgument;
}

TLResult RemoveAll(TLAttribute* member) {
  if (!member) return eInvalidArgument;
  // Drops the values alone; the member object, its XML attributes and its operator-input item
  // remain.
  member->RemoveAllValues();
  return eSuccess;
}

}  // namespace

int TLComplexAttributeImpl::GetCount(TLOIDs id) { return CountOf(Member(id)); }
int TLComplexAttributeImpl::GetCount(TLAttributeMeta* meta) { return CountOf(Member(meta)); }
TLResult TLComplexAttributeImpl::GetValue(TLVariant& value, TLOIDs id, int index) {
  return ValueOf(Member(id), value, index);
}
TLResult TLComplexAttributeImpl::GetValue(TLVariant& value, TLAttributeMeta* meta, int index) {
  return ValueOf(Member(meta), value, index);
}
TLResult TLComplexAttributeImpl::SetValue(TLOIDs id, TLVariant value, int index) {
  return Set(Member(id), value, index);
}
TLResult TLComplexAttributeImpl::SetValue(TLAttributeMeta* meta, TLVariant value, int index) {
  return Set(Member(meta), value, index);
}
TLResult TLComplexAttributeImpl::AddValue(TLOIDs id, TLVariant value) {
  return Add(Member(id), value);
}
TLResult TLComplexAttributeImpl::AddValue(TLAttributeMeta* meta, TLVariant value) {
  return Add(Member(meta), value);
}
TLResult TLComplexAttributeImpl::RemoveAllValues(TLOIDs id) { return RemoveAll(Member(id)); }
TLResult TLComplexAttributeImpl::RemoveAllValues(TLAttributeMeta* meta) {
  return RemoveAll(Member(meta));
}

// --- attribute meta operations that need the value objects ----------------------

TLAttribute* TLAttributeMetaImpl::CreateAttribute() {
  // The caller owns the new object, which keeps a pointer to this meta. Only lack of memory
  // becomes null; other exceptions pass through.
  try {
    return new TLAttribute(this);
  } catch (const std::bad_alloc&) {
    TL_ASSERT_FAILED();
    return nullptr;
  }
}

bool TLAttributeMetaImpl::IsValidType(TLAttribute& attribute) {
  int type = GetType();
  int count = static_cast<int>(attribute.GetCount());
  for (int i = 0; i < count; ++i) {
    // The test looks at the meta's own type, and the kind of the value just goes into the record.
    // An attribute without values passes whatever the type is.
    if (type < 1 || type > 6) {
      TL_LOG(TLCoreDebug::eLogError, "TLAttributeMetaImpl::IsValidType()",
             "型の不一致 [AttributeType=%d, VariantType=%d]", type,
             static_cast<int>(attribute.GetValue(i).GetType()));
      return false;
    }
  }
  return true;
}

// Refuses even an attribute without values, unlike the general check above.
bool TLAttributeUnknownMeta::IsValidType(TLAttribute&) {
  TL_LOG(TLCoreDebug::eLogWarning, "TLAttributeUnknownMeta::IsValidType()", "必ずfalseを返す");
  return false;
}

}  // namespace TLCore
