// Mailboxes: the mailbox record and key, and the interface in its plain and
// paging forms.
#pragma once

#include "NVxmiMailBox.h"
#include "frame_types.h"
#include "management_base.h"

#include <string>

namespace NVxmi::detail {

// The mailbox namespace ("mb").
const std::string& mailbox_namespace();

// The PasswordMode text of MODE, null outside the table; the mode of TEXT,
// -1 for null and any text not in the table.
const char* password_mode_text(long mode);
long password_mode_value(const char* text);

// One record serves both directions: callers fill it for adding or setting, and read_record fills
// it from an answer. It has no reference count, so whoever holds it last calls release exactly
// once; a record put into a release list is left to that list.
class CMailBoxRecord final : public IMailBoxRecord {
 public:
  void set_identifier(const char* id) override { identifier_.assign(id); }
  void set_name(const char* name) override { name_.assign(name); }
  // Writes the same field as set_name, so the later of the two calls decides the name.
  void set_name_wide(const wchar_t* name) override { name_.assign_wide(name); }
  // The number is not checked here. One outside the mode table is stored, and write_record then
  // leaves PasswordMode out.
  void set_password_mode(long mode) override { password_mode_.set(mode); }
  void set_document_auto_delete(bool on) override { auto_delete_.set(on); }
  void set_document_time_limit_delete(bool on) override { time_limit_delete_.set(on); }
  void set_owner(const char* owner) override { owner_.assign(owner); }
  void set_job_template_id(const char* id) override { job_template_id_.assign(id); }
  void set_job_template_auto_run(bool on) override { auto_run_.set(on); }
  // Filled from answers, where read_record keeps the number within 32 bits; write_record does not
  // send it.
  void set_number_of_document(long count) override { documents_.set(count); }
  const char* get_identifier() const override { return identifier_.narrow(); }
  const char* get_name() const override { return name_.narrow(); }
  const wchar_t* get_name_wide() const override { return name_.wide(); }
  long get_password_mode(bool* present) const override { return read(password_mode_, present); }
  bool get_document_auto_delete(bool* present) const override { return read(auto_delete_, present); }
  bool get_document_time_limit_delete(bool* present) const override { return read(time_limit_delete_, present); }
  const char* get_owner() const override { return owner_.narrow(); }
  const char* get_job_template_id() const override { return job_template_id_.narrow(); }
  bool get_job_template_auto_run(bool* present) const override { return read(auto_run_, present); }
  long get_number_of_document(bool* present) const override { return read(documents_, present); }
  long get_permissions(bool* present) const override { return read(permissions_, present); }
  // Ends the object at once; no pointer or text obtained from it may be used afterwards.
  void release() override { delete this; }
  // Holds what read_record extracted from the answer's EncryptedPassword, and null-checks in
  // has_value make it count as a value. It is not written into requests.
  const char* get_encrypted_password() const override { return password_.second(); }
  void set_password(const char* password) override { password_.set_first(password); }
  void set_new_password(const char* password) override { new_password_.set_first(password); }
  const char* get_password() const override { return password_.first(); }
  const char* get_new_password() const override { return new_password_.first(); }
  // Kept beside the clear new password. When both are held, write_record sends the clear one.
  void set_encrypted_new_password(const char* base64) override { new_password_.set_second(base64); }
  const char* get_encrypted_new_password() const override { return new_password_.second(); }
  // Takes the whole bit set and replaces the earlier one; it does not add bits to it. write_record
  // does not send it.
  void set_permissions(long permissions) override { permissions_.set(permissions); }

  // What the reader of answers sets besides the interface's setters.
  void set_encrypted_password(const char* base64) { password_.set_second(base64); }

  // Anything to send or read: a password, a text or an optional value.
  static bool has_value(const IMailBoxRecord& record);

 private:
  // Private, so that a record cannot live on the stack or be deleted from outside: release is the
  // only way to end it.
  ~CMailBoxRecord() override = default;
  // Common to the getters of optional values. The caller may pass null for present when only the
  // value matters, but then cannot tell a stored false or 0 from a value that was never set.
  template <class T>
  static T read(const COptional<T>& value, bool* present) {
    if (present) *present = value.present();
    return value.value();
  }

  COptionalStringPair password_;      // Password, EncryptedPassword
  COptionalStringPair new_password_;  // NewPassword, EncryptedNewPassword
  CDualString identifier_;
  // Without a value when the answer had no PasswordMode or one with an unknown text.
  COptionalLong password_mode_;
  CDualString name_;
  COptional<bool> auto_delete_;
  COptional<bool> time_limit_delete_;
  CDualString owner_;
  CDualString job_template_id_;
  COptional<bool> auto_run_;
  COptionalLong documents_;
  // A combination of kPermissionRead and kPermissionWrite; a stored 0 means that the answer listed
  // permissions and none was true.
  COptionalLong permissions_;
};

// Names a box for deleting or reading. Like the record it lives on the heap and ends with a single
// release. Neither field is checked when set; write_key leaves out a key in which both are empty.
class CMailBoxKey final : public IMailBoxKey {
 public:
  void set_identifier(const char* id) override { identifier_.assign(id); }
  void set_password(const char* password) override { password_.assign(password); }
  const char* get_identifier() const override { return identifier_.narrow(); }
  const char* get_password() const override { return password_.narrow(); }
  void release() override { delete this; }

 private:
  ~CMailBoxKey() override = default;
  CDualString identifier_;
  CDualString password_;
};

// Joins the public interface with CManagementBase, which supplies the settings, the lock and
// run_call. The operations here only describe what to write and how to read the answer. The
// constructor is protected, so callers get an object through create.
class CMailBoxManagement : public IMailBoxManagement, public CManagementBase {
 public:
  static IMailBoxManagement* create(const ISoapParameter* parameter, long* result);

  long query_interface(const char* id, void** out) override { return query_settings(id, out); }
  // The settings handed out are changeable even when asked for through a const object, because
  // both forms share the one lookup in the base.
  long query_interface(const char* id, void** out) const override {
    return const_cast<CMailBoxManagement*>(this)->query_settings(id, out);
  }
  // Answers -4 for every id and leaves the output untouched.
  long query_interface_ex(const char*, void**) override { return -4; }
  void release() override { delete this; }
  IMailBoxRecord* create_mailbox(long* result) override;
  IMailBoxKey* create_mailbox_key(long* result) override;
  IPmcPtrList<IMailBoxRecord>* create_mailbox_list(long* result) override;
  IPmcPtrList<IMailBoxKey>* create_mailbox_key_list(long* result) override;
  long add_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes, IPmcPtrList<IMailBoxRecord>** added, IFault** fault,
                   IPmcPtrList<IFaultDetail>** mailbox_faults) override;
  long delete_mailbox(const IPmcPtrList<IMailBoxKey>* keys, IPmcPtrList<const char>** deleted, IFault** fault,
                      bool forced, IPmcPtrList<IFaultDetail>** mailbox_faults) override;
  long get_mailbox(const IMailBoxKey* key, IScope* scope, IPmcStringBuffer<char>* context,
                   IPmcPtrList<IMailBoxRecord>** mailboxes, IFault** fault) override;
  long set_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes, IPmcPtrList<IMailBoxRecord>** updated,
                   IFault** fault, IPmcPtrList<IFaultDetail>** mailbox_faults) override;

  static constexpr const char kServiceName[] = "MailBox";

 protected:
  CMailBoxManagement() = default;
  ~CMailBoxManagement() override = default;

 private:
  // METHOD is the name used for the log scope. OPERATION names the request element and, with
  // "Response" added, the expected answer: "AddMailBox" is answered by "AddMailBoxResponse".
  long change(const char* method, const char* operation, const IPmcPtrList<IMailBoxRecord>* mailboxes,
              IPmcPtrList<IMailBoxRecord>** result, IFault** fault, IPmcPtrList<IFaultDetail>** mailbox_faults);
};

// The paging form: get_mailbox in windows of CHUNK boxes.
class CMailBoxManagementSplit final : public IMailBoxManagement {
 public:
  static IMailBoxManagement* create(const ISoapParameter* parameter, long* result, unsigned long chunk);
  // Takes ownership of PLAIN, which must not be null: every method and the destructor use it
  // without a test.
  CMailBoxManagementSplit(IMailBoxManagement* plain, unsigned long chunk) : plain_(plain), chunk_(chunk) {}

  // The settings are those of the plain object, so a change made through them applies to each
  // window read later.
  long query_interface(const char* id, void** out) override { return plain_->query_interface(id, out); }
  long query_interface(const char* id, void** out) const override { return plain_->query_interface(id, out); }
  long query_interface_ex(const char* id, void** out) override { return plain_->query_interface_ex(id, out); }
  void release() override { delete this; }
  // Records, keys and lists come from the plain object, so the same ones serve both forms.
  IMailBoxRecord* create_mailbox(long* result) override { return plain_->create_mailbox(result); }
  IMailBoxKey* create_mailbox_key(long* result) override { return plain_->create_mailbox_key(result); }
  IPmcPtrList<IMailBoxRecord>* create_mailbox_list(long* result) override {
    return plain_->create_mailbox_list(result);
  }
  IPmcPtrList<IMailBoxKey>* create_mailbox_key_list(long* result) override {
    return plain_->create_mailbox_key_list(result);
  }
  long add_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes, IPmcPtrList<IMailBoxRecord>** added, IFault** fault,
                   IPmcPtrList<IFaultDetail>** mailbox_faults) override {
    return plain_->add_mailbox(mailboxes, added, fault, mailbox_faults);
  }
  long delete_mailbox(const IPmcPtrList<IMailBoxKey>* keys, IPmcPtrList<const char>** deleted, IFault** fault,
                      bool forced, IPmcPtrList<IFaultDetail>** mailbox_faults) override {
    return plain_->delete_mailbox(keys, deleted, fault, forced, mailbox_faults);
  }
  long get_mailbox(const IMailBoxKey* key, IScope* scope, IPmcStringBuffer<char>* context,
                   IPmcPtrList<IMailBoxRecord>** mailboxes, IFault** fault) override;
  long set_mailbox(const IPmcPtrList<IMailBoxRecord>* mailboxes, IPmcPtrList<IMailBoxRecord>** updated,
                   IFault** fault, IPmcPtrList<IFaultDetail>** mailbox_faults) override {
    return plain_->set_mailbox(mailboxes, updated, fault, mailbox_faults);
  }

 private:
  // Uses release and not delete, since the plain object is known only by its interface and decides
  // itself how it ends.
  ~CMailBoxManagementSplit() override { plain_->release(); }
  IMailBoxManagement* plain_;
  // The window size, given to needs_split to decide whether to page and to run_split to do it.
  unsigned long chunk_;
};

}  // namespace NVxmi::detail
