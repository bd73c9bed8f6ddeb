// The built-in schema: one service item meta per service kind, built from the
// generated tables, plus the tables that tie XML element names to kinds.
#pragma once

#include "TLLog.h"

#include <TLCore/TLDirectionsDocument.h>
#include <TLCore/TLServiceItem.h>

#include <map>

namespace TLCore {

// The operation elements that hold services.
enum TLOperationKind {
  eOperationAcquire = 1,
  eOperationDistribute = 2,
  eOperationPrint = 3,
  eOperationInvoke = 4,
  eOperationAssign = 5,
  eOperationMessage = 6,
  eOperationWorkspace = 7,
};

// Medium-size aliases: one identifier for a (standard, non-standard) pair.
enum : int {
  eAliasInputMediumSize = 70900,
  eAliasOutputMediumSize = 71350,
  eAliasBoxMediumSize = 71805,
};

class TLCORE_INTERNAL TLDirectionsDocumentSchemaImpl : public TLDirectionsDocumentSchema {
 public:
  static TLDirectionsDocumentSchemaImpl& Instance();
  ~TLDirectionsDocumentSchemaImpl() override;

  // The meta of TYPE; null, with an Error record, when there is none (unknown
  // kind, or the schema is not built).
  TLServiceItemMeta* GetServiceItemMeta(TLServiceType type) override;

  // Deletes every meta.  Pointers to metas taken before are stale after it.
  void Clear();
  // Builds every kind; runs on an empty schema only.
  void Build();
  bool IsBuilt() const { return !m_metas.empty(); }

  static bool IsServiceElementName(const char* name);
  // The kind of the first service row with element NAME under operation KIND.
  static int GetServiceTypeOfElement(int kind, const char* name);
  static const char* GetServiceElementName(int type);
  static int GetOperationKind(const char* name);

  // Before reading by identifier: an alias becomes the member of its pair
  // that holds a value (the non-standard one when both do).
  static void ResolveMediumSizeForGet(TLServiceItem& item, TLOIDs& id);
  // Before storing VALUE by identifier: an alias becomes the standard member
  // for an identifier value, the non-standard member otherwise.
  static void ResolveMediumSizeForSet(TLServiceItem& item, TLOIDs& id, const TLVariant& value);

 private:
  TLDirectionsDocumentSchemaImpl() = default;
  std::map<int, TLServiceItemMeta*> m_metas;
};

}  // namespace TLCore
