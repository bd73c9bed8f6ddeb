// The address book of a device: entries of four address types (fax,
// internet fax, mail, server) added, removed, read (also window by window)
// and changed.  Made by NVxmi::NCommon::create_addressbook_management (or its
// paging form); ended with release().
//
// Detail values whose name begins with "Encrypted" hold the Base64 text of
// an xenc:EncryptedData element: that is how answers hand them out, and how
// they are given back (they are sent only with encryption on).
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

// One address-book entry.  The list operations 1 to 13 act on its detail
// values (a pushed value belongs to the entry).
class IAddressEntry : public IPmcPtrList<IValue> {
 public:
  enum EAddressType : long { kNone = 0, kFax = 1, kInternetFax = 2, kMail = 3, kServer = 4 };

  // 14: release() of the list: ends the entry and its values.
  virtual const char* get_virtual_identifier() const = 0;   // 15
  virtual const char* get_identifier() const = 0;           // 16
  virtual long get_address_type(bool* present) const = 0;   // 17: EAddressType
  virtual const char* get_name() const = 0;                 // 18
  virtual const char* get_key() const = 0;                  // 19
  virtual const wchar_t* get_name_wide() const = 0;         // 20
  virtual const wchar_t* get_key_wide() const = 0;          // 21
  virtual void set_virtual_identifier(const char* id) = 0;  // 22: null unsets (every text setter)
  virtual void set_identifier(const char* id) = 0;          // 23
  virtual void set_address_type(long type) = 0;             // 24: marks it present
  virtual void set_name(const char* name) = 0;              // 25
  virtual void set_key(const char* key) = 0;                // 26
  virtual void set_name_wide(const wchar_t* name) = 0;      // 27
  virtual void set_key_wide(const wchar_t* key) = 0;        // 28

 protected:
  virtual ~IAddressEntry() = default;                       // 29
};

class IAddressBookManagement {
 public:
  // 1, 2: *OUT receives the object's IManagementSettings for
  // kManagementSettingsId; any other id answers -4 and leaves *OUT.
  virtual long query_interface(const char* id, void** out) = 0;
  virtual long query_interface(const char* id, void** out) const = 0;
  virtual long query_interface_ex(const char* id, void** out) = 0;  // 3: always -4
  virtual void release() = 0;                                        // 4
  // 5, 6: a new empty entry, a new empty list that ends its entries; null
  // with -3 when out of memory.
  virtual IAddressEntry* create_address_entry(long* result) = 0;
  virtual IPmcPtrList<IAddressEntry>* create_address_entry_list(long* result) = 0;
  // 7: adds ENTRIES (entries without any value are left out).  On 0 *ADDED
  // receives the entries the device reports, *ENTRY_FAULTS (may be null)
  // the faults of single entries.
  virtual long add_address(const IPmcPtrList<IAddressEntry>* entries, IPmcPtrList<IAddressEntry>** added,
                           IFault** fault, IPmcPtrList<IFaultDetail>** entry_faults) = 0;
  // 8: removes the entries of IDENTIFIERS.  On 0 *DELETED receives the
  // identifiers the device reports.
  virtual long delete_address(const IPmcPtrList<const char>* identifiers, IPmcPtrList<const char>** deleted,
                              IFault** fault, IPmcPtrList<IFaultDetail>** entry_faults) = 0;
  // 9: the entries of the window SCOPE or the one of IDENTIFIER (both given:
  // -2; neither: from the first), CONTEXT (may be null) sent and replaced by
  // the answered one.
  virtual long get_address(IScope* scope, const char* identifier, IPmcStringBuffer<char>* context,
                           IPmcPtrList<IAddressEntry>** entries, IFault** fault) = 0;
  // 10: changes ENTRIES, as add_address.
  virtual long set_address(const IPmcPtrList<IAddressEntry>* entries, IPmcPtrList<IAddressEntry>** updated,
                           IFault** fault, IPmcPtrList<IFaultDetail>** entry_faults) = 0;

 protected:
  virtual ~IAddressBookManagement() = default;
};

}  // namespace NVxmi
