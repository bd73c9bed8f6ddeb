// The user accounts of a device: ID, display name, card ID, index, password
// (in the clear or encrypted) and roles.  Made by
// NVxmi::NCommon::create_user_management (or its paging form); ended with
// release().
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

// One user.  Texts are copied; a getter answers null while its member is
// unset (an empty text counts as set).  The password is held in the clear
// or encrypted (the Base64 text of one xenc:EncryptedData element), never
// both: setting one drops the other; null changes nothing.
class IUserRecord {
 public:
  virtual void set_user_id(const char* id) = 0;                        // 1
  virtual void set_display_name(const char* name) = 0;                 // 2
  virtual void set_display_name_wide(const wchar_t* name) = 0;         // 3
  virtual void set_card_id(const char* id) = 0;                        // 4
  virtual void set_index(const char* index) = 0;                       // 5
  virtual const char* get_user_id() const = 0;                         // 6
  virtual const char* get_display_name() const = 0;                    // 7
  virtual const wchar_t* get_display_name_wide() const = 0;            // 8
  virtual const char* get_card_id() const = 0;                         // 9
  virtual const char* get_index() const = 0;                           // 10
  virtual void release() = 0;                                          // 11
  virtual const char* get_encrypted_password() const = 0;              // 12
  // 13: the record keeps a copy of ROLES' texts; null drops the roles.
  virtual long set_roles(IPmcPtrList<const char>* roles) = 0;
  virtual IPmcPtrList<const char>* get_roles() const = 0;              // 14: the record's own list
  virtual void set_password(const char* password) = 0;                 // 15
  virtual const char* get_password() const = 0;                        // 16
  virtual void set_encrypted_password(const char* base64) = 0;         // 17
  virtual void set_new_user_id(const char* id) = 0;                    // 18: sent by set_user only
  virtual const char* get_new_user_id() const = 0;                     // 19

 protected:
  virtual ~IUserRecord() = default;                                    // 20
};

// A user to delete: its ID and its index.
class IUserReference {
 public:
  virtual void set_user_id(const char* id) = 0;       // 1
  virtual void set_index(const char* index) = 0;      // 2
  virtual const char* get_user_id() const = 0;        // 3
  virtual const char* get_index() const = 0;          // 4
  virtual void release() = 0;                         // 5

 protected:
  virtual ~IUserReference() = default;                // 6
};

class IUserManagement {
 public:
  // What get_user asks the device to answer, in this order.
  enum ERespond : unsigned long {
    kRespondUserId = 0x1,
    kRespondDisplayName = 0x2,
    kRespondCardId = 0x4,
    kRespondIndex = 0x8,
    kRespondEncryptedPassword = 0x10,
    kRespondRoles = 0x20,
  };

  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId (the paging form: its ISplitProgress for
  // kSplitProgressId); any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5..10: new empty records and lists (lists release what they hold);
  // null with -3 when out of memory.  5 and 7 make the same record.
  virtual IUserRecord* create_user_for_add(long* result) = 0;
  virtual IUserReference* create_user_reference(long* result) = 0;
  virtual IUserRecord* create_user_for_set(long* result) = 0;
  virtual IPmcPtrList<IUserRecord>* create_user_list_for_add(long* result) = 0;
  virtual IPmcPtrList<IUserReference>* create_user_reference_list(long* result) = 0;
  virtual IPmcPtrList<IUserRecord>* create_user_list_for_set(long* result) = 0;
  // 11: adds USERS (records holding nothing but roles, or nothing, are left
  // out).  On 0 *ADDED receives the users answered and *USER_FAULTS (may be
  // null) the faults the device reports per user.
  virtual long add_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** added, IFault** fault,
                        IPmcPtrList<IFaultDetail>** user_faults) = 0;
  // 12: deletes the users REFERENCES name.  On 0 *DELETED receives the IDs
  // answered.
  virtual long delete_user(IPmcPtrList<IUserReference>* references, IPmcPtrList<const char>** deleted,
                           IFault** fault, IPmcPtrList<IFaultDetail>** user_faults) = 0;
  // 13: the users named by USER_IDS, or in the window USER_ID_SCOPE or
  // INDEX_SCOPE (at most one of the three: -2), or every user.  CONTEXT (may
  // be null) is sent and replaced by the answered one; RESPOND is a mask of
  // ERespond.  On 0 *USERS receives the users answered.
  virtual long get_user(IPmcPtrList<const char>* user_ids, IScope* user_id_scope, IScope* index_scope,
                        IPmcStringBuffer<char>* context, unsigned long respond, IPmcPtrList<IUserRecord>** users,
                        IFault** fault) = 0;
  // 14: changes USERS as add_user adds them; a record's new user ID renames
  // the user.
  virtual long set_user(IPmcPtrList<IUserRecord>* users, IPmcPtrList<IUserRecord>** updated, IFault** fault,
                        IPmcPtrList<IFaultDetail>** user_faults) = 0;

 protected:
  virtual ~IUserManagement() = default;
};

}  // namespace NVxmi
