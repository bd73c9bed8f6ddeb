/*
 * Turns the generated attribute rows into one service item meta per kind and answers lookups
 * between XML element names, service types and operation kinds. Build fills the map through
 * BuildKind, which makes plain attributes first and structured ones from them. The map owns the
 * metas until Clear deletes them, so whatever points at a meta has to be dropped before that. The
 * name lookups read constant tables and work without a built schema. The medium-size functions
 * swap an alias identifier for one member of its pair.
 */
#include "TLDirectionsDocumentSchemaImpl.h"

#include "TLAttributeMetaImpl.h"
#include "TLCoreLibrary.h"
#include "TLServiceItemMetaImpl.h"

#include <cstring>

namespace TLCore {
namespace {

enum DefaultKind { kDefaultText, kDefaultVariantText, kDefaultInt, kDefaultOID };

// One attribute of one service kind. With owner 0 the row describes an attribute of the kind
// itself; otherwise it is a member of the structured attribute whose own row has the same kind,
// owner 0 and an id equal to this owner.
struct SchemaRow {
  int kind;
  int owner;  // 0, or the own identifier of the structured attribute
  const char* tag;
  const char* parent;
  int id;
  int type;
  int displayId;  // -1: empty display name
  DefaultKind defaultKind;
  int defaultNumber;
  const char* defaultText;
  const int* candidates;
  int candidateCount;
};

#include "TLSchemaTable.inc"

// The operation uses the TLOperationKind values. It is needed beside the element because
// jt:Mailbox stands for type 2 under operation 1 and for type 3 under operation 2.
struct ServiceRow {
  const char* element;
  int type;
  int operation;
};

// In type order; the reader and writer rely on the row order.
const ServiceRow kServiceRows[] = {
    {"jt:Scanner", 1, 1},      {"jt:Mailbox", 2, 1}, {"jt:Mailbox", 3, 2},
    {"jt:Smtp", 4, 2},         {"jt:Fax", 5, 2},     {"jt:IFax", 6, 2},
    {"jt:FileTransfer", 7, 2}, {"jt:Print", 8, 3},   {"jt:Invoke", 9, 4},
    {"jt:Message", 10, 6},     {"jt:Workspace", 11, 7},
};

const struct {
  const char* element;
  int kind;
} kOperationRows[] = {
    {"jt:Acquire", 1}, {"jt:Distribute", 2}, {"jt:Print", 3},     {"jt:Invoke", 4},
    {"jt:Assign", 5},  {"jt:Message", 6},    {"jt:Workspace", 7},
};

// The kinds in the order they are built.
const int kBuildOrder[] = {1, 2, 3, 7, 4, 5, 6, 9, 8, 10, 11};

// The row's type picks the class, and with it whether defaultNumber or defaultText supplies the
// default. It must be one of the five cases, because the candidate loop uses the object made here.
// The caller owns the result.
TLAttributeMetaImpl* MakeMeta(const SchemaRow& row) {
  const char* name = row.displayId < 0 ? "" : LoadDisplayText(row.displayId);
  TLOIDs id = static_cast<TLOIDs>(row.id);
  TLAttributeMetaImpl* meta = nullptr;
  switch (row.type) {
    case eEnumerated:
      meta = new TLEnumeratedAttributeMeta(name, id, static_cast<TLOIDs>(row.defaultNumber));
      break;
    case eInteger: meta = new TLIntegerAttributeMeta(name, id, row.defaultNumber); break;
    case eVariant: meta = new TLVariantAttributeMeta(name, id, TLVariant(row.defaultText)); break;
    case eText: meta = new TLTextAttributeMeta(name, id, row.defaultText); break;
    case eTextOrFile: meta = new TLTextOrFileAttributeMeta(name, id, row.defaultText); break;
  }
  for (int i = 0; i < row.candidateCount; ++i) {
    meta->AddCandidate(static_cast<TLOIDs>(row.candidates[i]));
  }
  return meta;
}

// A meta that was not added has no other owner, so it is deleted here.
void AddOrDrop(bool added, TLAttributeMeta* meta) {
  if (!added) delete meta;
}

// Works in three passes whose order matters: plain attributes, then members gathered into
// structures, then the structures attached to the meta. The second pass looks up attributes that
// the first has added, so it cannot be merged into it.
TLServiceItemMetaImpl* BuildKind(int kind) {
  auto* meta = new TLServiceItemMetaImpl();
  for (const SchemaRow& row : kSchemaRows) {
    if (row.kind == kind && row.owner == 0) {
      TLAttributeMetaImpl* attribute = MakeMeta(row);
      AddOrDrop(meta->AddAttribute(attribute, row.tag, row.parent), attribute);
    }
  }
  // Structured attributes: made from the kind's own attribute of the same
  // identifier, members in row order.
  std::map<int, TLComplexAttributeMetaImpl*> structures;
  std::map<int, const SchemaRow*> ownRows;
  for (const SchemaRow& row : kSchemaRows) {
    if (row.kind != kind || row.owner == 0) continue;
    // The map inserts a null pointer for an owner met for the first time, which is how the first
    // member triggers creation. Being a reference, the assignment below lands in the map.
    TLComplexAttributeMetaImpl*& complex = structures[row.owner];
    if (!complex) {
      complex = new TLComplexAttributeMetaImpl(meta->GetAttribute(static_cast<TLOIDs>(row.owner)));
      for (const SchemaRow& own : kSchemaRows) {
        // Remembers the owner's plain row, whose tag and parent the structure is attached under in
        // the last pass.
        if (own.kind == kind && own.owner == 0 && own.id == row.owner) ownRows[row.owner] = &own;
      }
    }
    TLAttributeMetaImpl* member = MakeMeta(row);
    AddOrDrop(complex->AddAttribute(member, row.tag, row.parent), member);
  }
  for (auto& [own, complex] : structures) {
    // The lookup yields null when no plain row was found, and the structure then gets an empty tag
    // and parent.
    const SchemaRow* ownRow = ownRows[own];
    if (!meta->AddComplexAttribute(complex, ownRow ? ownRow->tag : "", ownRow ? ownRow->parent : ""))
      delete complex;
  }
  meta->SetServiceType(static_cast<TLServiceType>(kind));
  return meta;
}

}  // namespace

TLDirectionsDocumentSchemaImpl& TLDirectionsDocumentSchemaImpl::Instance() {
  static TLDirectionsDocumentSchemaImpl schema;
  return schema;
}

TLDirectionsDocumentSchemaImpl::~TLDirectionsDocumentSchemaImpl() { Clear(); }

TLServiceItemMeta* TLDirectionsDocumentSchemaImpl::GetServiceItemMeta(TLServiceType type) {
  auto it = m_metas.find(type);
  if (it != m_metas.end()) return it->second;
  TL_LOG(TLCoreDebug::eLogError, "TLDirectionsDocumentSchemaImpl::GetServiceItemMeta()",
         "ServiceMetaが取得できない(定義されていない) [type=%d]", static_cast<int>(type));
  TL_ASSERT_FAILED();
  return nullptr;
}

// Items of the document point at these metas, so the document is emptied first, as ReadFrom does.
void TLDirectionsDocumentSchemaImpl::Clear() {
  for (auto& [kind, meta] : m_metas) delete meta;
  m_metas.clear();
}

// Does nothing on a filled map, so a rebuild needs Clear first.
void TLDirectionsDocumentSchemaImpl::Build() {
  if (!m_metas.empty()) return;
  for (int kind : kBuildOrder) m_metas[kind] = BuildKind(kind);
}

bool TLDirectionsDocumentSchemaImpl::IsServiceElementName(const char* name) {
  if (!name) return false;
  for (const ServiceRow& row : kServiceRows) {
    if (std::strcmp(row.element, name) == 0) return true;
  }
  return false;
}

// 0 means no match, as the types start at 1. For example, jt:Mailbox gives 2 under operation 1 and
// 3 under operation 2, while jt:Fax under operation 1 gives 0.
int TLDirectionsDocumentSchemaImpl::GetServiceTypeOfElement(int kind, const char* name) {
  if (!name) return 0;
  for (const ServiceRow& row : kServiceRows) {
    if (row.operation == kind && std::strcmp(row.element, name) == 0) return row.type;
  }
  return 0;
}

// Types 2 and 3 both give jt:Mailbox, so the way back needs the operation too. An unknown type
// gives the empty text, not null.
const char* TLDirectionsDocumentSchemaImpl::GetServiceElementName(int type) {
  for (const ServiceRow& row : kServiceRows) {
    if (row.type == type) return row.element;
  }
  return "";
}

int TLDirectionsDocumentSchemaImpl::GetOperationKind(const char* name) {
  if (!name) return 0;
  for (const auto& row : kOperationRows) {
    if (std::strcmp(row.element, name) == 0) return row.kind;
  }
  return 0;
}

namespace {

// Leaves both outs unset when it returns false, so callers must test the result before using them.
bool AliasPair(TLOIDs id, TLOIDs& standard, TLOIDs& nonStandard) {
  switch (static_cast<int>(id)) {
    case eAliasInputMediumSize: standard = static_cast<TLOIDs>(70940); nonStandard = static_cast<TLOIDs>(70941); return true;
    case eAliasOutputMediumSize: standard = static_cast<TLOIDs>(70942); nonStandard = static_cast<TLOIDs>(70943); return true;
    case eAliasBoxMediumSize: standard = static_cast<TLOIDs>(70938); nonStandard = static_cast<TLOIDs>(70939); return true;
    default: return false;
  }
}

}  // namespace

void TLDirectionsDocumentSchemaImpl::ResolveMediumSizeForGet(TLServiceItem& item, TLOIDs& id) {
  TLOIDs standard, nonStandard;
  if (!AliasPair(id, standard, nonStandard)) return;
  TLVariant value;
  // The second test overrides the first, which is what prefers the non-standard member: 70900
  // becomes 70940 when just that one is readable, and 70941 when both are. With neither, the alias
  // stays.
  if (item.GetAttributeValue(value, standard, 0) == eSuccess) id = standard;
  if (item.GetAttributeValue(value, nonStandard, 0) == eSuccess) id = nonStandard;
}

void TLDirectionsDocumentSchemaImpl::ResolveMediumSizeForSet(TLServiceItem&, TLOIDs& id,
                                                             const TLVariant& value) {
  TLOIDs standard, nonStandard;
  if (!AliasPair(id, standard, nonStandard)) return;
  // The value's type alone decides: for 71350 an identifier value selects 70942 and a text selects
  // 70943.
  id = value.GetType() == eVtOID ? standard : nonStandard;
}

}  // namespace TLCore
