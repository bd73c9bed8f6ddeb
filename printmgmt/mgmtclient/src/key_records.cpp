/*
 * Translates the coded values of key records to and from their texts, stores key bytes, and
 * creates the records and lists. Each value set is a constant table published as a span, and one
 * pair of linear lookups serves them all. Records are allocated without throwing, so lack of
 * memory shows up as a null pointer and a result of -3. A key information record takes two
 * allocations, because it owns a validity record, and is undone if the second fails.
 */
#include "key_records.h"

#include "operation_frame.h"
#include "ptr_list.h"

#include <cstring>
#include <new>

namespace NVxmi::detail {
namespace {

constexpr CKeyText kType[] = {{0, "ServerCertificate"}, {1, "RootCertificate"},
                              {2, "IntermediateCertificate"}, {3, "OtherCertificate"}};
// These are bits, unlike the consecutive codes of kType. A mask such as 0x5 means ssl-server and
// s/mime together and has no entry of its own, so it must be looked up bit by bit.
constexpr CKeyText kUsage[] = {{0x1, "ssl-server"}, {0x2, "ssl-client"}, {0x4, "s/mime"}, {0x8, "scanfile"}};
constexpr CKeyText kStatus[] = {{0, "valid"}, {1, "expired"}, {2, "invalid"}, {3, "unconfirmedByNoCRL"},
                                {4, "unconfirmedByExpiredCRL"}};
constexpr CKeyText kFormat[] = {{0, "PKCS12"}, {1, "PKCS7"}, {2, "X.509"}};
// The values are 1, 2 and 4, so neither 0 nor 3 has a text.
constexpr CKeyText kPasswordType[] = {{1, "UserSpecified"}, {2, "Administrator"}, {4, "Private"}};
// Eleven separate bits, 0x7ff when all are set. A mask of 0x21 stands for Identifier and Validity.
constexpr CKeyText kRespond[] = {{0x1, "Identifier"},  {0x2, "Issuer"},         {0x4, "IssuerIdentifier"},
                                 {0x8, "Subject"},     {0x10, "SerialNumber"},  {0x20, "Validity"},
                                 {0x40, "Status"},     {0x80, "KeyLength"},     {0x100, "KeyUsage"},
                                 {0x200, "Key"},       {0x400, "AssignedKeyUsage"}};

}  // namespace

// Each span takes its length from its array, so an added entry is found without changing a count.
// A const at namespace scope has internal linkage by default; the extern declarations in the
// header make these visible elsewhere.
const std::span<const CKeyText> kKeyTypeTexts(kType);
const std::span<const CKeyText> kKeyUsageTexts(kUsage);
const std::span<const CKeyText> kKeyStatusTexts(kStatus);
const std::span<const CKeyText> kKeyFormatTexts(kFormat);
const std::span<const CKeyText> kKeyPasswordTypeTexts(kPasswordType);
const std::span<const CKeyText> kKeyRespondTexts(kRespond);

// Compares whole values, not bits: with kKeyUsageTexts, 0x4 gives "s/mime" but 0x6 gives null. The
// text is a literal, so the caller must not free it.
const char* key_text(std::span<const CKeyText> table, long value) {
  for (const CKeyText& entry : table)
    if (entry.value == value) return entry.text;
  return nullptr;
}

bool key_value(std::span<const CKeyText> table, const char* text, long* value) {
  // strcmp must not be given a null pointer.
  if (!text) return false;
  for (const CKeyText& entry : table) {
    if (std::strcmp(entry.text, text) == 0) {
      *value = entry.value;
      return true;
    }
  }
  // *value stays as it was. Since 0 is a real value in several tables, callers have to test the
  // return value instead.
  return false;
}

long CKeyBytes::assign(const unsigned char* data, unsigned long length) noexcept {
  try {
    // Null data counts as empty whatever the length says, so this is also the way to clear the
    // bytes.
    if (!data || length == 0) {
      bytes_.clear();
    } else {
      // The explicit length keeps zero bytes inside the data, which a terminated copy would cut
      // off.
      bytes_.assign(reinterpret_cast<const char*>(data), length);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return -3;
  }
}

long CKeyBytes::get(const unsigned char** data, unsigned long* length) const {
  // Both pointers are checked before either is written, so -2 leaves the caller's variables
  // untouched.
  if (!data || !length) return -2;
  *data = bytes_.empty() ? nullptr : reinterpret_cast<const unsigned char*>(bytes_.data());
  *length = static_cast<unsigned long>(bytes_.size());
  return 0;
}

bool has_value(const IAddKeyRequest& request) {
  const unsigned char* data = nullptr;
  // Starting from 0 makes a get_key_data that fails without writing count as no data.
  unsigned long length = 0;
  request.get_key_data(&data, &length);
  const char* password = request.get_password();
  const wchar_t* password_wide = request.get_password_wide();
  const char* file = request.get_key_file();
  bool format = false;
  bool password_type = false;
  // Presence is asked for, not the value: PKCS12 is format 0, and a test for non-zero would miss
  // it.
  request.get_format_type(&format);
  request.get_password_type(&password_type);
  return length > 0 || (password && *password) || (password_wide && *password_wide) || (file && *file) ||
         format || password_type;
}

// Copies the two times into the record's own validity, so the caller keeps the one passed in. A
// null argument changes nothing, while a time that is null in the source clears the old one here.
void CKeyInfo::set_validity(const IValidity* validity) {
  if (!validity || !validity_) return;
  validity_->set_not_before(validity->get_not_before());
  validity_->set_not_after(validity->get_not_after());
}

CKeyInfo* CKeyInfo::create() {
  auto* info = new (std::nothrow) CKeyInfo();
  if (!info) return nullptr;
  info->validity_ = new (std::nothrow) CValidity();
  if (!info->validity_) {
    // validity_ is still null at this point; the destructor allows for that, so the half-built
    // record can go through the ordinary release().
    info->release();
    return nullptr;
  }
  return info;
}

IAddKeyRequest* create_add_key_request(long* result) {
  IAddKeyRequest* request = new (std::nothrow) CAddKeyRequest();
  // Success leaves *result alone, so a caller must preset it or test the returned pointer.
  if (!request && result) *result = -3;
  return request;
}

IAddedKey* create_added_key(long* result) { return made<IAddedKey>(new (std::nothrow) CAddedKey(), result); }
IValidity* create_validity(long* result) { return made<IValidity>(new (std::nothrow) CValidity(), result); }
// Goes through CKeyInfo::create() because a bare record would have no validity.
IKeyInfo* create_key_info(long* result) { return made<IKeyInfo>(CKeyInfo::create(), result); }
IKeyAssign* create_key_assign(long* result) { return made<IKeyAssign>(new (std::nothrow) CKeyAssign(), result); }

IPmcPtrList<IAddKeyRequest>* create_add_key_request_list(long* result) {
  return made(create_release_list<IAddKeyRequest>(), result);
}
IPmcPtrList<IAddedKey>* create_added_key_list(long* result) { return made(create_release_list<IAddedKey>(), result); }
IPmcPtrList<IKeyInfo>* create_key_info_list(long* result) { return made(create_release_list<IKeyInfo>(), result); }
IPmcPtrList<IKeyAssign>* create_key_assign_list(long* result) {
  return made(create_release_list<IKeyAssign>(), result);
}

}  // namespace NVxmi::detail
