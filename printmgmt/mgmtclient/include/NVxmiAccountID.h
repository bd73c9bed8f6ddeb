// The account IDs of a device's accounting: read them (also window by
// window), register and remove them.  Made by
// NVxmi::NCommon::create_account_id_management (or its paging form); ended
// with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; on any other result it is not
// written, nor is any other output.  Lists handed out are the caller's to
// release; what the caller passes in stays the caller's.
//
// The virtual operations are declared in the order callers rely on; do not
// reorder them.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"
#include "NVxmiValues.h"

#include <IPmcPtrList.h>
#include <IPmcStringBuffer.h>

namespace NVxmi {

class IAccountIDManagement {
 public:
  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5: the account IDs of the window SCOPE (null or unspecified: from the
  // first), CONTEXT (may be null) sent and replaced by the answered one.  On
  // 0 *ACCOUNT_IDS receives them in the device's order.
  virtual long get_accountid(IScope* scope, IPmcStringBuffer<char>* context, IPmcPtrList<const char>** account_ids,
                             IFault** fault) = 0;
  // 6, 7: registers or removes ACCOUNT_IDS.  On 0 *ANSWERED receives the IDs
  // the device reports, *FAULT_DETAILS (may be null) the faults of single
  // IDs.
  virtual long set_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered,
                             IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;
  virtual long delete_accountid(IPmcPtrList<const char>* account_ids, IPmcPtrList<const char>** answered,
                                IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;

 protected:
  virtual ~IAccountIDManagement() = default;
};

}  // namespace NVxmi
