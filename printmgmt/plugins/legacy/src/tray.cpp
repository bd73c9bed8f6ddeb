// The legacy printer's input and output trays.
#include "CPmdLegacyTray.h"

#include "CPmdLegacyDevice.h"
#include "NPmdProperty.h"
#include "channel_steps.h"

#include <cstring>

using namespace pmdold;
namespace IN = NPmdInputTrayProperty;
namespace OUT = NPmdOutputTrayProperty;
using CP = IPmdObject::CPropertyCommon;

namespace {

// Describes input and output trays by reading device values and translating them into tray
// properties. Most properties come as a pair of methods: the first adds the needed entry to a
// shared request, the second reads the reply and adds a result together with its read code.
// Properties known from the tray's type or number add no entry. Entries are addressed by a value
// number and the tray's index text. A small helper object, held by both tray kinds, makes its own
// single-value requests for the tray information interface.
constexpr long kInNumber = 10057, kInName = 10058, kInStatus = 10059, kInPaper = 10060, kInFeed = 10061,
               kInPercent = 10062;
constexpr long kOutNumber = 10064, kOutName = 10065, kOutStatus = 10066;
constexpr long kSheets = 8;
// Negative amounts are markers, not sheet counts: -2 when the amount cannot be told, -3 when the
// tray is known only to hold or accept some.
constexpr long kUnknownAmount = -2, kSomeLeft = -3;

// Runs of device codes and the paper sizes they map to, one by one.
struct PaperRun {
  // Both ends of a run are inclusive, and sizes rise in step with the codes from first_size.
  long first_code;
  long last_code;
  long first_size;
};
constexpr PaperRun kPaperRuns[] = {
    {1, 2, 50},     {3, 12, 57},    {13, 17, 45},   {21, 31, 2},   {41, 51, 13},  {64, 67, 27},   {68, 68, 33},
    {81, 91, 34},   {10000, 10000, 0}, {10001, 10001, 55}, {10002, 10002, 68}, {10003, 10003, 70},
    {10004, 10004, 1}, {10005, 10005, 71},
};

// The status byte: the second byte of the status value.
long status_byte(const IPmaDataAccess* s, long mib, const char* index, unsigned char* out) {
  std::string bytes;
  long rc = get_value(s, mib, index, &bytes);
  // A value too short to hold the byte is an error, not a zero, since zero has a meaning of its
  // own. The output is left alone on failure, so callers start it at 0.
  if (rc == 0 && bytes.size() < 2) rc = NPmdResult::NOT_BOUND;
  if (rc == 0) *out = static_cast<unsigned char>(bytes[1]);
  return rc;
}

// The low part is one state, chosen by the first test that matches, and 8 and 16 are flags added
// on top. For 0x12 the state is 3 and both flags apply, giving 27; 0x01 gives 1 + 16 = 17; 0x40
// matches no known bit and gives 5.
long input_status(unsigned char b) {
  long status;
  if (b & 0x10) status = 3;
  else if (b & 0x2D) status = 1;
  else if (b == 0 || (b & 0x02)) status = 0;
  else status = 5;
  if (b & 0x02) status += 8;
  if (b & (0x10 | 0x2D)) status += 16;
  return status;
}

// Uses other bits than the input tray, so the two must not be swapped. For 0x06 the test of 0x04
// wins with 3, and 0x02 adds 16, giving 19; 0x10 gives 5 + 16 = 21; 0x04 alone gives 3.
long output_status(unsigned char b) {
  long status;
  if (b & 0x04) status = 3;
  else if (b & 0x03) status = 1;
  else if (b != 0) status = 5;
  else status = 0;
  if (b & 0x13) status += 16;
  return status;
}

long name_result(const IPmaDataAccess* s, long mib, const char* index, unsigned long id, GetResults* r) {
  std::string text;
  long rc = get_value(s, mib, index, &text);
  // The read code goes along with the text, so a failed read is handed to the result instead of
  // being dropped here.
  return add_text_result(r, id, rc, text);
}

// query_interface of a tray: the tray-information id gives that interface.
template <class Tray>
long tray_query(Tray* tray, const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  // This interface is answered here because it is the trays' own; other ids go to the base object.
  // The cast matters: a tray has several bases, and the caller needs the address of exactly this
  // one behind the void pointer.
  if (std::strcmp(iid, NPmdLegacyInterfaceId::TRAY_INFO) == 0) {
    *out = static_cast<IPmdLegacyTrayInfo*>(tray);
    return 0;
  }
  // The qualified name bypasses virtual dispatch, so the call cannot come back into the tray's own
  // query_interface and loop.
  return static_cast<CPmdObject*>(tray)->CPmdObject::query_interface(iid, out);
}

}  // namespace

namespace NPmdLegacyTrayValue {
long input_status(const std::string& value, long* out) {
  if (value.size() < 2) return NPmdResult::NOT_BOUND;
  // The leading :: selects the byte version above; inside this namespace the plain name would find
  // this function instead. A null output is allowed and leaves just the length check.
  if (out) *out = ::input_status(static_cast<unsigned char>(value[1]));
  return 0;
}
long output_status(const std::string& value, long* out) {
  if (value.size() < 2) return NPmdResult::NOT_BOUND;
  if (out) *out = ::output_status(static_cast<unsigned char>(value[1]));
  return 0;
}
}  // namespace NPmdLegacyTrayValue


// ------------------------------------------------------------ tray information

CPmdLegacyIOTrayInfo::CPmdLegacyIOTrayInfo(CPmdDevice* device, const char* index, std::int32_t index_mib,
                                           std::int32_t error_status_mib)
    : m_device(device), m_index(index ? index : ""), m_index_mib(index_mib), m_error_status_mib(error_status_mib) {}

// Sends a request with a single entry and passes back the reply, which the caller must release.
// The request itself is freed on return by its owner object.
long CPmdLegacyIOTrayInfo::get_mib_instance(long mib, const char* instance, IPmaDataAccess** reply) const {
  long rc = 0;
  Owned<IPmaDataAccess> access = pmdold::create_data_access(m_device, &rc);
  if (!access) return rc;
  if ((rc = add_get_entry(access.get(), mib, instance)) != 0) return rc;
  return m_device->get_mib_instance(access.get(), reply, NPmaAccess::REQUEST_GET);
}

long CPmdLegacyIOTrayInfo::get_tray_index(std::int32_t* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmaDataAccess* raw = nullptr;
  long rc = get_mib_instance(m_index_mib, m_index.c_str(), &raw);
  // The reply gets its owner before the code is checked, so it is released on every path out.
  Owned<IPmaDataAccess> reply(raw);
  long number = 0;
  if (rc == 0) rc = get_integer(reply.get(), m_index_mib, m_index.c_str(), &number);
  // The caller's number is written only on success.
  if (rc == 0) *out = static_cast<std::int32_t>(number);
  return rc;
}

// Hands out the raw status bytes, not a translated status. The caller owns the buffer and has to
// release it.
long CPmdLegacyIOTrayInfo::get_tray_error_status(IPmcStringBuffer<char>** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  IPmaDataAccess* raw = nullptr;
  long rc = get_mib_instance(m_error_status_mib, m_index.c_str(), &raw);
  Owned<IPmaDataAccess> reply(raw);
  std::string bytes;
  if (rc == 0) rc = get_value(reply.get(), m_error_status_mib, m_index.c_str(), &bytes);
  if (rc != 0) return rc;
  IPmcStringBuffer<char>* buffer = pmc_create_string_buffer<char>();
  if (buffer == nullptr) return NPmdResult::NO_MEMORY;
  // The length is passed explicitly, so zero bytes within the status are kept. If the copy fails,
  // the new buffer is released here, as the caller never sees it.
  if ((rc = buffer->assign(bytes.data(), static_cast<IPmcStringBuffer<char>::size_type>(bytes.size()))) != 0) {
    buffer->release();
    return rc;
  }
  *out = buffer;
  return 0;
}

// ------------------------------------------------------------ input tray

CPmdLegacyInputTray::CPmdLegacyInputTray(CPmdDevice* device, const char* index, IN::EType type)
    : CPmdInputTray(device), m_index(index ? index : ""), m_type(type),
      m_info(device, m_index.c_str(), kInNumber, kInStatus) {}
CPmdLegacyInputTray::~CPmdLegacyInputTray() = default;

long CPmdLegacyInputTray::query_interface(const char* iid, const void** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  void* p = nullptr;
  long rc = tray_query(const_cast<CPmdLegacyInputTray*>(this), iid, &p);
  *out = p;
  return rc;
}
long CPmdLegacyInputTray::query_interface(const char* iid, void** out) { return tray_query(this, iid, out); }
long CPmdLegacyInputTray::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdInputTray::create_interface(iid, out);
}
void CPmdLegacyInputTray::destroy() { CPmdInputTray::destroy(); }
long CPmdLegacyInputTray::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}
long CPmdLegacyInputTray::get_tray_index(std::int32_t* out) const { return m_info.get_tray_index(out); }
long CPmdLegacyInputTray::get_tray_error_status(IPmcStringBuffer<char>** out) const {
  return m_info.get_tray_error_status(out);
}

// Adds the code's offset within its run to the run's first size: code 7 lies in 3 to 12, so the
// size is 57 + (7 - 3) = 61. Codes outside the table give the unknown size, and so does the 0 that
// a failed read leaves behind.
IN::EPaperSize CPmdLegacyInputTray::map_paper_size(long code) const {
  for (const PaperRun& run : kPaperRuns)
    if (code >= run.first_code && code <= run.last_code)
      return static_cast<IN::EPaperSize>(run.first_size + (code - run.first_code));
  return IN::PAPER_SIZE_UNKNOWN;
}

// The capacity follows from the tray type alone; the device is not asked.
long CPmdLegacyInputTray::max_capacity() const {
  switch (static_cast<long>(m_type)) {
    case 1: return 500;
    case 2: return 50;
    case 3: return 1000;
    default: return NPmdResult::BAD_ARGUMENT;
  }
}

// The two macros spell out the signatures of a property's request and result methods. A result
// method may only read entries that its request method has added.
#define PMD_TRAY_GET(cls, name) \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const
#define PMD_TRAY_RESULT(cls, name)                                                                             \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,         \
                                               GetResults* r) const

// Name and description read the same device value, so both use the "once" form and the request
// need not carry it twice.
PMD_TRAY_GET(CPmdLegacyInputTray, name) { return add_get_entry_once(s, kInName, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, name) { return name_result(s, kInName, m_index.c_str(), IN::NAME, r); }
PMD_TRAY_GET(CPmdLegacyInputTray, description) { return add_get_entry_once(s, kInName, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, description) {
  return name_result(s, kInName, m_index.c_str(), IN::DESCRIPTION, r);
}
// The type was given at construction, so nothing is requested; the comma expression merely marks
// the parameter as used and returns 0.
PMD_TRAY_GET(CPmdLegacyInputTray, type) { return (void)s, 0; }
PMD_TRAY_RESULT(CPmdLegacyInputTray, type) { return (void)s, add_number_result(r, IN::TYPE, CP::TYPE_ENUM, 0, m_type); }
PMD_TRAY_GET(CPmdLegacyInputTray, paperSize) { return add_get_entry(s, kInPaper, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, paperSize) {
  long code = 0;
  long rc = get_integer(s, kInPaper, m_index.c_str(), &code);
  // The size is mapped even after a failed read; the read code passed beside it tells whether the
  // value counts.
  return add_number_result(r, IN::PAPER_SIZE, CP::TYPE_ENUM, rc, map_paper_size(code));
}
PMD_TRAY_GET(CPmdLegacyInputTray, feedDirection) { return add_get_entry(s, kInFeed, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, feedDirection) {
  long code = 0;
  long rc = get_integer(s, kInFeed, m_index.c_str(), &code);
  // The device's codes 2 and 3 become 2 and 1; any other code becomes 0.
  return add_number_result(r, IN::FEED_DIRECTION, CP::TYPE_ENUM, rc, code == 2 ? 2 : code == 3 ? 1 : 0);
}
PMD_TRAY_GET(CPmdLegacyInputTray, maxCapacity) { return (void)s, 0; }
PMD_TRAY_RESULT(CPmdLegacyInputTray, maxCapacity) {
  (void)s;
  return add_number_result(r, IN::MAX_CAPACITY, CP::TYPE_UNSIGNED, 0, max_capacity());
}
PMD_TRAY_GET(CPmdLegacyInputTray, remainingCapacity) { return add_get_entry(s, kInPercent, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, remainingCapacity) {
  long percent = 0;
  long rc = get_integer(s, kInPercent, m_index.c_str(), &percent);
  const long max = max_capacity();
  // The device gives a percentage, which is turned into sheets: 35 percent of 500 is 175.
  // Whole-number division rounds down, so 35 percent of 50 is 17. A negative percentage or an
  // unknown capacity gives the unknown marker.
  const long value = percent < 0 || max < 0 ? kUnknownAmount : max * percent / 100;
  return add_number_result(r, IN::REMAINING_CAPACITY, CP::TYPE_UNSIGNED, rc, value);
}
PMD_TRAY_GET(CPmdLegacyInputTray, capacityUnit) { return (void)s, 0; }
PMD_TRAY_RESULT(CPmdLegacyInputTray, capacityUnit) {
  return (void)s, add_number_result(r, IN::CAPACITY_UNIT, CP::TYPE_ENUM, 0, kSheets);
}
PMD_TRAY_GET(CPmdLegacyInputTray, status) { return add_get_entry(s, kInStatus, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, status) {
  unsigned char b = 0;
  long rc = status_byte(s, kInStatus, m_index.c_str(), &b);
  return add_number_result(r, IN::STATUS, CP::TYPE_STATUS_BITS, rc, input_status(b));
}
// Serves the same property as remainingCapacity, but from the status byte instead of the
// percentage.
PMD_TRAY_GET(CPmdLegacyInputTray, legacy12_remainingCapacity) { return add_get_entry_once(s, kInStatus, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, legacy12_remainingCapacity) {
  unsigned char b = 0;
  long rc = status_byte(s, kInStatus, m_index.c_str(), &b);
  // The order counts: with 0x06 the bit 0x02 wins and some paper is reported. 0x04 without it
  // means 0 sheets, and other bits say nothing about the amount.
  const long value = b == 0 || (b & 0x02) ? kSomeLeft : (b & 0x04) ? 0 : kUnknownAmount;
  return add_number_result(r, IN::REMAINING_CAPACITY, CP::TYPE_UNSIGNED, rc, value);
}
// Both halves go to the shared "not supported" methods, so the property still gets an answer of
// its own.
PMD_TRAY_GET(CPmdLegacyInputTray, mediaType) { return add_mib_for_get_propertyNotSupported(s, nullptr); }
PMD_TRAY_RESULT(CPmdLegacyInputTray, mediaType) {
  return (void)s, add_property_result_for_get_propertyNotSupported(IN::MEDIA_TYPE, CP::TYPE_TEXT, r);
}

// ------------------------------------------------------------ output tray

CPmdLegacyOutputTray::CPmdLegacyOutputTray(CPmdDevice* device, const char* index, std::int32_t number,
                                           OUT::EType type)
    : CPmdOutputTray(device), m_index(index ? index : ""), m_number(number), m_type(type),
      m_info(device, m_index.c_str(), kOutNumber, kOutStatus) {}
CPmdLegacyOutputTray::~CPmdLegacyOutputTray() = default;

long CPmdLegacyOutputTray::query_interface(const char* iid, const void** out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  void* p = nullptr;
  long rc = tray_query(const_cast<CPmdLegacyOutputTray*>(this), iid, &p);
  *out = p;
  return rc;
}
long CPmdLegacyOutputTray::query_interface(const char* iid, void** out) { return tray_query(this, iid, out); }
long CPmdLegacyOutputTray::create_interface(const char* iid, void** out) const {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  return CPmdOutputTray::create_interface(iid, out);
}
void CPmdLegacyOutputTray::destroy() { CPmdOutputTray::destroy(); }
long CPmdLegacyOutputTray::create_supported_property_list(IPmcPtrList<CSupportedProperty>**) const {
  return NPmdResult::NOT_SUPPORTED;
}
// The number was fixed at construction, so unlike the input tray this one sends no request.
long CPmdLegacyOutputTray::get_tray_index(std::int32_t* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = m_number;
  return 0;
}
long CPmdLegacyOutputTray::get_tray_error_status(IPmcStringBuffer<char>** out) const {
  return m_info.get_tray_error_status(out);
}

long CPmdLegacyOutputTray::get_center_tray_capacity(std::int32_t* out) const {
  // The finisher query exists only on the legacy device class. Any other device makes the cast
  // null and is answered with BAD_ARGUMENT.
  const auto* device = dynamic_cast<const CPmdLegacyDevice*>(get_device());
  if (out == nullptr || device == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool finisher = false;
  long rc = device->has_finisher(&finisher);
  // With a finisher the center tray is taken to hold 200 sheets, without one 250.
  if (rc == 0) *out = finisher ? 200 : 250;
  return rc;
}

PMD_TRAY_GET(CPmdLegacyOutputTray, name) { return add_get_entry_once(s, kOutName, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, name) { return name_result(s, kOutName, m_index.c_str(), OUT::NAME, r); }
PMD_TRAY_GET(CPmdLegacyOutputTray, description) { return add_get_entry_once(s, kOutName, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, description) {
  return name_result(s, kOutName, m_index.c_str(), OUT::DESCRIPTION, r);
}
PMD_TRAY_GET(CPmdLegacyOutputTray, type) { return (void)s, 0; }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, type) {
  return (void)s, add_number_result(r, OUT::TYPE, CP::TYPE_ENUM, 0, m_type);
}
PMD_TRAY_GET(CPmdLegacyOutputTray, maxCapacity) { return (void)s, 0; }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, maxCapacity) {
  (void)s;
  long max = kUnknownAmount;
  // The type has to be tested before the plain number 1: a first tray of type 8 has a fixed
  // capacity, while any other first tray depends on the finisher.
  if (m_number == 1 && m_type == 8) max = 200;
  else if (m_number == 1) {
    std::int32_t center = 0;
    long rc = get_center_tray_capacity(&center);
    if (rc != 0) return rc;
    max = center;
  } else if (m_number == 2) max = 200;
  else if (m_number == 3) max = 660;
  else if (m_number == 4 || m_number == 5) max = 670;
  else if (m_number >= 101 && m_number <= 110) max = 100;
  return add_number_result(r, OUT::MAX_CAPACITY, CP::TYPE_UNSIGNED, 0, max);
}
PMD_TRAY_GET(CPmdLegacyOutputTray, remainingCapacity) { return add_get_entry_once(s, kOutStatus, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, remainingCapacity) {
  unsigned char b = 0;
  long rc = status_byte(s, kOutStatus, m_index.c_str(), &b);
  // Only a zero byte means there is room left. The bit 0x02 means none, the reverse of its effect
  // on an input tray, and other bits leave the amount unknown.
  const long value = b == 0 ? kSomeLeft : (b & 0x02) ? 0 : kUnknownAmount;
  return add_number_result(r, OUT::REMAINING_CAPACITY, CP::TYPE_UNSIGNED, rc, value);
}
PMD_TRAY_GET(CPmdLegacyOutputTray, capacityUnit) { return (void)s, 0; }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, capacityUnit) {
  return (void)s, add_number_result(r, OUT::CAPACITY_UNIT, CP::TYPE_ENUM, 0, kSheets);
}
PMD_TRAY_GET(CPmdLegacyOutputTray, pageOrientation) { return (void)s, 0; }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, pageOrientation) {
  (void)s;
  // Derived from the type alone: types 1 to 6 give 4, types 7 and 8 give 3, and others give 0.
  const long orientation = m_type >= 1 && m_type <= 6 ? 4 : (m_type == 7 || m_type == 8) ? 3 : 0;
  return add_number_result(r, OUT::PAGE_ORIENTATION, CP::TYPE_ENUM, 0, orientation);
}
// Status and remaining capacity are both worked out from this one value, so it is requested in the
// "once" form.
PMD_TRAY_GET(CPmdLegacyOutputTray, status) { return add_get_entry_once(s, kOutStatus, m_index.c_str()); }
PMD_TRAY_RESULT(CPmdLegacyOutputTray, status) {
  unsigned char b = 0;
  long rc = status_byte(s, kOutStatus, m_index.c_str(), &b);
  return add_number_result(r, OUT::STATUS, CP::TYPE_STATUS_BITS, rc, output_status(b));
}
