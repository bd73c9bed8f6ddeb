// The records of the user-information interface, their set-checks (whether
// a record holds anything to send) and their wire form both ways.
#pragma once

#include "NVxmiUserInformation.h"
#include "frame_types.h"
#include "logged_serializer.h"

#include <fd/xml/dom.h>

#include <optional>
#include <string>

namespace NVxmi::detail {

// A sub-record or list a record owns: setting another releases the one held
// (setting the one held does nothing); the holder's end releases it.
template <class T>
class COwned {
 public:
  COwned() = default;
  ~COwned() {
    if (p_) p_->release();
  }
  COwned(const COwned&) = delete;
  COwned& operator=(const COwned&) = delete;
  T* get() const { return p_; }
  void set(T* p) {
    if (p == p_) return;
    if (p_) p_->release();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

// The getter of an optional member: its value, and whether it is set in
// *PRESENT when PRESENT is given.
template <class T>
T optional_value(const COptional<T>& member, bool* present) {
  if (present) *present = member.present();
  return member.value();
}

class CCounterItem final : public ICounterItem {
 public:
  long get_color_mode(bool* present) const override { return optional_value(mode_, present); }
  long get_count(bool* present) const override { return optional_value(count_, present); }
  void set_color_mode(long mode) override { mode_.set(mode); }
  void set_count(long count) override { count_.set(count); }
  void release() override { delete this; }

 private:
  ~CCounterItem() override = default;
  COptionalLong mode_;
  COptionalLong count_;
};

class CSheetsItem final : public ISheetsItem {
 public:
  long get_count_type(bool* present) const override { return optional_value(type_, present); }
  long get_count(bool* present) const override { return optional_value(count_, present); }
  void set_count_type(long type) override { type_.set(type); }
  void set_count(long count) override { count_.set(count); }
  void release() override { delete this; }

 private:
  ~CSheetsItem() override = default;
  COptionalLong type_;
  COptionalLong count_;
};

class CCountsItem final : public ICountsItem {
 public:
  long get_finishing_type(bool* present) const override { return optional_value(type_, present); }
  long get_count(bool* present) const override { return optional_value(count_, present); }
  void set_finishing_type(long type) override { type_.set(type); }
  void set_count(long count) override { count_.set(count); }
  void release() override { delete this; }

 private:
  ~CCountsItem() override = default;
  COptionalLong type_;
  COptionalLong count_;
};

class CAuthorizedRight final : public IAuthorizedRight {
 public:
  // A new right with an empty limits list; null when out of memory.
  static CAuthorizedRight* make();

  long get_service(bool* present) const override { return optional_value(service_, present); }
  long get_color_mode_restriction(bool* present) const override { return optional_value(restriction_, present); }
  IPmcPtrList<ICounterItem>* get_limits() const override { return limits_.get(); }
  void set_service(long service) override { service_.set(service); }
  void set_color_mode_restriction(long restriction) override { restriction_.set(restriction); }
  void set_limits(IPmcPtrList<ICounterItem>* limits) override {
    if (limits) limits_.set(limits);
  }
  void release() override { delete this; }

 private:
  CAuthorizedRight() = default;
  ~CAuthorizedRight() override = default;
  COptionalLong service_;
  COptionalLong restriction_;
  COwned<IPmcPtrList<ICounterItem>> limits_;
};

class CAuthority final : public IAuthority {
 public:
  bool get_color(bool* present) const override { return optional_value(color_, present); }
  bool get_monochrome(bool* present) const override { return optional_value(monochrome_, present); }
  bool get_limited_color(bool* present) const override { return optional_value(limited_, present); }
  void set_color(bool on) override { color_.set(on); }
  void set_monochrome(bool on) override { monochrome_.set(on); }
  void set_limited_color(bool on) override { limited_.set(on); }
  void release() override { delete this; }

 private:
  ~CAuthority() override = default;
  COptional<bool> color_;
  COptional<bool> monochrome_;
  COptional<bool> limited_;
};

class CAuthorizedRightExternal final : public IAuthorizedRightExternal {
 public:
  long get_service(bool* present) const override { return optional_value(service_, present); }
  IAuthority* get_authority() const override { return authority_.get(); }
  void set_service(long service) override { service_.set(service); }
  void set_authority(IAuthority* authority) override { authority_.set(authority); }
  void release() override { delete this; }

 private:
  ~CAuthorizedRightExternal() override = default;
  COptionalLong service_;
  COwned<IAuthority> authority_;
};

class CPrintRecord final : public IPrintRecord {
 public:
  // A new record with empty sheets and impressions lists; null when out of
  // memory.
  static CPrintRecord* make();

  IPmcPtrList<ISheetsItem>* get_sheets() const override { return sheets_.get(); }
  IPmcPtrList<ICounterItem>* get_impressions() const override { return impressions_.get(); }
  void set_sheets(IPmcPtrList<ISheetsItem>* sheets) override { sheets_.set(sheets); }
  void set_impressions(IPmcPtrList<ICounterItem>* list) override { impressions_.set(list); }
  void release() override { delete this; }

 private:
  CPrintRecord() = default;
  ~CPrintRecord() override = default;
  COwned<IPmcPtrList<ISheetsItem>> sheets_;
  COwned<IPmcPtrList<ICounterItem>> impressions_;
};

class CImpressions final : public IImpressions {
 public:
  long get_color_mode(bool* present) const override { return optional_value(mode_, present); }
  long get_post_processing(bool* present) const override { return optional_value(processing_, present); }
  long get_count(bool* present) const override { return optional_value(count_, present); }
  void set_count(long count) override { count_.set(count); }
  void set_color_mode(long mode) override { mode_.set(mode); }
  void set_post_processing(long processing) override { processing_.set(processing); }
  void release() override { delete this; }

 private:
  ~CImpressions() override = default;
  COptionalLong mode_;
  COptionalLong processing_;
  COptionalLong count_;
};

class CScanRecord final : public IScanRecord {
 public:
  // A new record with an empty impressions list; null when out of memory.
  static CScanRecord* make();

  IPmcPtrList<IImpressions>* get_impressions() const override { return impressions_.get(); }
  void set_impressions(IPmcPtrList<IImpressions>* list) override { impressions_.set(list); }
  void release() override { delete this; }

 private:
  CScanRecord() = default;
  ~CScanRecord() override = default;
  COwned<IPmcPtrList<IImpressions>> impressions_;
};

// The four numbers of a send record, shared with the receive record.
template <class Interface>
class CSendNumbers : public Interface {
 public:
  long get_type(bool* present) const override { return optional_value(type_, present); }
  long get_count(bool* present) const override { return optional_value(count_, present); }
  long get_impressions(bool* present) const override { return optional_value(impressions_, present); }
  long get_call_rate(bool* present) const override { return optional_value(rate_, present); }
  void set_type(long type) override { type_.set(type); }
  void set_count(long count) override { count_.set(count); }
  void set_impressions(long impressions) override { impressions_.set(impressions); }
  void set_call_rate(long rate) override { rate_.set(rate); }

 protected:
  ~CSendNumbers() override = default;

 private:
  COptionalLong type_;
  COptionalLong count_;
  COptionalLong impressions_;
  COptionalLong rate_;
};

class CSendRecord final : public CSendNumbers<ISendRecord> {
 public:
  void release() override { delete this; }

 private:
  ~CSendRecord() override = default;
};

class CReceiveRecord final : public CSendNumbers<IReceiveRecord> {
 public:
  void release() override { delete this; }
  IPrintRecord* get_print_record() const override { return print_.get(); }
  void set_print_record(IPrintRecord* record) override { print_.set(record); }

 private:
  ~CReceiveRecord() override = default;
  COwned<IPrintRecord> print_;
};

class CFaxRecord final : public IFaxRecord {
 public:
  // A new record with empty send and receive lists; null when out of memory.
  static CFaxRecord* make();

  IPmcPtrList<ISendRecord>* get_send_records() const override { return send_.get(); }
  IPmcPtrList<IReceiveRecord>* get_receive_records() const override { return receive_.get(); }
  long get_call_rate(bool* present) const override { return optional_value(rate_, present); }
  void set_send_records(IPmcPtrList<ISendRecord>* list) override { send_.set(list); }
  void set_receive_records(IPmcPtrList<IReceiveRecord>* list) override { receive_.set(list); }
  void set_call_rate(long rate) override { rate_.set(rate); }
  void release() override { delete this; }

 private:
  CFaxRecord() = default;
  ~CFaxRecord() override = default;
  COwned<IPmcPtrList<ISendRecord>> send_;
  COwned<IPmcPtrList<IReceiveRecord>> receive_;
  COptionalLong rate_;
};

class CAccountRecord final : public IAccountRecord {
 public:
  IPrintRecord* get_copy_record() const override { return copy_.get(); }
  IPrintRecord* get_print_record() const override { return print_.get(); }
  IScanRecord* get_scan_record() const override { return scan_.get(); }
  IFaxRecord* get_fax_record() const override { return fax_.get(); }
  IPmcPtrList<ICountsItem>* get_finishing_counts() const override { return counts_.get(); }
  void set_copy_record(IPrintRecord* record) override { copy_.set(record); }
  void set_print_record(IPrintRecord* record) override { print_.set(record); }
  void set_scan_record(IScanRecord* record) override { scan_.set(record); }
  void set_fax_record(IFaxRecord* record) override { fax_.set(record); }
  void set_finishing_counts(IPmcPtrList<ICountsItem>* list) override { counts_.set(list); }
  void release() override { delete this; }

 private:
  ~CAccountRecord() override = default;
  COwned<IPrintRecord> copy_;
  COwned<IPrintRecord> print_;
  COwned<IScanRecord> scan_;
  COwned<IFaxRecord> fax_;
  COwned<IPmcPtrList<ICountsItem>> counts_;
};

class CClientIdentifier final : public IClientIdentifier {
 public:
  void set_version(const char* text) override { version_.assign(text); }
  void set_product_code(const char* text) override { product_.assign(text); }
  void set_serial_number(const char* text) override { serial_.assign(text); }
  void set_address(const char* text) override { address_.assign(text); }
  const char* get_version() const override { return version_.narrow(); }
  const char* get_product_code() const override { return product_.narrow(); }
  const char* get_serial_number() const override { return serial_.narrow(); }
  const char* get_address() const override { return address_.narrow(); }
  void release() override { delete this; }

 private:
  ~CClientIdentifier() override = default;
  CDualString version_;
  CDualString product_;
  CDualString serial_;
  CDualString address_;
};

class CStringItem final : public IStringItem {
 public:
  const char* get_text() const override { return text_.narrow(); }
  const wchar_t* get_text_wide() const override { return text_.wide(); }
  void release() override { delete this; }
  // Only the reader of answers sets the text.
  void set_text(const char* text) { text_.assign(text); }

 private:
  ~CStringItem() override = default;
  CDualString text_;
};

class CUserInformation final : public IUserInformation {
 public:
  long get_key_kind(bool* present) const override { return optional_value(kind_, present); }
  const char* get_key() const override { return key_.narrow(); }
  IPmcPtrList<IAuthorizedRight>* get_internal_rights() const override { return internal_.get(); }
  IPmcPtrList<IAuthorizedRightExternal>* get_external_rights() const override { return external_.get(); }
  IAccountRecord* get_account_record() const override { return account_.get(); }
  const char* get_pool_service_user_name() const override { return pool_user_.narrow(); }
  const char* get_mail_address() const override { return mail_.narrow(); }
  IStringItem* get_authorized_right() const override { return right_.get(); }
  void set_key_kind(long kind) override { kind_.set(kind); }
  void set_key(const char* key) override { key_.assign(key); }
  void set_internal_rights(IPmcPtrList<IAuthorizedRight>* list) override { internal_.set(list); }
  void set_external_rights(IPmcPtrList<IAuthorizedRightExternal>* list) override { external_.set(list); }
  void set_account_record(IAccountRecord* record) override { account_.set(record); }
  void set_pool_service_user_name(const char* name) override { pool_user_.assign(name); }
  void set_mail_address(const char* address) override { mail_.assign(address); }
  void release() override { delete this; }
  const char* get_encrypted_pool_service_password() const override { return passwords_.second(); }
  const char* get_pool_service_password() const override { return passwords_.first(); }
  void set_pool_service_password(const char* password) override { passwords_.set_first(password); }
  void set_encrypted_pool_service_password(const char* base64) override { passwords_.set_second(base64); }
  void set_authorized_right(IStringItem* item) override { right_.set(item); }

 private:
  ~CUserInformation() override = default;
  COptionalLong kind_;
  CDualString key_;
  COwned<IPmcPtrList<IAuthorizedRight>> internal_;
  COwned<IPmcPtrList<IAuthorizedRightExternal>> external_;
  COwned<IAccountRecord> account_;
  CDualString pool_user_;
  CDualString mail_;
  COwned<IStringItem> right_;
  COptionalStringPair passwords_;
};

// Set-checks: whether a record holds anything a request would carry.
bool has_value(const ICounterItem& item);
bool has_value(const ISheetsItem& item);
bool has_value(const ICountsItem& item);
bool has_value(const IAuthorizedRight& right);
bool has_value(const IAuthority& authority);
bool has_value(const IAuthorizedRightExternal& right);
bool has_value(const IPrintRecord& record);
bool has_value(const IImpressions& impressions);
bool has_value(const IScanRecord& record);
bool has_value(const ISendRecord& record);
// Any of its four numbers is set, or its print record holds data (as for a
// send record: a received fax with counts but no print part still counts).
bool has_value(const IReceiveRecord& record);
bool has_value(const IFaxRecord& record);
bool has_value(const IAccountRecord& record);
// The authorized-right item does not count.
bool has_value(const IUserInformation& user);

// Names of the wire's value sets; null for a number outside the set.
const char* service_name(long value);
const char* color_mode_restriction_name(long value);
const char* color_mode_name(long value);
const char* count_type_name(long value);
const char* post_processing_name(long value);
const char* finishing_type_name(long value);
const char* send_type_name(long value);
const char* receive_type_name(long value);
// The numbers of names; nothing for a null name or one outside the set.
std::optional<long> service_value(const char* name);
std::optional<long> color_mode_restriction_value(const char* name);
std::optional<long> color_mode_value(const char* name);
std::optional<long> count_type_value(const char* name);
std::optional<long> post_processing_value(const char* name);
std::optional<long> finishing_type_value(const char* name);
std::optional<long> send_type_value(const char* name);
std::optional<long> receive_type_value(const char* name);

// A number read from an element's text as C's atol reads it (leading blanks,
// optional sign, digits; anything else 0), held to 32 bits.
long read_number(const std::string& text);

// Writes USER as a "UserInformation" element in NS with PREFIX, when it
// holds data.  An encrypted pool-service password (sent only when no plain
// one is held) needs ENCRYPTION (-7), a non-empty text (-2), text that
// decodes (the decoder's code) to exactly one EncryptedData element (-2);
// it is written as XML.  0 otherwise; -3 when a list cannot be walked.
long write_user_information(CLoggedSerializer& out, const std::string& ns, const char* prefix,
                            const IUserInformation& user, bool encryption);

// A "UserInformation" element of an answer (children matched by local name)
// as a new record in *OUT: 0, or -3 when memory runs out (nothing handed
// out).  A name outside its value set leaves its member unset.
long read_user_information(const fd::xml::Node& element, IUserInformation** out);

}  // namespace NVxmi::detail
