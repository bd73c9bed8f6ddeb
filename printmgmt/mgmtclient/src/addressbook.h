// The address book: its entries and the interface in its plain and paging
// forms.
#pragma once

#include "NVxmiAddressBook.h"
#include "frame_types.h"
#include "management_base.h"
#include "ptr_list.h"

#include <string>

namespace NVxmi::detail {

// The address-book namespace ("adrs").
const std::string& addressbook_namespace();

// The AddressType text of TYPE ("" for kNone), null outside the table; the
// type of TEXT, kNone for null and any text not in the table.
const char* address_type_text(long type);
long address_type_value(const char* text);
// The element that holds the detail values of TYPE; null for kNone and
// outside the table.
const char* address_detail_element(long type);

// The entry is also a list of IValue: its base is built around the value list passed to the
// constructor, while the fields below belong to the entry itself. Constructor and destructor are
// private, so an entry lives on the heap, made by create and ended by release.
class CAddressEntry final : public CListForwarder<IAddressEntry, IValue> {
 public:
  // A new entry with every field unset and no values; null when out of memory.
  static CAddressEntry* create();
  // No count is kept: a single release deletes the entry, and pointers to it are dead afterwards.
  void release() override { delete this; }
  const char* get_virtual_identifier() const override { return virtual_identifier_.narrow(); }
  const char* get_identifier() const override { return identifier_.narrow(); }
  // PRESENT may be null. The number is returned whether or not a type was set, so a caller that
  // must tell an unset type from a stored one has to pass PRESENT.
  long get_address_type(bool* present) const override {
    if (present) *present = type_.present();
    return type_.value();
  }
  const char* get_name() const override { return name_.narrow(); }
  const char* get_key() const override { return key_.narrow(); }
  const wchar_t* get_name_wide() const override { return name_.wide(); }
  const wchar_t* get_key_wide() const override { return key_.wide(); }
  void set_virtual_identifier(const char* id) override { virtual_identifier_.assign(id); }
  void set_identifier(const char* id) override { identifier_.assign(id); }
  void set_address_type(long type) override { type_.set(type); }
  void set_name(const char* name) override { name_.assign(name); }
  void set_key(const char* key) override { key_.assign(key); }
  // Narrow and wide setters write the same field, so set_name_wide replaces a name stored by
  // set_name, and set_name replaces a wide one; the key works alike.
  void set_name_wide(const wchar_t* name) override { name_.assign_wide(name); }
  void set_key_wide(const wchar_t* key) override { key_.assign_wide(key); }

  // Anything to send: a text field, the type, or a value with a name or a
  // value.
  static bool has_value(IAddressEntry& entry);

 private:
  explicit CAddressEntry(IPmcPtrList<IValue>* values) : CListForwarder(values) {}
  ~CAddressEntry() override = default;
  CDualString virtual_identifier_;
  CDualString identifier_;
  CDualString name_;
  CDualString key_;
  // Carries its own present flag, so an unset type needs no reserved number.
  COptionalLong type_;
};

// Constructor and destructor are protected, so users get an object from create and end it with
// release, while a derived class stays possible.
class CAddressBookManagement : public IAddressBookManagement, public CManagementBase {
 public:
  static IAddressBookManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  // Casts the constness away to reach the same query_settings call, so both forms give the same
  // answer for an ID.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CAddressBookManagement*>(this)->query_settings(id, out);
  }
  // Answers -4 for any ID and leaves the out pointer untouched.
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IAddressEntry* create_address_entry(long* result) override;
  IPmcPtrList<IAddressEntry>* create_address_entry_list(long* result) override;
  long add_address(const IPmcPtrList<IAddressEntry>* entries, IPmcPtrList<IAddressEntry>** added, IFault** fault,
                   IPmcPtrList<IFaultDetail>** entry_faults) override;
  long delete_address(const IPmcPtrList<const char>* identifiers, IPmcPtrList<const char>** deleted, IFault** fault,
                      IPmcPtrList<IFaultDetail>** entry_faults) override;
  long get_address(IScope* scope, const char* identifier, IPmcStringBuffer<char>* context,
                   IPmcPtrList<IAddressEntry>** entries, IFault** fault) override;
  long set_address(const IPmcPtrList<IAddressEntry>* entries, IPmcPtrList<IAddressEntry>** updated, IFault** fault,
                   IPmcPtrList<IFaultDetail>** entry_faults) override;

  static constexpr const char kServiceName[] = "AddressBook";

 protected:
  CAddressBookManagement() = default;
  ~CAddressBookManagement() override = default;

 private:
  // The entry lists have the types add_address and set_address take; delete_address, whose lists
  // hold identifier text, does not fit this signature.
  long change(const char* method, const char* operation, const IPmcPtrList<IAddressEntry>* entries,
              IPmcPtrList<IAddressEntry>** result, IFault** fault, IPmcPtrList<IFaultDetail>** entry_faults);
};

// The paging form: get_address in windows of CHUNK entries.
class CAddressBookManagementSplit final : public IAddressBookManagement {
 public:
  static IAddressBookManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Takes over PLAIN: the destructor releases it, so the caller must not. PLAIN must not be null,
  // since the forwarding calls and the destructor use it without a test.
  CAddressBookManagementSplit(IAddressBookManagement* plain, unsigned long chunk) : plain_(plain), chunk_(chunk) {}

  long query_interface(const char* id, void** out) override { return plain_->query_interface(id, out); }
  long query_interface(const char* id, void** out) const override { return plain_->query_interface(id, out); }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  void release() override { delete this; }
  IAddressEntry* create_address_entry(long* result) override { return plain_->create_address_entry(result); }
  IPmcPtrList<IAddressEntry>* create_address_entry_list(long* result) override {
    return plain_->create_address_entry_list(result);
  }
  // Forwarded whole: the result code and the out lists reach the caller as the plain object left
  // them.
  long add_address(const IPmcPtrList<IAddressEntry>* entries, IPmcPtrList<IAddressEntry>** added, IFault** fault,
                   IPmcPtrList<IFaultDetail>** entry_faults) override {
    return plain_->add_address(entries, added, fault, entry_faults);
  }
  long delete_address(const IPmcPtrList<const char>* identifiers, IPmcPtrList<const char>** deleted, IFault** fault,
                      IPmcPtrList<IFaultDetail>** entry_faults) override {
    return plain_->delete_address(identifiers, deleted, fault, entry_faults);
  }
  // Of the four address operations this one alone is not forwarded inline, since it has to page.
  long get_address(IScope* scope, const char* identifier, IPmcStringBuffer<char>* context,
                   IPmcPtrList<IAddressEntry>** entries, IFault** fault) override;
  long set_address(const IPmcPtrList<IAddressEntry>* entries, IPmcPtrList<IAddressEntry>** updated, IFault** fault,
                   IPmcPtrList<IFaultDetail>** entry_faults) override {
    return plain_->set_address(entries, updated, fault, entry_faults);
  }

 private:
  // Private, so that release stays the way to end the wrapper; that one call also releases the
  // plain object.
  ~CAddressBookManagementSplit() override { plain_->release(); }
  IAddressBookManagement* plain_;
  unsigned long chunk_;
};

}  // namespace NVxmi::detail
