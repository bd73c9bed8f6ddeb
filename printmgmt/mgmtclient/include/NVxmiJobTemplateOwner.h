// Who owns the job templates stored on a device (a user or a mailbox): read
// and reassign.  Made by NVxmi::NCommon::create_jobtemplate_owner_management
// (or its paging form); ended with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; on any other result it is not
// written, nor is any other output.  Records and lists handed out are the
// caller's to release; what the caller passes in stays the caller's.
#pragma once

#include "NVxmiFault.h"
#include "NVxmiParameter.h"
#include "NVxmiValues.h"

#include <IPmcPtrList.h>
#include <IPmcStringBuffer.h>

namespace NVxmi {

// One job template (its identifier) and its owner.
class IJobTemplateOwner {
 public:
  enum EOwnerType : long { kUserId = 0, kMailBoxId = 1 };

  virtual const char* get_owner() const = 0;               // 1
  // 2: *PRESENT (may be null) receives whether a type was set.
  virtual long get_owner_type(bool* present) const = 0;
  virtual void set_owner(const char* owner) = 0;           // 3
  virtual void set_owner_type(long type) = 0;              // 4: marks it present
  virtual void release() = 0;                              // 5
  virtual const char* get_identifier() const = 0;          // 6
  virtual void set_identifier(const char* identifier) = 0; // 7

 protected:
  virtual ~IJobTemplateOwner() = default;                  // 8
};

class IJobTemplateOwnerManagement {
 public:
  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5, 6: a new empty record or list (releasing its records); null with -3
  // when out of memory.
  virtual IJobTemplateOwner* create_jobtemplate_owner(long* result) = 0;
  virtual IPmcPtrList<IJobTemplateOwner>* create_jobtemplate_owner_list(long* result) = 0;
  // 7: the owners of the template IDENTIFIER, or of the window SCOPE of the
  // device's list (not both: -2), or with neither of whatever the device
  // answers.  CONTEXT (may be null) is sent and receives the device's
  // answered context.  On 0 *OWNERS receives a new list.
  virtual long get_jobtemplate_owner(const char* identifier, IScope* scope, IPmcStringBuffer<char>* context,
                                     IPmcPtrList<IJobTemplateOwner>** owners, IFault** fault) = 0;
  // 8: gives each record of OWNERS that holds anything (identifier, owner
  // or type) its owner.  On 0 *RESULT receives the records the device
  // reports, *FAULT_DETAILS (may be null) the faults of single templates.
  virtual long set_jobtemplate_owner(IPmcPtrList<IJobTemplateOwner>* owners, IPmcPtrList<IJobTemplateOwner>** result,
                                     IFault** fault, IPmcPtrList<IFaultDetail>** fault_details) = 0;

 protected:
  virtual ~IJobTemplateOwnerManagement() = default;
};

}  // namespace NVxmi
