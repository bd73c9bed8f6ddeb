/*
 * Implements one node of a service flow: its attribute values and structured attributes, both
 * keyed by meta, its followers and dependent items, and the reader's path and XML records. Calls
 * that take an OID first look up the meta and then join the meta-based route, where a value is
 * normalised, stored and logged with secrets masked. Changes to the followers, the dependent items
 * or the path are reported to TLServicePathIndex. Operator input items are shared with the setup
 * node, so an attribute is detached there before it is deleted. Removing a follower deletes
 * everything behind it, whereas destroying an item leaves its followers alone.
 */
#include "TLServicePathIndex.h"
#include "TLServiceItemImpl.h"

#include "TLAttribute.h"
#include "TLAttributeMetaImpl.h"
#include "TLCoreHelpers.h"
#include "TLCoreLibrary.h"
#include "TLDirectionsDocumentImpl.h"
#include "TLDirectionsDocumentSchemaImpl.h"
#include "TLEditItemDetailInfoImpl.h"
#include "TLServiceItemMetaImpl.h"
#include "TLSetupNodeImpl.h"

#include <TLCore/TLUriUtil.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace TLCore {
namespace {

// OP has to be a string literal, because the label is made by joining adjacent literals.
#define ITEM_LABEL(op) "TLServiceItemImpl::" op "()"

// Plain ints, not TLOIDs: a comparison casts one side, either the OID to int or the constant to
// TLOIDs.
enum : int {
  eOIDAddress = 70150,
  eOIDDialNumber = 70200,
  eOIDTransmissionMode = 70201,
  eOIDG4Auto = 70204,
  eOIDAttachment = 70411,
  eOIDSMime = 70419,
  eOIDColorMode = 71200,
  eOIDBlackAndWhite = 71204,
  eOIDCreateMultiLayers = 71600,
  eOIDMultiLayersNone = 71601,
  eOIDRepository = 72001,
  eOIDX509Certificate = 74002,
  eOIDEncryptionMethod = 74003,
};

const char* MetaName(TLAttributeMeta* meta) { return meta ? meta->GetDisplayName() : ""; }

// A null meta gives eOIDNone, so callers can compare the result without a null test of their own.
TLOIDs MetaOID(TLAttributeMeta* meta) {
  return meta ? static_cast<TLAttributeMetaImpl*>(meta)->GetOIDQuiet() : eOIDNone;
}

// An undefined value and a null text both become an empty string, as a std::string must not be
// built from a null pointer.
std::string TextOf(const TLVariant& value) {
  if (value.IsUndefined()) return std::string();
  const char* text = value;
  return text ? text : "";
}

// The text of a value as it may stand in a log record: secrets masked.
std::string LoggedValue(TLAttributeMeta* meta, const TLVariant& value) {
  return LogSafeValue(MetaOID(meta), TextOf(value).c_str());
}

// jt:Repository is stored percent-encoded and handed out decoded.  The
// encoder knows ftp URLs; an smb URL passes through it as one.
void ConvertRepository(TLVariant& value, bool writing) {
  std::string text = TextOf(value);
  // An empty text or a bare scheme holds nothing to convert, and VALUE stays exactly as it is.
  if (text.empty() || text == "ftp://" || text == "smb://") return;
  bool smb = text.compare(0, 3, "smb") == 0;
  if (smb) text.replace(0, 3, "ftp");
  text = writing ? TLUriUtil::Encode(text, false) : TLUriUtil::Decode(text);
  if (smb) text.replace(0, 3, "smb");
  value = text.c_str();
}

TLSetupNodeImpl& SetupNode() { return DocumentSetupNode(); }

}  // namespace

// The meta is kept as a plain pointer and is not deleted with the item, so it has to stay alive as
// long as the item is in use.
TLServiceItemImpl::TLServiceItemImpl(TLServiceItemMeta* meta) : m_meta(meta) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(meta, sizeof(TLServiceItemMeta)));
}

TLServiceItemImpl::~TLServiceItemImpl() {
  TLServicePathIndex::NoteFlowChange();
  std::map<TLAttributeMeta*, TLAttribute*> values;
  // The map is emptied before the first attribute is deleted, so a lookup on this item during the
  // deletions cannot meet an object that is already freed.
  values.swap(m_values);
  for (auto& [meta, attribute] : values) DeleteAttributeObject(attribute);
  m_rawXml.clear();
  m_path.clear();
  m_ownPathReference = TLPathReference();
  m_pathReferences.clear();
  m_dependentItems.clear();  // a dependent service item goes with its last handle
  for (auto& [meta, complex] : m_complexAttributes) {
    TL_ASSERT(TLCoreDebug::IsValidAddress(complex, sizeof(TLComplexAttributeImpl)));
    delete complex;
  }
  m_complexAttributes.clear();
  // Only the pointers are dropped. DeleteWithFollowers lists the followers itself and deletes them
  // before their parent, so at this point they may be gone already; deleting them here would free
  // them twice.
  m_nextItems.clear();
}

// ---- next items

int TLServiceItemImpl::GetNextServiceItemCount() { return static_cast<int>(m_nextItems.size()); }

TLServiceItem* TLServiceItemImpl::GetNextServiceItem(int index) {
  if (index < 0 || index >= GetNextServiceItemCount()) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("GetNextServiceItem"), "不正なインデックス [%d]",
           index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  // The item stays in the list and under this item's control; ExtractNextServiceItem is the call
  // that hands it over.
  TLServiceItem* item = m_nextItems[static_cast<std::size_t>(index)];
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetNextServiceItem"), "取得 [%s]",
         item->GetDisplayName());
  return item;
}

void TLServiceItemImpl::DeleteWithFollowers(TLServiceItem* item) {
  // An explicit stack, as a flow can be a long chain. Items are listed
  // each before its followers, the last follower first; deleting that list
  // backwards goes depth first in index order, every item after its
  // followers.
  std::vector<TLServiceItem*> order;
  // Example: A has the followers B and C, and B has D. The list becomes A, C, B, D, and the
  // deletion runs D, B, C, A. The flow has to be a tree: an item reachable by two ways would be
  // listed and deleted twice, and a loop would keep the walk from ending.
  std::vector<TLServiceItem*> pending{item};
  while (!pending.empty()) {
    TLServiceItem* next = pending.back();
    pending.pop_back();
    TL_ASSERT(TLCoreDebug::IsValidAddress(next, sizeof(TLServiceItemImpl)));
    order.push_back(next);
    const std::vector<TLServiceItem*>& followers = static_cast<TLServiceItemImpl*>(next)->m_nextItems;
    pending.insert(pending.end(), followers.begin(), followers.end());
  }
  // Deleting starts only after the walk is complete, because the walk reads the follower list of
  // each item.
  for (auto it = order.rbegin(); it != order.rend(); ++it) delete *it;
}

// Expects ITEM to be out of m_nextItems already, as the Remove calls see to; otherwise the list
// would keep a pointer to a deleted object.
void TLServiceItemImpl::DeleteNextItem(TLServiceItem* item) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(item, sizeof(TLServiceItemImpl)));
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("RemoveNextServiceItem"), "削除 [%s]",
         item->GetDisplayName());
  // Drops values from this item, not from ITEM: those kept here under metas that belong to the
  // service type of the removed follower. It has to come before the deletion, because the meta is
  // read from ITEM.
  RemoveAttributes(item->GetMeta());
  DeleteWithFollowers(item);
}

void TLServiceItemImpl::RemoveNextServiceItem(TLServiceItem* item) {
  auto it = std::find(m_nextItems.begin(), m_nextItems.end(), item);
  // An item that is not a direct follower is only logged and not deleted. Its name is read for the
  // record only when the address passes the check.
  if (it == m_nextItems.end()) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("RemoveNextServiceItem"),
           "指定されたサービスアイテムが見つからないため、消去していない [%s]",
           TLCoreDebug::IsValidAddress(item, sizeof(TLServiceItemImpl)) ? item->GetDisplayName()
                                                                        : "");
    return;
  }
  m_nextItems.erase(it);
  TLServicePathIndex::NoteFlowChange();
  DeleteNextItem(item);
}

void TLServiceItemImpl::RemoveAllNextServiceItems() {
  std::vector<TLServiceItem*> items;
  // Swapping empties the member list before anything is deleted, so it holds no pointer to a freed
  // item in the meantime. One change notice then covers the whole batch.
  items.swap(m_nextItems);
  TLServicePathIndex::NoteFlowChange();
  for (TLServiceItem* item : items) DeleteNextItem(item);
}

void TLServiceItemImpl::AddNextServiceItem(TLServiceItem* item) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(item, sizeof(TLServiceItemImpl)));
  if (!item) return;
  // Each of these cases would put one object into the flow twice, and a later removal would delete
  // it twice or, for an item following itself, never finish its walk. Only direct followers and
  // the items known to the document process are compared. A refused item is not taken over and
  // stays with the caller.
  if (item == this || DocumentProcessImpl().ContainsServiceItem(item) ||
      std::find(m_nextItems.begin(), m_nextItems.end(), item) != m_nextItems.end()) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("AddNextServiceItem"), "登録済 [%s]",
           item->GetDisplayName());
    return;
  }
  m_nextItems.push_back(item);
  TLServicePathIndex::NoteFlowChange();
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("AddNextServiceItem"), "追加 [%s]",
         item->GetDisplayName());
}

TLServiceItem* TLServiceItemImpl::ExtractNextServiceItem(int index) {
  if (index < 0 || index >= GetNextServiceItemCount()) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("ExtractNextServiceItem"),
           "指定されたサービスアイテムが見つからない [%d]", index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  TLServiceItem* item = m_nextItems[static_cast<std::size_t>(index)];
  // Nothing is deleted here: the caller takes over the item together with everything behind it.
  // The values that this item holds for the follower's metas stay too, unlike in
  // RemoveNextServiceItem.
  m_nextItems.erase(m_nextItems.begin() + index);
  TLServicePathIndex::NoteFlowChange();
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("ExtractNextServiceItem"), "抽出 [%s]",
         item->GetDisplayName());
  return item;
}

// ---- description

const char* TLServiceItemImpl::GetDisplayName() {
  // Type 1 takes 2033 and type 9 takes 2041, but type 7 takes 2046 where a plain offset would give
  // 2039; hence a table. A missing meta counts as type 0 and gets the fallback text.
  static const int kTextIDs[] = {2033, 2034, 2035, 2036, 2037, 2038, 2046, 2040, 2041};
  int kind = m_meta ? static_cast<int>(m_meta->GetServiceType()) : 0;
  if (kind >= 1 && kind <= 9)
    m_displayName = LoadDisplayText(kTextIDs[kind - 1]);
  else
    m_displayName = "不明";
  // The text is fetched anew at each call, so the returned pointer is good only until the next
  // call on this item.
  return m_displayName.c_str();
}

const char* TLServiceItemImpl::ToString() {
  // One buffer serves all items: the next ToString() on any item replaces the text returned
  // before.
  static std::string text;
  std::string out = "TLServiceItem::ToString()\n";
  out += "m_strName : " + m_name + "\n";
  out += "m_pMeta : ServiceItemType = " +
         std::to_string(m_meta ? static_cast<int>(m_meta->GetServiceType()) : 0) + "\n";
  for (TLServiceItem* item : m_nextItems)
    out += std::string("m_lstServiceItems : ") + item->GetDisplayName() + "\n";
  for (auto& [meta, attribute] : m_values) {
    out += std::string("m_mapAttrValues : [Meta]") + MetaName(meta) + " = [AttributeValue]";
    // Only the first value of an attribute is shown, and it is masked as for the log, since this
    // text may end up in one.
    if (attribute->GetCount() > 0) out += LoggedValue(meta, attribute->GetValue(0));
    out += "\n";
  }
  out += "\n";
  text = out;
  return text.c_str();
}

TLServiceItemMeta* TLServiceItemImpl::GetMeta() { return m_meta; }

// Decided by the path text alone, so the answer is false as long as SetPath has not supplied a
// path.
bool TLServiceItemImpl::IsInvokeItem() { return m_path.find("jt:Invoke") != std::string::npos; }

// ---- attribute values

bool TLServiceItemImpl::HasAttributeMeta(TLAttributeMeta* meta) const {
  return m_meta && meta && static_cast<TLServiceItemMetaImpl*>(m_meta)->HasAttribute(meta);
}

TLAttributeMeta* TLServiceItemImpl::MetaOf(TLOIDs id) const {
  if (!m_meta) return nullptr;
  // A meta of type eUnknown is treated like a missing one, so callers need to test for null only.
  TLAttributeMeta* meta = m_meta->GetAttribute(id);
  return meta && meta->GetType() != eUnknown ? meta : nullptr;
}

TLAttribute* TLServiceItemImpl::FindAttributeObject(TLAttributeMeta* meta) const {
  auto it = m_values.find(meta);
  return it == m_values.end() ? nullptr : it->second;
}

TLAttribute* TLServiceItemImpl::CreateAttributeObject(TLAttributeMeta* meta) {
  TLAttribute* attribute = static_cast<TLAttributeMetaImpl*>(meta)->CreateAttribute();
  TL_ASSERT(attribute != nullptr);
  // Replaces the map entry without freeing an earlier attribute, so callers first make sure that
  // FindAttributeObject finds none.
  if (attribute) m_values[meta] = attribute;
  return attribute;
}

TLAttribute* TLServiceItemImpl::GetAttributeObject(TLAttributeMeta* meta) {
  if (!HasAttributeMeta(meta)) return nullptr;
  TLAttribute* attribute = FindAttributeObject(meta);
  // Creates the attribute on first use. Calls that only read a value use FindAttributeObject
  // instead, so that asking leaves no new attribute behind.
  return attribute ? attribute : CreateAttributeObject(meta);
}

void TLServiceItemImpl::DeleteAttributeObject(TLAttribute* attribute) {
  TL_ASSERT(TLCoreDebug::IsValidAddress(attribute, sizeof(TLAttribute)));
  // The order counts: first the setup node lets go of the input item, then the pool, and the
  // attribute itself only if it still has the item after both. ATTRIBUTE has to be out of m_values
  // before this call, as it is freed at the end.
  if (TLEditItemDetailInfo* item = attribute->GetEditItemDetailInfo()) {
    SetupNode().RequestRemove(item);
    // An input item waiting in the extracted pool must not outlive the
    // attribute it is bound to.
    TLEditGroupImpl::DropPooledInputItemsOf(attribute);
    // Held by no input item at all: nobody else can release it.
    if (attribute->GetEditItemDetailInfo()) attribute->RemoveEditItemDetailInfo();
  }
  delete attribute;
}

void TLServiceItemImpl::CheckFileValue(TLAttributeMeta* meta, const TLVariant& value) {
  if (!meta || meta->GetType() != eTextOrFile || value.IsUndefined()) return;
  std::string text = TextOf(value);
  struct stat info;
  // The text is taken as a path, a relative one from the current directory, and anything that
  // exists there counts, a directory included. The flag is only raised here: a later value that
  // names no file does not lower it.
  if (!text.empty() && ::stat(text.c_str(), &info) == 0) m_hasFileValue = true;
}

TLResult TLServiceItemImpl::GetAttributeValue(TLVariant& value, TLOIDs id, int index) {
  TL_ASSERT(index >= 0);
  // Runs before MetaOf, so that the lookup and the read see the item as this step leaves it.
  TLDirectionsDocumentSchemaImpl::ResolveMediumSizeForGet(*this, id);
  TLAttributeMeta* meta = MetaOf(id);
  if (!meta) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("GetAttributeValue"),
           "AttributeMetaが見つからない [OID=%d]", static_cast<int>(id));
    return eInvalidArgument;
  }
  return GetAttributeValue(value, meta, index);
}

TLResult TLServiceItemImpl::GetAttributeValue(TLVariant& value, TLAttributeMeta* meta, int index) {
  TL_ASSERT(index >= 0);
  // A meta without a stored value gives eNotFound; no attribute is created and no default is
  // filled in.
  TLAttribute* attribute = FindAttributeObject(meta);
  if (!attribute) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("GetAttributeValue"), "属性値が見つからない [%s]",
           MetaName(meta));
    return eNotFound;
  }
  value = attribute->GetValue(index);
  // Masking builds a new string, so it is skipped when the level is not logged. A text of 64 bytes
  // or more leaves no record.
  if (TLCoreDebug::IsLogged(TLCoreDebug::eLogResult)) {
    std::string text = LoggedValue(meta, value);
    if (text.size() < 64)
      TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetAttributeValue"), "取得 [%s=%s]",
             MetaName(meta), text.c_str());
  }
  // VALUE has been overwritten by now, so after eNotFound on this way the caller holds an
  // undefined value and not its former one.
  if (value.IsUndefined()) return eNotFound;
  // Decoding comes after the log record, which therefore shows the text in its stored form.
  if (static_cast<int>(MetaOID(meta)) == eOIDRepository) ConvertRepository(value, false);
  return eSuccess;
}

int TLServiceItemImpl::GetAttributeCount(TLOIDs id) {
  TLAttributeMeta* meta = MetaOf(id);
  if (!meta) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("GetAttributeCount"),
           "AttributeMetaが見つからない [OID=%d]", static_cast<int>(id));
    return 0;
  }
  return GetAttributeCount(meta);
}

int TLServiceItemImpl::GetAttributeCount(TLAttributeMeta* meta) {
  TLAttribute* attribute = FindAttributeObject(meta);
  if (!attribute) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("GetAttributeCount"),
           "AttributeMetaが見つからない [%s]", MetaName(meta));
    return 0;
  }
  int count = attribute->GetCount();
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetAttributeCount"), "数取得 [%s=%d個]",
         MetaName(meta), count);
  return count;
}

TLResult TLServiceItemImpl::SetAttributeValue(TLOIDs id, TLVariant value, int index) {
  TL_ASSERT(index >= 0);
  // Gets VALUE as well as the ID and runs before the meta lookup, so everything below works with
  // what this step leaves in them.
  TLDirectionsDocumentSchemaImpl::ResolveMediumSizeForSet(*this, id, value);
  TLAttributeMeta* meta = MetaOf(id);
  if (!meta) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("SetAttributeValue"),
           "AttributeMetaが見つからない [OID=%d]", static_cast<int>(id));
    return eInvalidArgument;
  }
  return SetAttributeValue(meta, value, index);
}

TLResult TLServiceItemImpl::SetAttributeValue(TLAttributeMeta* meta, TLVariant value, int index) {
  TL_ASSERT(index >= 0);
  // VALUE is this call's own copy and is normalised in place.  Only a
  // refused index shows the value as given, so only then is a copy kept.
  std::optional<TLVariant> given;
  if (index < 0) given.emplace(value);
  const TLVariant& shownIfRefused = given ? *given : value;
  // Encoded before it is stored; GetAttributeValue decodes it again, so the caller gets back
  // readable text.
  if (static_cast<int>(MetaOID(meta)) == eOIDRepository) ConvertRepository(value, true);
  TLAttribute* attribute = FindAttributeObject(meta);
  // The first value of a meta takes the adding route, which checks the meta and creates the
  // attribute. INDEX is not used there.
  if (!attribute) return AddNormalizedValue(meta, value, shownIfRefused);
  // The result is not looked at: an enumerated text for which no OID fits stays a text and is
  // still offered to the attribute, which decides whether to take it.
  NormalizeValue(meta, value);
  // The attribute takes VALUE's text; what it stored stands for VALUE after.
  const TLVariant* stored = attribute->SetValueMoved(value, index);
  if (!stored) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("SetAttributeValue"), "属性値の設定に失敗 [%s=%s]",
           MetaName(meta), LoggedValue(meta, shownIfRefused).c_str());
    return eInvalidArgument;
  }
  CheckFileValue(meta, *stored);
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetAttributeValue"), "設定 [%s=%s]", MetaName(meta),
         LoggedValue(meta, *stored).c_str());
  return eSuccess;
}

TLResult TLServiceItemImpl::AddAttributeValue(TLOIDs id, TLVariant value) {
  TLDirectionsDocumentSchemaImpl::ResolveMediumSizeForSet(*this, id, value);
  TLAttributeMeta* meta = MetaOf(id);
  if (!meta) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("AddAttributeValue"),
           "AttributeMetaが見つからない [OID=%d]", static_cast<int>(id));
    return eInvalidArgument;
  }
  return AddAttributeValue(meta, value);
}

TLResult TLServiceItemImpl::AddAttributeValue(TLAttributeMeta* meta, TLVariant value) {
  // Adding appends, so it never refuses a value once the attribute exists:
  // the value as given is not needed after normalising, VALUE is both.
  return AddNormalizedValue(meta, value, value);
}

// Common end of AddAttributeValue and of a SetAttributeValue that found no attribute. NORMAL is
// changed and emptied into the attribute; VALUE serves only for the record of a refusal.
TLResult TLServiceItemImpl::AddNormalizedValue(TLAttributeMeta* meta, TLVariant& normal,
                                               const TLVariant& value) {
  // The check comes before GetAttributeObject, which also gives null for a foreign meta, so that
  // this case gets a log record of its own.
  if (!HasAttributeMeta(meta)) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("AddAttributeValue"),
           "属性メタ情報がサービスアイテムに対応していない [Service:%s, AttributeMeta:%s]",
           GetDisplayName(), MetaName(meta));
    return eInvalidArgument;
  }
  TLAttribute* attribute = GetAttributeObject(meta);
  if (!attribute) return eInvalidArgument;
  NormalizeValue(meta, normal);
  // The attribute takes NORMAL's text (VALUE may be NORMAL itself: it is only
  // shown when refused, and a refusal leaves both as they are).
  const TLVariant* stored = attribute->AddValueMoved(normal);
  if (!stored) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("AddAttributeValue"), "属性値の設定に失敗 [%s=%s]",
           MetaName(meta), LoggedValue(meta, value).c_str());
    return eInvalidArgument;
  }
  // STORED is used from here on, because the text of NORMAL has moved into the attribute.
  CheckFileValue(meta, *stored);
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("AddAttributeValue"), "追加 [%s=%s]", MetaName(meta),
         LoggedValue(meta, *stored).c_str());
  return eSuccess;
}

TLResult TLServiceItemImpl::RemoveAttributeValue(TLOIDs id) {
  TLAttributeMeta* meta = MetaOf(id);
  if (!meta) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("RemoveAttributeValue"),
           "AttributeMetaが見つからない [OID=%d]", static_cast<int>(id));
    return eInvalidArgument;
  }
  return RemoveAttributeValue(meta);
}

TLResult TLServiceItemImpl::RemoveAttributeValue(TLAttributeMeta* meta) {
  if (!HasAttributeMeta(meta)) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("RemoveAttributeValue"),
           "属性メタ情報がサービスアイテムに対応していない [Service:%s, AttributeMeta:%s]",
           GetDisplayName(), MetaName(meta));
    return eInvalidArgument;
  }
  auto it = m_values.find(meta);
  // Nothing stored counts as success, so removing a value twice is no error.
  if (it == m_values.end()) return eSuccess;
  TLAttribute* attribute = it->second;
  // Erased before the deletion, so the map does not point to a freed attribute while the setup
  // node and the pool are asked to let go.
  m_values.erase(it);
  DeleteAttributeObject(attribute);
  return eSuccess;
}

// ---- structured attributes

TLComplexAttributeMeta* TLServiceItemImpl::ComplexMetaOf(TLComplexAttributeMeta* meta) const {
  if (!m_meta || !meta) return nullptr;
  // Compares addresses only, so a structured meta that belongs to another service type gives null.
  for (int i = 0; i < m_meta->GetComplexAttributeCount(); ++i) {
    if (m_meta->GetComplexAttribute(i) == meta) return meta;
  }
  return nullptr;
}

TLComplexAttributeMeta* TLServiceItemImpl::ComplexMetaOf(TLOIDs id) const {
  if (!m_meta) return nullptr;
  TLComplexAttributeMeta* meta = m_meta->GetComplexAttribute(id);
  // A structured meta has no type of its own to test; the type of its plain attribute meta tells
  // whether it is known.
  return meta && meta->GetAttributeMeta()->GetType() != eUnknown ? meta : nullptr;
}

TLComplexAttributeMeta* TLServiceItemImpl::ComplexMetaOf(TLAttributeMeta* meta) const {
  if (!m_meta || !meta) return nullptr;
  TLComplexAttributeMeta* complex = m_meta->GetComplexAttribute(meta);
  return complex && complex->GetAttributeMeta()->GetType() != eUnknown ? complex : nullptr;
}

TLComplexAttribute* TLServiceItemImpl::GetComplex(TLComplexAttributeMeta* meta) {
  auto it = meta ? m_complexAttributes.find(meta) : m_complexAttributes.end();
  // A null meta and a missing entry both give the shared null object, so callers can use the
  // result without a null test. That object belongs to no item and must not be deleted.
  if (it == m_complexAttributes.end()) return &TLComplexAttributeImpl::Null();
  return it->second;
}

TLResult TLServiceItemImpl::AddComplex(TLComplexAttributeMeta* meta) {
  // Null stands for an unknown OID as well as for a meta of another service type, since
  // ComplexMetaOf answers null to both.
  if (!meta) return eInvalidArgument;
  // An existing structured attribute is kept with its contents; to start afresh it has to be
  // removed first.
  if (m_complexAttributes.count(meta)) return eAlreadyExists;
  m_complexAttributes[meta] = new TLComplexAttributeImpl(meta);
  return eSuccess;
}

TLResult TLServiceItemImpl::RemoveComplex(TLComplexAttributeMeta* meta) {
  if (!meta) return eInvalidArgument;
  auto it = m_complexAttributes.find(meta);
  if (it == m_complexAttributes.end()) return eNotFound;
  delete it->second;
  m_complexAttributes.erase(it);
  return eSuccess;
}

// The three forms of get, add and remove differ only in the ComplexMetaOf they choose; the work is
// done in GetComplex, AddComplex and RemoveComplex.
TLComplexAttribute* TLServiceItemImpl::GetComplexAttribute(TLOIDs id) {
  return GetComplex(ComplexMetaOf(id));
}
TLComplexAttribute* TLServiceItemImpl::GetComplexAttribute(TLAttributeMeta* meta) {
  return GetComplex(ComplexMetaOf(meta));
}
TLComplexAttribute* TLServiceItemImpl::GetComplexAttribute(TLComplexAttributeMeta* meta) {
  return GetComplex(ComplexMetaOf(meta));
}
TLResult TLServiceItemImpl::AddComplexAttribute(TLOIDs id) { return AddComplex(ComplexMetaOf(id)); }
TLResult TLServiceItemImpl::AddComplexAttribute(TLAttributeMeta* meta) {
  return AddComplex(ComplexMetaOf(meta));
}
TLResult TLServiceItemImpl::AddComplexAttribute(TLComplexAttributeMeta* meta) {
  return AddComplex(ComplexMetaOf(meta));
}
TLResult TLServiceItemImpl::RemoveComplexAttribute(TLOIDs id) {
  return RemoveComplex(ComplexMetaOf(id));
}
TLResult TLServiceItemImpl::RemoveComplexAttribute(TLAttributeMeta* meta) {
  return RemoveComplex(ComplexMetaOf(meta));
}
TLResult TLServiceItemImpl::RemoveComplexAttribute(TLComplexAttributeMeta* meta) {
  return RemoveComplex(ComplexMetaOf(meta));
}

// ---- operator inputs

std::intptr_t TLServiceItemImpl::GetAttributeID(TLOIDs id) {
  TLAttributeMeta* meta = MetaOf(id);
  if (!meta) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("GetAttributeID"),
           "AttributeMetaが見つからない [OID=%d]", static_cast<int>(id));
    return 0;
  }
  return GetAttributeID(meta);
}

std::intptr_t TLServiceItemImpl::GetAttributeID(TLAttributeMeta* meta) {
  if (!HasAttributeMeta(meta)) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("GetAttributeID"),
           "属性メタ情報がサービスアイテムに対応していない [Service:%s, AttributeMeta:%s]",
           GetDisplayName(), MetaName(meta));
    return 0;
  }
  // Creates the attribute when there is none yet, unlike GetAttributeValue, so merely asking for
  // the ID can add an entry to m_values.
  TLAttribute* attribute = GetAttributeObject(meta);
  // The ID is the address of the input item. It is 0 when no input item is set and means something
  // only as long as that item lives.
  auto id = reinterpret_cast<std::intptr_t>(attribute ? attribute->GetEditItemDetailInfo() : nullptr);
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetAttributeID"), "取得 [%lld]",
         static_cast<long long>(id));
  return id;
}

TLEditItemDetailInfo& TLServiceItemImpl::GetEditItemDetailInfo(TLAttributeMeta* meta) {
  TLAttribute* attribute = FindAttributeObject(meta);
  if (!attribute) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("GetEditItemDetailInfo"), "属性値が見つからない [%s]",
           MetaName(meta));
    // A reference cannot be null, so a missing input item is answered with the shared unknown
    // item. Callers tell it by its type, eUnknownItem.
    return TLUnknownItemDetailInfo::Instance();
  }
  TLEditItemDetailInfo* item = attribute->GetEditItemDetailInfo();
  if (!item) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("GetEditItemDetailInfo"),
           "属性値に詳細情報が設定されていない [%s]", MetaName(meta));
    return TLUnknownItemDetailInfo::Instance();
  }
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("GetEditItemDetailInfo"), "取得 [%s=%s]",
         MetaName(meta), LoggedValue(meta, item->GetValue()).c_str());
  return *item;
}

TLEditItemDetailInfo& TLServiceItemImpl::GetEditItemDetailInfo(TLOIDs id) {
  // Without a meta the lookup finds no attribute, so this case ends at the unknown item too.
  return GetEditItemDetailInfo(m_meta ? m_meta->GetAttribute(id) : nullptr);
}

bool TLServiceItemImpl::HasEditItemDetailInfo(TLOIDs id) {
  // Goes through the getter, so a "no" also leaves an error record in the log.
  return GetEditItemDetailInfo(id).GetType() != TLEditItemDetailInfo::eUnknownItem;
}

TLResult TLServiceItemImpl::SetEditItemDetailInfo(TLEditItemDetailInfo* item, TLAttributeMeta* meta) {
  if (!item) {
    TL_ASSERT_FAILED();
    return eInvalidArgument;
  }
  TL_ASSERT(item->GetType() != TLEditItemDetailInfo::eUnknownItem);
  if (!HasAttributeMeta(meta)) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("SetEditItemDetailInfo"),
           "属性メタ情報がサービスアイテムに対応していない [Service:%s, AttributeMeta:%s]",
           GetDisplayName(), MetaName(meta));
    return eInvalidArgument;
  }
  // The cast requires each input item to be a TLEditItemDetailInfoImpl. The type check stands
  // before any change, so a refused item has touched neither the attribute nor the setup node.
  if (!static_cast<TLEditItemDetailInfoImpl*>(item)->IsApplicableTo(meta)) {
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetEditItemDetailInfo"),
           "型不正のため未設定 [%s=%s]", MetaName(meta), item->GetLabel());
    return eInvalidArgument;
  }
  TLSetupNodeImpl& setup = SetupNode();
  // The item is entered in group 0 below, so at least one group has to exist before anything is
  // changed.
  if (setup.GetEditGroupCount() == 0) {
    TL_LOG(TLCoreDebug::eLogWarning, ITEM_LABEL("SetEditItemDetailInfo"),
           "グループ情報が存在しないため、詳細情報をセット出来ない");
    return eNotFound;
  }
  TLAttribute* attribute = FindAttributeObject(meta);
  // An attribute that is already tied to an input item keeps that tie; the new item is refused and
  // not swapped in.
  if (attribute && setup.IsAssociatedAttribute(attribute)) {
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetEditItemDetailInfo"),
           "関連付け済みの属性を再設定しようとしている");
    return eNotPermitted;
  }
  if (!attribute) {
    attribute = CreateAttributeObject(meta);
    if (!attribute) return eInvalidArgument;
    // A new attribute gets the default of its meta as first value, so that it is not without a
    // value when the input item is attached.
    attribute->SetValue(meta->GetDefaultValue(), 0);
  }
  // The attribute comes first and the group second: if the attribute refuses the item, the group
  // has no entry for it that would have to be taken back.
  if (!attribute->SetEditItemDetailInfo(item)) return eInvalidArgument;
  static_cast<TLEditGroupImpl*>(setup.GetEditGroup(0))->AddEditItemDetailInfo(item, attribute);
  TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("SetEditItemDetailInfo"), "設定 [%s=%s]",
         MetaName(meta), item->GetLabel());
  return eSuccess;
}

// ---- value normalisation and queries

bool TLServiceItemImpl::NormalizeValue(TLAttributeMeta* meta, TLVariant& value) {
  // True means that VALUE has its final form: an OID, or a text whose meta does not ask for one.
  // On false VALUE is unchanged.
  if (value.IsUndefined()) return false;
  switch (value.GetType()) {
    case eVtOID: return true;
    case eVtString: break;
    default: return false;
  }
  if (!meta || meta->GetType() != eEnumerated) return true;
  auto* impl = static_cast<TLAttributeMetaImpl*>(meta);
  std::string text = TextOf(value);
  // One text can stand for several OIDs, so the matches are asked for one by one. If match 0 is
  // neither a plain number nor a candidate of this meta, but match 1 is a candidate, VALUE becomes
  // match 1. eOIDNone says that there are no more matches.
  for (int n = 0;; ++n) {
    if (n >= 100) TL_ASSERT_FAILED();
    TLOIDs id = TLAttributeMetaImpl::StringToOID(text.c_str(), n);
    if (id == eOIDNone) return false;
    if (IsPlainNumberOID(id) || impl->HasCandidate(id)) {
      value = id;
      return true;
    }
  }
}

bool TLServiceItemImpl::IsHaveOnlyValue(TLOIDs a, TLOIDs v) {
  // With an input item the operator may still choose, so the candidates decide and not the stored
  // value. Two candidates give false even if V is one of them; a single candidate has to be V.
  if (HasEditItemDetailInfo(a)) {
    TLEditItemDetailInfo& item = GetEditItemDetailInfo(a);
    int count = 0;
    item.GetCandidateCount(count);
    TL_ASSERT(count >= 1);
    if (count != 1) return false;
    TLOIDs candidate = eOIDNone;
    return item.GetCandidateValue(0, candidate) == eSuccess && candidate == v;
  }
  TLVariant value;
  // Without an input item the first stored value decides. A missing value gives false, which
  // callers that negate the answer have to keep in mind.
  if (GetAttributeValue(value, a, 0) != eSuccess) {
    TLCoreDebug::Trace("error in TLServiceItemImpl::IsHaveOnlyValue()\n");
    return false;
  }
  return value == v;
}

bool TLServiceItemImpl::IsNeedFunction(int function) {
  auto oid = [](int id) { return static_cast<TLOIDs>(id); };
  switch (function) {
    case eScanColor:
      // A missing colour mode also gives true here, because IsHaveOnlyValue answers false to it.
      return !IsHaveOnlyValue(oid(eOIDColorMode), oid(eOIDBlackAndWhite));
    case eScanMultiLayers: {
      TLVariant value;
      // Asked separately because a missing value would make IsHaveOnlyValue answer false and so
      // turn the result below into true.
      if (GetAttributeValue(value, oid(eOIDCreateMultiLayers), 0) != eSuccess) return false;
      return !IsHaveOnlyValue(oid(eOIDCreateMultiLayers), oid(eOIDMultiLayersNone));
    }
    case eFaxG4: {
      if (HasEditItemDetailInfo(oid(eOIDTransmissionMode))) {
        TLEditItemDetailInfo& item = GetEditItemDetailInfo(oid(eOIDTransmissionMode));
        int count = 0;
        item.GetCandidateCount(count);
        if (count < 1) {
          TL_ASSERT_FAILED();
          return false;
        }
        // One fitting candidate is enough, as the operator could pick it; the value stored at the
        // moment plays no part.
        for (int i = 0; i < count; ++i) {
          TLOIDs candidate = eOIDNone;
          if (item.GetCandidateValue(i, candidate) == eSuccess && static_cast<int>(candidate) == eOIDG4Auto)
            return true;
        }
        return false;
      }
      TLVariant value;
      if (GetAttributeValue(value, oid(eOIDTransmissionMode), 0) != eSuccess) {
        TLCoreDebug::Trace(
            "error in TLServiceItemImpl::IsNeedFunction(): eFaxG4: GetAttributeValue()\n");
        return false;
      }
      return value == oid(eOIDG4Auto);
    }
    case eMailSecure:
    case eIFaxSecure: {
      TLVariant method, certificate;
      // Method and certificate both have to be present, and the method has to be eOIDSMime. A
      // missing value means that the function is not needed.
      if (GetAttributeValue(method, oid(eOIDEncryptionMethod), 0) != eSuccess) return false;
      if (method != oid(eOIDSMime)) return false;
      if (GetAttributeValue(certificate, oid(eOIDX509Certificate), 0) != eSuccess) return false;
      const char* text = certificate;
      // A certificate text that begins with the digit 0 counts as none.
      return text && *text != '0';
    }
    case eWebServiceAttachment: {
      TLVariant value;
      if (GetAttributeValue(value, oid(eOIDAttachment), 0) != eSuccess) return false;
      // Only the exact text "true" counts; "TRUE" or "1" gives false.
      return TextOf(value) == "true";
    }
    default:
      // A number outside the known range, below 0 or above eWebServiceAttachment, is answered with
      // true; one inside the range that has no case above gives false.
      return function > eWebServiceAttachment || function < 0;
  }
}

void TLServiceItemImpl::RemoveAttributes(TLServiceItemMeta* meta) {
  if (!meta) return;
  for (int i = 0; i < meta->GetAttributeCount(); ++i) {
    // META may belong to another service type, as when a follower is removed. It only supplies the
    // keys; the values come from this item's own maps, and keys without an entry are passed over.
    auto it = m_values.find(meta->GetAttribute(i));
    if (it == m_values.end()) continue;
    TLAttribute* attribute = it->second;
    TL_ASSERT(TLCoreDebug::IsValidAddress(attribute, sizeof(TLAttribute)));
    // Logged before the erase, as the record needs both the key and the still living attribute.
    TL_LOG(TLCoreDebug::eLogResult, ITEM_LABEL("RemoveAttributes"), "削除 [value=%s]",
           attribute->GetCount() > 0 ? LoggedValue(it->first, attribute->GetValue(0)).c_str() : "");
    m_values.erase(it);
    DeleteAttributeObject(attribute);
  }
  for (int i = 0; i < meta->GetComplexAttributeCount(); ++i) {
    auto it = m_complexAttributes.find(meta->GetComplexAttribute(i));
    if (it == m_complexAttributes.end()) continue;
    TL_ASSERT(TLCoreDebug::IsValidAddress(it->second, sizeof(TLComplexAttributeImpl)));
    // Structured attributes are deleted directly, without the detour through the setup node that
    // plain attributes need for their input items.
    delete it->second;
    m_complexAttributes.erase(it);
  }
}

TLServiceType TLServiceItemImpl::GetItemServiceType() {
  // Type 0 stands for an item without meta; GetDisplayName and ToString treat it in the same way.
  return m_meta ? m_meta->GetServiceType() : static_cast<TLServiceType>(0);
}

// ---- dependent items and the reader's records

void TLServiceItemImpl::AddDependentItem(const TLDependentItem& item) {
  m_dependentItems.push_back(item);
  TLServicePathIndex::NoteFlowChange();  // an attached service item lies on paths too
}

int TLServiceItemImpl::GetDependentItemCount() {
  return static_cast<int>(m_dependentItems.size());
}

TLDependentItem* TLServiceItemImpl::GetNextDependentItems(int index) {
  if (index < 0 || index >= GetDependentItemCount()) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("GetNextDependentItems"), "不正なインデックス [%d]",
           index);
    TL_ASSERT_FAILED();
    return nullptr;
  }
  // Points into the vector, so it is good only until a dependent item is added or removed.
  return &m_dependentItems[static_cast<std::size_t>(index)];
}

bool TLServiceItemImpl::RemoveDependentItem(int index) {
  if (index < 0 || index >= GetDependentItemCount()) {
    TL_LOG(TLCoreDebug::eLogError, ITEM_LABEL("RemoveDependentItem"), "不正なインデックス [%d]",
           index);
    TL_ASSERT_FAILED();
    return false;
  }
  // The entries behind INDEX move up by one, so a caller that removes several should go from the
  // last to the first.
  m_dependentItems.erase(m_dependentItems.begin() + index);
  TLServicePathIndex::NoteFlowChange();
  return true;
}

void TLServiceItemImpl::AddAttribute(TLAttributeMeta* meta, TLAttribute* attribute) {
  // Takes ATTRIBUTE over, to be deleted with this item. META must not have an attribute yet,
  // because emplace leaves an existing entry in place.
  m_values.emplace(meta, attribute);
}

void TLServiceItemImpl::AddPathReference(const TLPathReference& reference) {
  m_pathReferences.push_back(reference);
}

TLPathReference* TLServiceItemImpl::GetPathReference(int index) {
  if (index < 0 || index >= GetPathReferenceCount()) return nullptr;
  // Points into the vector and is good only until the next AddPathReference. An index outside the
  // list gives null without a log record.
  return &m_pathReferences[static_cast<std::size_t>(index)];
}

void TLServiceItemImpl::SetPathReferenceBase(const char* path) {
  // Rebases the listed references only; m_ownPathReference keeps its base. Null counts as an empty
  // path.
  for (TLPathReference& reference : m_pathReferences) reference.SetNewBasePath(path ? path : "");
}

void TLServiceItemImpl::SetRawXml(const char* xml) {
  // Null keeps the text stored before, while an empty text replaces it.
  if (xml) m_rawXml = xml;
}

void TLServiceItemImpl::SetPath(const char* path) { SetPath(std::string(path ? path : "")); }

void TLServiceItemImpl::SetPath(std::string&& path) {
  m_path = std::move(path);
  TLServicePathIndex::NoteFlowChange();
  // The cached steps were made from the old path, so they are dropped and built again on demand.
  // References that GetPathSteps or GetNormalPathSteps gave out earlier are invalid from here on.
  m_pathSteps.reset();
}

const TLXPath& TLServiceItemImpl::GetPathSteps() const {
  // Built at the first question and kept until the path changes, so repeated questions do not
  // parse it again.
  if (!m_pathSteps) {
    auto made = std::make_unique<PathSteps>();
    made->steps = TLXPath(m_path.c_str());
    made->normalSteps = TLXPath(NormalizeServicePath(made->steps, m_path.c_str()).c_str());
    // Kept only once both lists are complete: if building one of them throws, the cache stays
    // empty and not half filled. The normal steps need the plain ones, hence the order above.
    m_pathSteps = std::move(made);
  }
  return m_pathSteps->steps;
}

const TLXPath& TLServiceItemImpl::GetNormalPathSteps() const {
  // Called only to fill the cache; without it m_pathSteps could still be null on the next line.
  GetPathSteps();
  return m_pathSteps->normalSteps;
}

// ---- factories

TLResult TLServiceItemMeta::CreateInstance(TLServiceType type, TLServiceItem*& item) {
  TLServiceItemMeta* meta = TLDirectionsDocumentSchemaImpl::Instance().IsBuilt()
                                ? TLDirectionsDocumentSchemaImpl::Instance().GetServiceItemMeta(type)
                                : nullptr;
  if (!meta) {
    // No schema yet (nothing was read) or no such kind: no item that could
    // not hold a single value.
    item = nullptr;
    return eNotFound;
  }
  // Only a lack of memory is turned into a result code; other exceptions reach the caller. ITEM is
  // written before each return, with the new object on success and null otherwise.
  try {
    item = new TLServiceItemImpl(meta);
  } catch (const std::bad_alloc&) {
    item = nullptr;
    return eOutOfMemory;
  }
  return eSuccess;
}

void TLServiceItemMeta::DeleteInstance(TLServiceItem*& item) {
  TL_ASSERT(item == nullptr || TLCoreDebug::IsValidAddress(item, sizeof(TLServiceItemImpl)));
  // Deletes this one item and not its followers, which RemoveAllNextServiceItems would delete
  // beforehand. A null ITEM is accepted, and the caller's pointer is null afterwards.
  delete item;
  item = nullptr;
}

}  // namespace TLCore
