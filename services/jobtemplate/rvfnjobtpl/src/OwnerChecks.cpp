// The owner checks the job-template service runs before it writes a
// template to a device.  A key missing from a map is treated as an owner
// that cannot be checked (-56) or leaves the maps as they are.
#include "rvfnjobtpl/CRVDSJTFunctionTarget.h"

#include "MapAccess.h"
#include "Module.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

using qvstd::CQVString;
using namespace rvfnjobtpl::detail;
namespace K = NRVJobTemplateKey;

namespace {

// Results set on nodes of the job template: 19 goes on the template itself, 29 or 30 on its owner
// node.
constexpr auto kEntryRejected = static_cast<CRVPropertyMap::ESettingResultType>(19);
constexpr auto kUserNotListed = static_cast<CRVPropertyMap::ESettingResultType>(29);
constexpr auto kMailboxNotListed = static_cast<CRVPropertyMap::ESettingResultType>(30);

// Whether LIST holds a String child whose value is OWNER exactly.
bool listed(CRVPropertyMap* list, const CQVString& owner) {
  // A list that is missing or no container names nobody, so the owner counts as not listed.
  CRVPropertyMapListOrStruct* items = container(list);
  if (!items) return false;
  for (unsigned i = 0; i < items->count(); ++i) {
    CRVPropertyMap* item = (*items)[i];
    CRVPropertyMapString* text = item ? item->getPropertyMapString() : nullptr;
    if (text && text->getValue() == owner) return true;
  }
  return false;
}

}  // namespace

// An empty owner passes when the mode is 0. With another mode it is accepted for a template in
// state Added, after set_admin_owner has run, and refused otherwise. An owner that is not empty
// must stand in the limitation's list for its owner type.
NRVResult::ECode CRVDSJTFunctionTarget::CheckPropertyMapValue(CRVPropertyMap* limitation, CRVPropertyMap* jobTemplate) {
  const CQVString mailbox_type = MailboxOwnerType();
  CRVPropertyMapString* type_node = string_child(jobTemplate, K::kOwnerType);
  CRVPropertyMapString* owner_node = string_child(jobTemplate, K::kOwner);
  CRVPropertyMapNumberUnsigned* mode = unsigned_child(limitation, K::kTallyonMode);
  if (!type_node || !owner_node || !mode) return NRVJobTemplateResult::kOwnerNotFitted;
  // These are copies taken before set_admin_owner can write to the nodes. After it has run, owner
  // is still empty here, so the function returns success without looking the administrator up in
  // the user list.
  const CQVString owner_type = type_node->getValue();
  const CQVString owner = owner_node->getValue();

  if (mode->getValue() != 0 && owner.empty()) {
    if (jobTemplate->getState() != CRVPropertyMap::Added) return NRVJobTemplateResult::kOwnerNotFitted;
    set_admin_owner(limitation, jobTemplate);
  }
  if (owner.empty()) return NRVResult::kSuccess;

  if (owner_type == K::kUserId) {
    if (listed(child(limitation, K::kUserIDList), owner)) return NRVResult::kSuccess;
    owner_node->setSettingResult(kUserNotListed);
    jobTemplate->setSettingResult(kEntryRejected);
    return NRVJobTemplateResult::kOwnerNotFitted;
  }
  // The mailbox type is empty when its resource string could not be loaded. Without the first
  // test, an empty owner type would then match it and be checked as a mailbox.
  if (!mailbox_type.empty() && owner_type == mailbox_type) {
    if (listed(child(limitation, K::kMailBoxIDList), owner)) return NRVResult::kSuccess;
    owner_node->setSettingResult(kMailboxNotListed);
    jobTemplate->setSettingResult(kEntryRejected);
    return NRVJobTemplateResult::kOwnerNotFitted;
  }
  // An owner type that is neither user nor mailbox is refused without a setting result on the
  // nodes.
  return NRVJobTemplateResult::kOwnerNotFitted;
}

// Finds all three nodes before writing, so owner type and owner change together or not at all.
void CRVDSJTFunctionTarget::set_admin_owner(CRVPropertyMap* limitation, CRVPropertyMap* jobTemplate) {
  if (!limitation || !jobTemplate) return;
  CRVPropertyMapString* type_node = string_child(jobTemplate, K::kOwnerType);
  CRVPropertyMapString* owner_node = string_child(jobTemplate, K::kOwner);
  CRVPropertyMapString* admin = string_child(limitation, K::kAdminName);
  if (!type_node || !owner_node || !admin) return;
  type_node->setValueAndMaintenanceState(K::kUserId);
  owner_node->setValueAndMaintenanceState(admin->getValue());
}

NRVResult::ECode CRVDSJTFunctionTarget::AdjustPropertyMapValue(CRVPropertyMap*, CRVPropertyMap* jobTemplate,
                                                               CRVPropertyMap*) {
  // A template without an identifier is left as it is and still counts as success.
  if (CRVPropertyMapString* identifier = string_child(jobTemplate, K::kIdentifier)) identifier->setValue("");
  return NRVResult::kSuccess;
}
