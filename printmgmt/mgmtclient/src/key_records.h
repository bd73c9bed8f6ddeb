// The records of the key interfaces, the texts of their value sets both
// ways, and the record and list creators.
#pragma once

#include "NVxmiKey.h"
#include "frame_types.h"

#include <cstddef>
#include <span>
#include <string>

namespace NVxmi::detail {

// One value of a value set and its text on the wire.
struct CKeyText {
  // Holds either a plain code or a single bit, depending on the table; key_text and key_value
  // treat both alike.
  long value;
  // Points to a string literal in the tables, so it lives as long as the program and is not owned
  // by the entry.
  const char* text;
};

// The value sets.  Bit sets list their bits in the order they are written.
extern const std::span<const CKeyText> kKeyTypeTexts;
extern const std::span<const CKeyText> kKeyUsageTexts;
extern const std::span<const CKeyText> kKeyStatusTexts;
extern const std::span<const CKeyText> kKeyFormatTexts;
extern const std::span<const CKeyText> kKeyPasswordTypeTexts;
extern const std::span<const CKeyText> kKeyRespondTexts;

// The text of VALUE in TABLE (the first entry with it); null when VALUE has
// none.
const char* key_text(std::span<const CKeyText> table, long value);
// The value of TEXT in TABLE (exact, case-sensitive, first match): true
// with *VALUE written, or false for null or a text not in TABLE.
bool key_value(std::span<const CKeyText> table, const char* text, long* value);

// Key material: counted bytes.
class CKeyBytes {
 public:
  // 0, or -3 out of memory (the old bytes kept).
  long assign(const unsigned char* data, unsigned long length) noexcept;
  // -2 for a null out-argument; null and 0 while empty.
  long get(const unsigned char** data, unsigned long* length) const;
  // Also true after assign() with a null pointer or a zero length; bytes never set and bytes
  // cleared look the same.
  bool empty() const { return bytes_.empty(); }
  // Refers to the live storage, not a copy: a later assign() changes what the caller sees, and the
  // reference ends with the object.
  const std::string& bytes() const { return bytes_; }

 private:
  // Serves as a byte container, so its size is the true length. Zero bytes may occur anywhere, and
  // reading it as a terminated string could stop early.
  std::string bytes_;
};

// Holds what the caller sets without checking it or comparing fields: key data and a key file may
// both be present, and a format type may stand without either.
class CAddKeyRequest final : public IAddKeyRequest {
 public:
  long set_key_data(const unsigned char* data, unsigned long length) override { return data_.assign(data, length); }
  // Stores the path and does not open the file, so a wrong path goes unnoticed here.
  void set_key_file(const char* path) override { file_.assign(path); }
  void set_format_type(long format) override { format_.set(format); }
  void set_password_type(long type) override { password_type_.set(type); }
  void set_password(const char* password) override { password_.assign(password); }
  // Writes the same field as set_password. There is one password per request, read back by both
  // the narrow and the wide getter.
  void set_password_wide(const wchar_t* password) override { password_.assign_wide(password); }
  // The pointer handed out leads into the record's own bytes. It must not be freed, and it is good
  // until the next set_key_data or release().
  long get_key_data(const unsigned char** data, unsigned long* length) const override {
    return data_.get(data, length);
  }
  const char* get_key_file() const override { return file_.narrow(); }
  // The returned number means nothing by itself when *present is false. A caller that passes null
  // for present cannot tell an unset format from a set one.
  long get_format_type(bool* present) const override { return optional(format_, present); }
  long get_password_type(bool* present) const override { return optional(password_type_, present); }
  const char* get_password() const override { return password_.narrow(); }
  const wchar_t* get_password_wide() const override { return password_.wide(); }
  // Destroys the request at once, along with every string and byte pointer obtained from its
  // getters. The private destructor leaves this as the way for users of the class to end it.
  void release() override { delete this; }

 private:
  ~CAddKeyRequest() override = default;
  static long optional(const COptionalLong& v, bool* present) {
    if (present) *present = v.present();
    return v.value();
  }
  CKeyBytes data_;
  CDualString file_;
  COptionalLong format_;
  COptionalLong password_type_;
  CDualString password_;
};

// Whether REQUEST (any implementation) holds anything to send: key data, a
// password, a key file, a format type or a password type.
bool has_value(const IAddKeyRequest& request);

// One result record with three texts. Each narrow setter and its wide partner write the same
// field, so the later call replaces what the earlier one stored.
class CAddedKey final : public IAddedKey {
 public:
  const char* get_identifier() const override { return identifier_.narrow(); }
  const wchar_t* get_identifier_wide() const override { return identifier_.wide(); }
  const char* get_subject() const override { return subject_.narrow(); }
  const wchar_t* get_subject_wide() const override { return subject_.wide(); }
  const char* get_issuer() const override { return issuer_.narrow(); }
  const wchar_t* get_issuer_wide() const override { return issuer_.wide(); }
  void release() override { delete this; }
  void set_identifier(const char* t) override { identifier_.assign(t); }
  void set_subject(const char* t) override { subject_.assign(t); }
  void set_issuer(const char* t) override { issuer_.assign(t); }
  void set_identifier_wide(const wchar_t* t) override { identifier_.assign_wide(t); }
  void set_subject_wide(const wchar_t* t) override { subject_.assign_wide(t); }
  void set_issuer_wide(const wchar_t* t) override { issuer_.assign_wide(t); }

 private:
  ~CAddedKey() override = default;
  CDualString identifier_;
  CDualString subject_;
  CDualString issuer_;
};

// Keeps both times as the text it was given. Nothing here parses them or checks that the start
// comes before the end.
class CValidity final : public IValidity {
 public:
  const char* get_not_before() const override { return text(not_before_); }
  const char* get_not_after() const override { return text(not_after_); }
  void set_not_before(const char* t) override { assign(not_before_, t); }
  void set_not_after(const char* t) override { assign(not_after_, t); }
  void release() override { delete this; }

 private:
  ~CValidity() override = default;
  // Turns an absent time into a null pointer, so callers must test for null before using the text
  // as a string.
  static const char* text(const COptionalString& v) { return v.present() ? v.value().c_str() : nullptr; }
  static void assign(COptionalString& v, const char* t) {
    // Null removes the time instead of being ignored. CKeyInfo::set_validity relies on this:
    // copying a validity without an end time also drops the end time held before.
    if (t) v.set(t); else v.reset();
  }
  COptionalString not_before_;
  COptionalString not_after_;
};

// Scalars are optional values, so an unset field can be told from one set to 0 or false. The
// validity is a separate object owned by the record for its whole life; the setter changes its
// content, not the pointer.
class CKeyInfo final : public IKeyInfo {
 public:
  // The record with its validity; null when out of memory.
  static CKeyInfo* create();

  const char* get_identifier() const override { return identifier_.narrow(); }
  const wchar_t* get_identifier_wide() const override { return identifier_.wide(); }
  const char* get_issuer() const override { return issuer_.narrow(); }
  const wchar_t* get_issuer_wide() const override { return issuer_.wide(); }
  const char* get_issuer_identifier() const override { return issuer_identifier_.narrow(); }
  const wchar_t* get_issuer_identifier_wide() const override { return issuer_identifier_.wide(); }
  const char* get_subject() const override { return subject_.narrow(); }
  const wchar_t* get_subject_wide() const override { return subject_.wide(); }
  const char* get_serial_number() const override { return serial_number_.narrow(); }
  const wchar_t* get_serial_number_wide() const override { return serial_number_.wide(); }
  // Lends the record's own validity, so edits through the pointer change this record. The caller
  // must not release it, since the destructor does so and a second release would delete it twice.
  IValidity* get_validity() const override { return validity_; }
  // Status 0 is the text "valid", so *present has to be checked before a 0 is taken as a good
  // status.
  long get_status(bool* present) const override { return optional(status_, present); }
  unsigned short get_key_length(bool* present) const override { return optional(key_length_, present); }
  unsigned long get_key_usage(bool* present) const override { return optional(key_usage_, present); }
  unsigned long get_assigned_key_usage(bool* present) const override { return optional(assigned_, present); }
  // Three outcomes are possible: absent, false and true. The return value alone does not separate
  // the first from the others.
  bool get_imported(bool* present) const override { return optional(imported_, present); }
  long get_key_data(const unsigned char** data, unsigned long* length) const override {
    return data_.get(data, length);
  }
  long get_format_type(bool* present) const override { return optional(format_, present); }
  void release() override { delete this; }
  void set_identifier(const char* t) override { identifier_.assign(t); }
  void set_issuer(const char* t) override { issuer_.assign(t); }
  void set_issuer_identifier(const char* t) override { issuer_identifier_.assign(t); }
  void set_subject(const char* t) override { subject_.assign(t); }
  void set_serial_number(const char* t) override { serial_number_.assign(t); }
  // Copies the times and does not take over the argument, which the caller still has to release.
  void set_validity(const IValidity* validity) override;
  void set_status(long status) override { status_.set(status); }
  void set_key_length(unsigned short length) override { key_length_.set(length); }
  void set_key_usage(unsigned long usage) override { key_usage_.set(usage); }
  // Kept apart from the key usage above: setting one mask does not change the other, and no check
  // is made that the assigned bits are among the usage bits.
  void set_assigned_key_usage(unsigned long usage) override { assigned_.set(usage); }
  void set_imported(bool imported) override { imported_.set(imported); }
  // Makes its own copy, so the caller's buffer may go once this returns. On -3 the earlier key
  // data is still in place.
  long set_key_data(const unsigned char* data, unsigned long length) override { return data_.assign(data, length); }
  void set_format_type(long format) override { format_.set(format); }
  void set_identifier_wide(const wchar_t* t) override { identifier_.assign_wide(t); }
  void set_issuer_wide(const wchar_t* t) override { issuer_.assign_wide(t); }
  void set_issuer_identifier_wide(const wchar_t* t) override { issuer_identifier_.assign_wide(t); }
  void set_subject_wide(const wchar_t* t) override { subject_.assign_wide(t); }
  void set_serial_number_wide(const wchar_t* t) override { serial_number_.assign_wide(t); }

 private:
  // Private, so that outside code has to use create(), which adds the validity the getters and
  // set_validity work on.
  CKeyInfo() = default;
  ~CKeyInfo() override {
    // The check matters for a record whose validity could not be allocated: create() releases it
    // while the pointer is still null.
    if (validity_) validity_->release();
  }
  // A template because the fields differ in type; each getter returns its own type, such as
  // unsigned short for the key length, without a conversion.
  template <class T>
  static T optional(const COptional<T>& v, bool* present) {
    // Callers that do not care about presence may pass null.
    if (present) *present = v.present();
    return v.value();
  }
  CDualString identifier_;
  CDualString issuer_;
  CDualString issuer_identifier_;
  CDualString subject_;
  CDualString serial_number_;
  // Owned by this record and released in its destructor. It is null just between construction and
  // the second allocation in create(), so a record that create() returned has one.
  IValidity* validity_ = nullptr;
  COptional<long> status_;
  COptional<unsigned long> key_usage_;
  COptional<unsigned long> assigned_;
  CKeyBytes data_;
  COptional<bool> imported_;
  COptional<unsigned short> key_length_;
  COptional<long> format_;
};

// Pairs one key identifier with a usage mask. assign_key takes a list of these and reports the
// assigned ones in the same type.
class CKeyAssign final : public IKeyAssign {
 public:
  void set_identifier(const char* t) override { identifier_.assign(t); }
  void set_identifier_wide(const wchar_t* t) override { identifier_.assign_wide(t); }
  void set_key_usage(unsigned long usage) override { usage_.set(usage); }
  const char* get_identifier() const override { return identifier_.narrow(); }
  const wchar_t* get_identifier_wide() const override { return identifier_.wide(); }
  // A mask explicitly set to 0 is reported as present, which keeps it distinct from a mask that
  // was never set.
  unsigned long get_key_usage(bool* present) const override {
    if (present) *present = usage_.present();
    return usage_.value();
  }
  void release() override { delete this; }

 private:
  ~CKeyAssign() override = default;
  CDualString identifier_;
  COptional<unsigned long> usage_;
};

// The creators: a new empty record or list; null when out of memory.
// create_add_key_request writes *RESULT (may be null) only on failure (-3);
// the others write 0 or -3.
IAddKeyRequest* create_add_key_request(long* result);
// The caller owns what a creator returns and ends it with release(), not delete, as the record
// destructors are private.
IAddedKey* create_added_key(long* result);
IValidity* create_validity(long* result);
// The new record already holds an empty validity, so its get_validity() is not null even before
// set_validity is called; both times in it are null.
IKeyInfo* create_key_info(long* result);
IKeyAssign* create_key_assign(long* result);
IPmcPtrList<IAddKeyRequest>* create_add_key_request_list(long* result);
IPmcPtrList<IAddedKey>* create_added_key_list(long* result);
IPmcPtrList<IKeyInfo>* create_key_info_list(long* result);
IPmcPtrList<IKeyAssign>* create_key_assign_list(long* result);

}  // namespace NVxmi::detail
