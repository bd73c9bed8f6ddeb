// The relations between account IDs and user IDs of a device's accounting,
// seen from an account ID (key type 0: the relation lists its user IDs) or
// from a user ID (key type 1: it lists its account IDs).  Made by
// NVxmi::NCommon::create_accounting_relation_management (or its paging
// form); ended with release().
//
// Results are the client's codes (NVxmiCommon.h).  On -601 *FAULT receives
// a fault object the caller releases; on any other result it is not
// written, nor is any other output.  Records and lists handed out are the
// caller's to release; what the caller passes in stays the caller's.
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

// One relation: its key and, as the list operations 1 to 13, the related
// IDs (copied texts).
class IRelation : public IPmcPtrList<const char> {
 public:
  // 14: release() of the list: ends the relation and its IDs.
  virtual void set_key(const char* key) = 0;  // 15: null unsets
  virtual const char* key() const = 0;        // 16: null while unset

 protected:
  virtual ~IRelation() = default;             // 17
};

// The faults of one relation of an add or delete request: its key and, as
// the list operations 1 to 13, its fault details (owned).
class IRelationFault : public IPmcPtrList<IFaultDetail> {
 public:
  // 14: release() of the list: ends the relation fault and its details.
  virtual const char* key() const = 0;        // 15

 protected:
  virtual ~IRelationFault() = default;        // 16
};

// A fault the device reports for a key.
class IRelationKeyFault {
 public:
  virtual const char* get_identifier() const = 0;              // 1
  virtual IFault::ECode get_code() const = 0;                  // 2
  virtual IFault::ESubCode get_subcode() const = 0;            // 3
  virtual IPmcPtrList<IFaultReason>* get_reasons() const = 0;  // 4: stays the fault's
  virtual void release() = 0;                                  // 5
  virtual long key_type() const = 0;                           // 6: 0 account ID, 1 user ID

 protected:
  virtual ~IRelationKeyFault() = default;                      // 7
};

class IAccountingRelationManagement {
 public:
  enum EKeyType : long { kAccountID = 0, kUserID = 1 };  // any other value: -2

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5, 6: a new empty relation, a new empty list that ends its relations;
  // null with -3 when out of memory.
  virtual IRelation* create_relation(long* result) = 0;
  virtual IPmcPtrList<IRelation>* create_relation_list(long* result) = 0;
  // 7, 8: adds or removes RELATIONS (relations with neither key nor ID are
  // left out; removing a relation without IDs is refused with -2).  On 0
  // *ANSWERED receives the relations the device reports, *KEY_FAULTS and
  // *RELATION_FAULTS (each may be null) the faults of keys and relations.
  virtual long add_relation(long key_type, IPmcPtrList<IRelation>* relations, IPmcPtrList<IRelation>** answered,
                            IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
                            IPmcPtrList<IRelationFault>** relation_faults) = 0;
  virtual long delete_relation(long key_type, IPmcPtrList<IRelation>* relations, IPmcPtrList<IRelation>** answered,
                               IFault** fault, IPmcPtrList<IRelationKeyFault>** key_faults,
                               IPmcPtrList<IRelationFault>** relation_faults) = 0;
  // 9: the IDs related to KEY, in the window SCOPE (may be null), CONTEXT
  // (may be null) sent and replaced by the answered one.  On 0 *RELATION
  // receives them.
  virtual long get_relation(long key_type, const char* key, IScope* scope, IPmcStringBuffer<char>* context,
                            IRelation** relation, IFault** fault) = 0;

 protected:
  virtual ~IAccountingRelationManagement() = default;
};

}  // namespace NVxmi
