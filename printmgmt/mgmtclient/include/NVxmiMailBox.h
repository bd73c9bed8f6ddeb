// The mailboxes of a device: added, removed, read (also window by window)
// and changed, with their password modes.  Made by
// NVxmi::NCommon::create_mailbox_management (or its paging form); ended with
// release().
//
// A password is given either in the clear or encrypted, never both: setting
// one form drops the other.  An encrypted password is the Base64 text of an
// xenc:EncryptedData element (answers hand the box's password out so; a new
// one is sent so only with encryption on).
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

// One mailbox.  Getters of optional numbers and flags write whether they
// are present through PRESENT (may be null); text setters unset on null.
class IMailBoxRecord {
 public:
  enum EPasswordMode : long { kNone = 0, kRead = 1, kWrite = 2, kAlways = 3 };
  enum EPermission : long { kPermissionRead = 1, kPermissionWrite = 2 };

  virtual void set_identifier(const char* id) = 0;                      // 1
  virtual void set_name(const char* name) = 0;                          // 2
  virtual void set_name_wide(const wchar_t* name) = 0;                  // 3
  virtual void set_password_mode(long mode) = 0;                        // 4: EPasswordMode
  virtual void set_document_auto_delete(bool on) = 0;                   // 5
  virtual void set_document_time_limit_delete(bool on) = 0;             // 6
  virtual void set_owner(const char* owner) = 0;                        // 7
  virtual void set_job_template_id(const char* id) = 0;                 // 8
  virtual void set_job_template_auto_run(bool on) = 0;                  // 9
  virtual void set_number_of_document(long count) = 0;                  // 10
  virtual const char* get_identifier() const = 0;                       // 11
  virtual const char* get_name() const = 0;                             // 12
  virtual const wchar_t* get_name_wide() const = 0;                     // 13
  virtual long get_password_mode(bool* present) const = 0;              // 14
  virtual bool get_document_auto_delete(bool* present) const = 0;       // 15
  virtual bool get_document_time_limit_delete(bool* present) const = 0; // 16
  virtual const char* get_owner() const = 0;                            // 17
  virtual const char* get_job_template_id() const = 0;                  // 18
  virtual bool get_job_template_auto_run(bool* present) const = 0;      // 19
  virtual long get_number_of_document(bool* present) const = 0;         // 20
  virtual long get_permissions(bool* present) const = 0;                // 21: EPermission bits
  virtual void release() = 0;                                           // 22
  virtual const char* get_encrypted_password() const = 0;               // 23
  virtual void set_password(const char* password) = 0;                  // 24: drops the encrypted one
  virtual void set_new_password(const char* password) = 0;              // 25: drops the encrypted one
  virtual const char* get_password() const = 0;                         // 26
  virtual const char* get_new_password() const = 0;                     // 27
  virtual void set_encrypted_new_password(const char* base64) = 0;      // 28: drops the clear one
  virtual const char* get_encrypted_new_password() const = 0;           // 29

 protected:
  virtual ~IMailBoxRecord() = default;                                  // 30

 public:
  virtual void set_permissions(long permissions) = 0;                   // 31
};

// Names one mailbox to read or remove: its identifier and password.
class IMailBoxKey {
 public:
  virtual void set_identifier(const char* id) = 0;        // 1
  virtual void set_password(const char* password) = 0;    // 2
  virtual const char* get_identifier() const = 0;         // 3
  virtual const char* get_password() const = 0;           // 4
  virtual void release() = 0;                             // 5

 protected:
  virtual ~IMailBoxKey() = default;                       // 6
};

class IMailBoxManagement {
 public:
  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5 to 8: new empty records, keys and lists (the lists end what they
  // hold); null with -3 when out of memory.
  virtual IMailBoxRecord* create_mailbox(long* result) = 0;
  virtual IMailBoxKey* create_mailbox_key(long* result) = 0;
  virtual IPmcPtrList<IMailBoxRecord>* create_mailbox_list(long* result) = 0;
  virtual IPmcPtrList<IMailBoxKey>* create_mailbox_key_list(long* result) = 0;
  // 9: adds MAILBOXES (records without any value are left out).  On 0
  // *ADDED receives the boxes the device reports, *MAILBOX_FAULTS (may be
  // null) the faults of single boxes.
  virtual long add_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes, IPmcPtrList<IMailBoxRecord>** added,
                           IFault** fault, IPmcPtrList<IFaultDetail>** mailbox_faults) = 0;
  // 10: removes the boxes of KEYS, FORCED also when they hold documents.
  // On 0 *DELETED receives the identifiers the device reports.
  virtual long delete_mailbox(const IPmcPtrList<IMailBoxKey>* keys, IPmcPtrList<const char>** deleted,
                              IFault** fault, bool forced, IPmcPtrList<IFaultDetail>** mailbox_faults) = 0;
  // 11: the box of KEY or the boxes of the window SCOPE (both given: -2;
  // neither: from the first), CONTEXT (may be null) sent and replaced by
  // the answered one.
  virtual long get_mailbox(const IMailBoxKey* key, IScope* scope, IPmcStringBuffer<char>* context,
                           IPmcPtrList<IMailBoxRecord>** mailboxes, IFault** fault) = 0;
  // 12: changes MAILBOXES, as add_mailbox.
  virtual long set_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes, IPmcPtrList<IMailBoxRecord>** updated,
                           IFault** fault, IPmcPtrList<IFaultDetail>** mailbox_faults) = 0;

 protected:
  virtual ~IMailBoxManagement() = default;
};

}  // namespace NVxmi
