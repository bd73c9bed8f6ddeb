// The standard-MIB parts of a printer: trays, interpreter, supply, storage
// and the Ethernet interface.
#include "CPmdIETFPrinterParts.h"

#include "CPmdUtf8AnsiString.h"
#include "access.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

using namespace pmstd;
using CPC = IPmdObject::CPropertyCommon;
namespace IT = NPmdInputTrayProperty;
namespace OT = NPmdOutputTrayProperty;
namespace SU = NPmdSupplyProperty;
namespace IN = NPmdInterpreterProperty;
namespace ST = NPmdStorageProperty;
namespace M = NPmdIETFMib;

namespace {

// One row of the sheet table, in micrometers. paper_size_code puts the shorter edge first before
// it compares, so width has to hold the shorter edge of a row and height the longer one.
struct SheetSize {
  long width, height, code;
};
// One row of the table for continuous media. Such media have no fixed length, so the width across
// the feed direction is the whole key.
struct RollSize {
  long width, code;
};
#include "paper_sizes.inc"

// The tolerance counts on either side and includes its ends: a table width of 210000 accepts
// 208000 to 212000. Rows are tried in table order and the first match wins, so where two sizes lie
// close enough for their ranges to overlap, their order in the table decides the code.
constexpr long kSizeTolerance = 2000;  // micrometers

// A length in UNIT (3: 1/10000 inch, 4: micrometers) in micrometers; -1
// for another unit.  Inches are converted with the last digit rounded up
// from 5, so that the inch sizes of the tables come out exact.
long micrometers(long length, long unit) {
  // Callers reject other units before they get here, so the -1 does not reach the table lookup.
  if (unit == 4) return length;
  if (unit != 3) return -1;
  // The cast cuts off the fraction, and the next line makes up for it. 82677 gives 209999.58, cut
  // to 209999; its last digit is 9, so 1 is added and the result is 210000. The step adds just 1
  // and does not round to the next ten: 104775 becomes 104776.
  long um = static_cast<long>(static_cast<double>(length) * 2.54);
  if (um % 10 >= 5) um += 1;
  return um;
}

// Testing both differences replaces an absolute value: 210000 and 212000 are near, 210000 and
// 212001 are not.
bool near(long a, long b) { return a - b <= kSizeTolerance && b - a <= kSizeTolerance; }

// The octets of a value as text of the device's character set, converted.
long converted(const CPmdDevice* device, const IPmcAsnDatum* value, std::string* out) {
  // Goes by the bytes and their length and does not look at the type of the value; a caller that
  // cares about the type, as own_text_result does, has to test it first.
  return device_text(device, value->get_bytes(), value->get_length(), out);
}

// Appends a converted-text entry for MIB at INSTANCE of a scalar reply; an
// empty value gives EMPTY_RESULT (0: an empty text).
long converted_text_result(const CPmdDevice* device, const IPmaDataAccess* s, long mib, const char* instance,
                           unsigned long id, long empty_result, GetResults* results) {
  const IPmcAsnDatum* value = nullptr;
  // A failure does not end the function: rc is carried down to add_text, so the property gets an
  // entry with the error code and an empty text.
  long rc = scalar_value(s, mib, instance, &value);
  std::string text;
  // Applies after a successful read, so an error from scalar_value is not replaced by
  // empty_result. With empty_result 0 the empty value goes through the conversion like any other
  // text.
  if (rc == 0 && value->get_length() == 0 && empty_result != 0) rc = empty_result;
  if (rc == 0) rc = converted(device, value, &text);
  return add_text(results, id, rc, text.data(), static_cast<unsigned long>(text.size()));
}

// Like converted_text_result, but the octets are handed on as the device sent them, with no
// character set conversion. The length goes along, so the bytes need no terminator.
long octets_result(const IPmaDataAccess* s, long mib, const char* instance, unsigned long id, long empty_result,
                   GetResults* results) {
  const IPmcAsnDatum* value = nullptr;
  long rc = scalar_value(s, mib, instance, &value);
  if (rc == 0 && value->get_length() == 0 && empty_result != 0) rc = empty_result;
  // After a failed read value can still be null, so the error entry is made before its bytes are
  // touched.
  if (rc != 0) return add_text(results, id, rc, nullptr, 0);
  return add_text(results, id, 0, reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
}

// The result step shared by the plain numeric properties: the number from the reply goes into the
// entry unchanged, together with the return code of the read. n starts at 0 so that an entry for a
// failed read has a defined value.
long number_result(const IPmaDataAccess* s, long mib, const char* instance, unsigned long id, EDataType type,
                   GetResults* results) {
  long n = 0;
  long rc = scalar_number(s, mib, instance, &n);
  return add_number(results, id, type, rc, n);
}

// A text read with its own GET so that its type can be looked at: octets
// are CONVERT-ed or passed as they are; an INTEGER answer (devices that
// have no text there) gives INTEGER_RESULT (0: an empty text); another type
// makes the step fail with -109 and no entry.
long own_text_result(const CPmdDevice* device, long mib, const char* instance, unsigned long id, bool convert,
                     long integer_result, GetResults* results) {
  // Holds the reply that value comes from until the function returns, so the bytes can still be
  // read when they are converted or added.
  Owned<IPmaDataAccess> reply;
  const IPmcAsnDatum* value = nullptr;
  // A failed GET returns its code without an entry. This differs from the helpers above that read
  // a queued reply: they record the error as an entry for the property.
  long rc = own_get(device, mib, instance, &reply, &value);
  if (rc != 0) return rc;
  if (value->get_type() == NPmcAsnDatum::ASNTYPE_INTEGER) return add_text(results, id, integer_result, "", 0);
  if (value->get_type() != NPmcAsnDatum::ASNTYPE_OCTET_STRING) return NPmdResult::SNMP_REFUSED;
  if (!convert)
    return add_text(results, id, 0, reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  std::string text;
  rc = converted(device, value, &text);
  return add_text(results, id, rc, text.data(), static_cast<unsigned long>(text.size()));
}

// The trays' MIB index object, made on first request.  Every request reads
// INDEX under LOCK: a test outside it would race with the first request's
// store on another thread.
template <class Tray>
long tray_index(Tray* tray, std::unique_ptr<CPmdIETFMIBIndex>& index, CPmcCriticalSection& lock, void** out) {
  // The lock covers the test, the creation and the read of the pointer, so two first requests
  // cannot create two objects and drop one that was already handed out.
  std::lock_guard<CPmcCriticalSection> g(lock);
  // The nothrow form turns a failed allocation into a null pointer, reported below as NO_MEMORY.
  // index stays empty in that case, so a later request tries again.
  if (!index) index.reset(new (std::nothrow) CPmdIETFMIBIndex(tray->get_instance()));
  if (!index) return NPmdResult::NO_MEMORY;
  *out = index.get();
  // index remains the owner. The caller gets a plain pointer that is good for as long as the tray
  // lives and must not delete it.
  return 0;
}

}  // namespace

namespace pmstd {

// Converts text from the device's character set to the ANSI form. On failure out is left as it
// was, so callers look at the return code before they use it.
long device_text(const CPmdDevice* device, const unsigned char* bytes, unsigned long length, std::string* out) {
  // The return code of get_character_set is not looked at; the default set here stands unless that
  // call overwrites it.
  long charset = static_cast<long>(NPmdIETFMib::DEFAULT_CHARACTER_SET);
  device->get_character_set(&charset);
  CPmdUtf8AnsiString text;
  text.set_string(reinterpret_cast<const char*>(bytes), length, charset);
  const char* ansi = text.get_ansi_string();
  // An error is recognised by the address of ErrorString, not by its contents, so this has to stay
  // a pointer comparison. A device text that happens to read the same is not taken for an error.
  if (ansi == CPmdUtf8AnsiString::ErrorString) return NPmdResult::NOT_BOUND;
  // The explicit length keeps the whole text even if it contains a zero byte.
  out->assign(ansi, text.get_ansi_length());
  return 0;
}

}  // namespace pmstd

// ------------------------------------------------------------ input tray

CPmdIETFInputTray::CPmdIETFInputTray(CPmdDevice* device, const char* instance)
    : CPmdInputTray(device), m_instance(instance ? instance : "") {}
// For a tray whose type is given by the creator. m_type_known is true from the start, so neither
// the type nor the paper size property requests prtInputType for this tray.
CPmdIETFInputTray::CPmdIETFInputTray(CPmdDevice* device, const char* instance, IT::EType type)
    : CPmdInputTray(device), m_instance(instance ? instance : ""), m_type_known(true), m_type(type) {}
CPmdIETFInputTray::~CPmdIETFInputTray() = default;

// Forwards to the non-const version through a local pointer. A null out is therefore accepted here
// and the call still tells whether the interface is supported, while the non-const version answers
// a null out with BAD_ARGUMENT. If the lookup leaves p alone, *out becomes null.
long CPmdIETFInputTray::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdIETFInputTray*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

// Interface ids are compared as text, so iid must be tested for null before strcmp. The MIB index
// is answered here, and other ids go to CPmdObject.
long CPmdIETFInputTray::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, M::IID_MIB_INDEX) == 0) return tray_index(this, m_index, m_index_lock, out);
  return CPmdObject::query_interface(iid, out);
}

// The properties are read in two steps. An add_mib_for_get method queues the objects it needs in
// s, and the matching add_property_result_for_get method later takes the answers out of s by the
// same MIB object and instance. Both steps of a property have to name the same objects, or the
// second one looks for a value that was not requested.
long CPmdIETFInputTray::add_mib_for_get_name(IPmaDataAccess* s, IPmaDataAccess*) const {
  return s->add_read(M::PRT_INPUT_NAME, m_instance.c_str());
}
// Texts read with their own request queue nothing here.
long CPmdIETFInputTray::add_mib_for_get_description(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
long CPmdIETFInputTray::add_mib_for_get_mediaType(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }

long CPmdIETFInputTray::add_mib_for_get_type(IPmaDataAccess* s, IPmaDataAccess*) const {
  // m_type_known is written by the type result step, possibly on another thread, so it is read
  // under m_cs here too.
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  return m_type_known ? 0 : s->add_read(M::PRT_INPUT_TYPE, m_instance.c_str());
}

// Queues the unit and both edge lengths, plus the tray type while it is not known, because the
// type decides between the sheet table and the roll table. The first failing add_read ends the
// sequence and its code is returned.
long CPmdIETFInputTray::add_mib_for_get_paperSize(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = s->add_read(M::PRT_INPUT_DIM_UNIT, m_instance.c_str());
  if (rc == 0) rc = s->add_read(M::PRT_INPUT_MEDIA_DIM_FEED_DIR_CHOSEN, m_instance.c_str());
  if (rc == 0) rc = s->add_read(M::PRT_INPUT_MEDIA_DIM_XFEED_DIR_CHOSEN, m_instance.c_str());
  if (rc != 0) return rc;
  // Leaving the type out is possible because the methods here change m_type_known from false to
  // true and not back: what is known now is still known when the result step runs.
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  return m_type_known ? 0 : s->add_read(M::PRT_INPUT_TYPE, m_instance.c_str());
}

// No unit is queued: both lengths are in the same unit, and the result step merely compares them.
long CPmdIETFInputTray::add_mib_for_get_feedDirection(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = s->add_read(M::PRT_INPUT_MEDIA_DIM_FEED_DIR_CHOSEN, m_instance.c_str());
  return rc != 0 ? rc : s->add_read(M::PRT_INPUT_MEDIA_DIM_XFEED_DIR_CHOSEN, m_instance.c_str());
}

// Writes the queueing step of a property that needs one MIB object. The name is pasted into the
// method name, so it must be spelled exactly as in the class declaration.
#define IETF_SCALAR_GET(cls, name, mib) \
  long cls::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const { return s->add_read(mib, m_instance.c_str()); }
// Writes the result step of a numeric property whose MIB value is passed on unchanged. type is
// given without its scope, because the macro puts CPC:: in front of it.
#define IETF_NUMBER_RESULT(cls, name, mib, id, type)                                                    \
  long cls::add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,  \
                                               GetResults* results) const {                             \
    return number_result(s, mib, m_instance.c_str(), id, CPC::type, results);                           \
  }
// Writes both steps from one mib argument, so the object that is queued and the object that is
// read cannot drift apart.
#define IETF_NUMBER_STEPS(cls, name, mib, id, type) \
  IETF_SCALAR_GET(cls, name, mib) IETF_NUMBER_RESULT(cls, name, mib, id, type)

// The input tray spells out the two steps separately. A change to the MIB object in one of these
// lines has to be made in its partner further down as well.
IETF_SCALAR_GET(CPmdIETFInputTray, maxCapacity, M::PRT_INPUT_MAX_CAPACITY)
IETF_SCALAR_GET(CPmdIETFInputTray, remainingCapacity, M::PRT_INPUT_CURRENT_LEVEL)
IETF_SCALAR_GET(CPmdIETFInputTray, capacityUnit, M::PRT_INPUT_CAPACITY_UNIT)
IETF_SCALAR_GET(CPmdIETFInputTray, status, M::PRT_INPUT_STATUS)
IETF_NUMBER_RESULT(CPmdIETFInputTray, maxCapacity, M::PRT_INPUT_MAX_CAPACITY, IT::MAX_CAPACITY, TYPE_UNSIGNED)
IETF_NUMBER_RESULT(CPmdIETFInputTray, remainingCapacity, M::PRT_INPUT_CURRENT_LEVEL, IT::REMAINING_CAPACITY,
                   TYPE_UNSIGNED)
IETF_NUMBER_RESULT(CPmdIETFInputTray, capacityUnit, M::PRT_INPUT_CAPACITY_UNIT, IT::CAPACITY_UNIT, TYPE_ENUM)
IETF_NUMBER_RESULT(CPmdIETFInputTray, status, M::PRT_INPUT_STATUS, IT::STATUS, TYPE_STATUS_BITS)

long CPmdIETFInputTray::add_property_result_for_get_name(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                         GetResults* results) const {
  // The name is passed on as raw octets, unlike the description, which is converted. The 0 means
  // that an empty name is a valid answer and gives an empty text.
  return octets_result(s, M::PRT_INPUT_NAME, m_instance.c_str(), IT::NAME, 0, results);
}

long CPmdIETFInputTray::add_property_result_for_get_description(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                                GetResults* results) const {
  // The GET is sent from here, so this result step does network work of its own and ignores the
  // shared reply. The two last values ask for conversion and let an INTEGER answer count as an
  // empty text.
  return own_text_result(get_device(), M::PRT_INPUT_DESCRIPTION, m_instance.c_str(), IT::DESCRIPTION, true, 0,
                         results);
}

long CPmdIETFInputTray::add_property_result_for_get_mediaType(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                              GetResults* results) const {
  // No conversion is asked for, and an INTEGER answer marks the property as not supported, where
  // the description would give an empty text.
  return own_text_result(get_device(), M::PRT_INPUT_MEDIA_TYPE, m_instance.c_str(), IT::MEDIA_TYPE, false,
                         NPmdResult::PROPERTY_NOT_SUPPORTED, results);
}

namespace {

// Maps a prtInputType value to the type used by this library. 3 and 4 share one result, and a
// value outside 3 to 7 becomes TYPE_OTHER, so the mapping has no error case.
long input_tray_type(long input_type) {
  switch (input_type) {
    case 3:
    case 4: return IT::TYPE_AUTO_FEED;
    case 5: return IT::TYPE_MANUAL_FEED;
    case 6: return IT::TYPE_CONTINUOUS_ROLL;
    case 7: return IT::TYPE_CONTINUOUS_FAN_FOLD;
    default: return IT::TYPE_OTHER;
  }
}

}  // namespace

long CPmdIETFInputTray::add_property_result_for_get_type(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                         GetResults* results) const {
  // Held to the end, so reading the reply and storing the type are one step for other threads.
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  // This test has to come before the reply is read: for a known type the queueing step requested
  // nothing, so s need not contain the value.
  if (m_type_known) return add_number(results, IT::TYPE, CPC::TYPE_ENUM, 0, m_type);
  long value = 0;
  long rc = scalar_number(s, M::PRT_INPUT_TYPE, m_instance.c_str(), &value);
  // Just a successful read is remembered. After an error m_type_known stays false and the next
  // request queues the type again.
  if (rc == 0) {
    m_type = input_tray_type(value);
    m_type_known = true;
  }
  return add_number(results, IT::TYPE, CPC::TYPE_ENUM, rc, m_type);
}

long CPmdIETFInputTray::add_property_result_for_get_paperSize(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                              GetResults* results) const {
  long unit = 0, feed = 0, cross = 0;
  long rc = scalar_number(s, M::PRT_INPUT_DIM_UNIT, m_instance.c_str(), &unit);
  if (rc == 0) rc = scalar_number(s, M::PRT_INPUT_MEDIA_DIM_FEED_DIR_CHOSEN, m_instance.c_str(), &feed);
  if (rc == 0) rc = scalar_number(s, M::PRT_INPUT_MEDIA_DIM_XFEED_DIR_CHOSEN, m_instance.c_str(), &cross);
  // Without all three numbers no size can be worked out, so the entry carries the code of the
  // first read that failed.
  if (rc != 0) return add_number(results, IT::PAPER_SIZE, CPC::TYPE_ENUM, rc, 0);
  // An unreadable type is no error for the paper size: TYPE_OTHER stays in place and the media is
  // looked up as a sheet.
  long type = IT::TYPE_OTHER;
  {
    std::lock_guard<CPmcCriticalSection> g(m_cs);
    long input = 0;
    // A type from the reply is used for this lookup but not stored; storing is left to the type
    // property.
    if (m_type_known) type = m_type;
    else if (scalar_number(s, M::PRT_INPUT_TYPE, m_instance.c_str(), &input) == 0) type = input_tray_type(input);
  }
  // Continuous media are looked up by the cross-feed length alone and the feed length is ignored.
  // For sheets both lengths count. A size that is in neither table still gives an entry with code
  // 0 as its return code and PAPER_SIZE_UNKNOWN as its value.
  const bool continuous = type == IT::TYPE_CONTINUOUS_ROLL || type == IT::TYPE_CONTINUOUS_FAN_FOLD;
  const long code = continuous ? map_continuous_paper_size(cross, unit) : map_paper_size(feed, cross, unit);
  return add_number(results, IT::PAPER_SIZE, CPC::TYPE_ENUM, 0, code);
}

long CPmdIETFInputTray::add_property_result_for_get_feedDirection(const IPmaDataAccess* s,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* results) const {
  long feed = 0, cross = 0;
  long rc = scalar_number(s, M::PRT_INPUT_MEDIA_DIM_FEED_DIR_CHOSEN, m_instance.c_str(), &feed);
  if (rc == 0) rc = scalar_number(s, M::PRT_INPUT_MEDIA_DIM_XFEED_DIR_CHOSEN, m_instance.c_str(), &cross);
  // A negative length is no real measure and gives 0. Otherwise a sheet fed with its shorter edge
  // along the feed direction gives 2: feed 210000 and cross 297000. The reverse gives 1, and so do
  // equal edges.
  const long direction = feed < 0 || cross < 0 ? 0 : (feed < cross ? 2 : 1);
  return add_number(results, IT::FEED_DIRECTION, CPC::TYPE_ENUM, rc, direction);
}

long CPmdIETFInputTray::map_paper_size(long feed, long cross_feed, long unit) const {
  return paper_size_code(feed, cross_feed, unit);
}

long CPmdIETFInputTray::map_continuous_paper_size(long cross_feed, long unit) const {
  return continuous_paper_size_code(cross_feed, unit);
}

// Finds the code of a sheet from its two edges in either order. For example 110000 by 85000 in
// unit 3 is swapped to 85000 by 110000, converted to 215900 by 279400 micrometers, and compared
// with the rows of kSheetSizes.
long CPmdIETFInputTray::paper_size_code(long a, long b, long unit) {
  // Rejecting other units here keeps the -1 of micrometers out of the comparison, where the
  // tolerance would treat it as a length close to 0.
  if (a < 0 || b < 0 || (unit != 3 && unit != 4)) return IT::PAPER_SIZE_UNKNOWN;
  // Makes the lookup independent of the feed direction. It can be done before the conversion
  // because both edges have the same unit.
  if (a > b) std::swap(a, b);
  a = micrometers(a, unit);
  b = micrometers(b, unit);
  for (const SheetSize& s : kSheetSizes)
    if (near(s.width, a) && near(s.height, b)) return s.code;
  return IT::PAPER_SIZE_UNKNOWN;
}

// The same lookup with a single measure: a width of 40000 in unit 3 is 101600 micrometers and
// matches the first row between 99600 and 103600.
long CPmdIETFInputTray::continuous_paper_size_code(long width, long unit) {
  if (width < 0 || (unit != 3 && unit != 4)) return IT::PAPER_SIZE_UNKNOWN;
  width = micrometers(width, unit);
  for (const RollSize& r : kRollSizes)
    if (near(r.width, width)) return r.code;
  return IT::PAPER_SIZE_UNKNOWN;
}

// ------------------------------------------------------------ output tray

CPmdIETFOutputTray::CPmdIETFOutputTray(CPmdDevice* device, const char* instance)
    : CPmdOutputTray(device), m_instance(instance ? instance : "") {}
// With the type given, the result step answers from m_type and sends neither the type request nor
// the extra one for offset stacking.
CPmdIETFOutputTray::CPmdIETFOutputTray(CPmdDevice* device, const char* instance, OT::EType type)
    : CPmdOutputTray(device), m_instance(instance ? instance : ""), m_type_known(true), m_type(type) {}
CPmdIETFOutputTray::~CPmdIETFOutputTray() = default;

// As for the input tray, a null out is accepted here and can be used to ask whether an interface
// is supported.
long CPmdIETFOutputTray::query_interface(const char* iid, const void** out) const {
  void* p = nullptr;
  long rc = const_cast<CPmdIETFOutputTray*>(this)->query_interface(iid, &p);
  if (out) *out = p;
  return rc;
}

long CPmdIETFOutputTray::query_interface(const char* iid, void** out) {
  if (iid == nullptr || out == nullptr) return NPmdResult::BAD_ARGUMENT;
  if (std::strcmp(iid, M::IID_MIB_INDEX) == 0) return tray_index(this, m_index, m_index_lock, out);
  return CPmdObject::query_interface(iid, out);
}

// The macro supplies just the queueing step of the name; its result step is written out below
// because it yields text, not a number.
IETF_SCALAR_GET(CPmdIETFOutputTray, name, M::PRT_OUTPUT_NAME)
long CPmdIETFOutputTray::add_mib_for_get_description(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }
// These properties need no mapping: each takes one MIB number and reports it unchanged, so both
// steps come from the macro.
IETF_NUMBER_STEPS(CPmdIETFOutputTray, maxCapacity, M::PRT_OUTPUT_MAX_CAPACITY, OT::MAX_CAPACITY, TYPE_UNSIGNED)
IETF_NUMBER_STEPS(CPmdIETFOutputTray, remainingCapacity, M::PRT_OUTPUT_REMAINING_CAPACITY, OT::REMAINING_CAPACITY,
                  TYPE_UNSIGNED)
IETF_NUMBER_STEPS(CPmdIETFOutputTray, capacityUnit, M::PRT_OUTPUT_CAPACITY_UNIT, OT::CAPACITY_UNIT, TYPE_ENUM)
IETF_NUMBER_STEPS(CPmdIETFOutputTray, pageOrientation, M::PRT_OUTPUT_PAGE_DELIVERY_ORIENTATION, OT::PAGE_ORIENTATION,
                  TYPE_ENUM)
IETF_NUMBER_STEPS(CPmdIETFOutputTray, status, M::PRT_OUTPUT_STATUS, OT::STATUS, TYPE_STATUS_BITS)

long CPmdIETFOutputTray::add_property_result_for_get_name(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                          GetResults* results) const {
  return octets_result(s, M::PRT_OUTPUT_NAME, m_instance.c_str(), OT::NAME, 0, results);
}

long CPmdIETFOutputTray::add_property_result_for_get_description(const IPmaDataAccess*, const IPmaDataAccessListList*,
                                                                 GetResults* results) const {
  return own_text_result(get_device(), M::PRT_OUTPUT_DESCRIPTION, m_instance.c_str(), OT::DESCRIPTION, true, 0,
                         results);
}

// Queues the type alone. Offset stacking matters for one value of the type, so the result step
// fetches it when that value turns up.
long CPmdIETFOutputTray::add_mib_for_get_type(IPmaDataAccess* s, IPmaDataAccess*) const {
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  return m_type_known ? 0 : s->add_read(M::PRT_OUTPUT_TYPE, m_instance.c_str());
}

// A fixed bin is an offset-stacking one (2) when prtOutputOffsetStacking
// says on or off; an unreadable stacking counts as a plain bin (1).
long CPmdIETFOutputTray::add_property_result_for_get_type(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                          GetResults* results) const {
  // Stays locked over the extra GET below, so other threads that ask this tray for its type wait
  // and then find it stored.
  std::lock_guard<CPmcCriticalSection> g(m_cs);
  if (m_type_known) return add_number(results, OT::TYPE, CPC::TYPE_ENUM, 0, m_type);
  long value = 0;
  long rc = scalar_number(s, M::PRT_OUTPUT_TYPE, m_instance.c_str(), &value);
  // Returns before anything is stored, so the type is requested again next time.
  if (rc != 0) return add_number(results, OT::TYPE, CPC::TYPE_ENUM, rc, 0);
  long type = 0;
  switch (value) {
    case 4: {
      Owned<IPmaDataAccess> reply;
      const IPmcAsnDatum* stacking = nullptr;
      long long n = 1;
      // The order matters: stacking is set by a successful own_get and may be used only after it.
      // n is put back to 1 on failure, whatever get_number left in it.
      if (own_get(get_device(), M::PRT_OUTPUT_OFFSET_STACKING, m_instance.c_str(), &reply, &stacking) != 0 ||
          stacking->get_number(&n) != 0)
        n = 1;
      // Example: a type of 4 with stacking 3 or 4 becomes 2; with another stacking value, or none
      // that can be read, it becomes 1.
      type = n == 3 || n == 4 ? 2 : 1;
      break;
    }
    case 5: type = 10; break;
    case 6: type = 3; break;
    case 7: type = 9; break;
    // An unlisted value is a valid answer too: it is stored as 0 and not asked for again.
    default: type = 0; break;
  }
  m_type = type;
  m_type_known = true;
  return add_number(results, OT::TYPE, CPC::TYPE_ENUM, 0, type);
}

// ------------------------------------------------------------ interpreter

CPmdIETFInterpreter::CPmdIETFInterpreter(CPmdDevice* device, const char* instance)
    : CPmdInterpreter(device), m_instance(instance ? instance : "") {}
CPmdIETFInterpreter::~CPmdIETFInterpreter() = default;

// Each of the three properties needs one MIB object; the result steps below differ in how they
// treat its value.
IETF_SCALAR_GET(CPmdIETFInterpreter, language, M::PRT_INTERPRETER_LANG_FAMILY)
IETF_SCALAR_GET(CPmdIETFInterpreter, languageLevel, M::PRT_INTERPRETER_LANG_LEVEL)
IETF_SCALAR_GET(CPmdIETFInterpreter, description, M::PRT_INTERPRETER_DESCRIPTION)

long CPmdIETFInterpreter::add_property_result_for_get_language(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                               GetResults* results) const {
  long family = 0;
  long rc = scalar_number(s, M::PRT_INTERPRETER_LANG_FAMILY, m_instance.c_str(), &family);
  // get_language is called just for a value that was really read. It receives the instance as well
  // as the family, although the version here uses the family alone.
  return add_number(results, IN::LANGUAGE, CPC::TYPE_ENUM, rc, rc == 0 ? get_language(m_instance.c_str(), family) : 0);
}

long CPmdIETFInterpreter::add_property_result_for_get_languageLevel(const IPmaDataAccess* s,
                                                                    const IPmaDataAccessListList*,
                                                                    GetResults* results) const {
  // An empty level is reported as not supported instead of as an empty text. The octets are not
  // converted.
  return octets_result(s, M::PRT_INTERPRETER_LANG_LEVEL, m_instance.c_str(), IN::LANGUAGE_LEVEL,
                       NPmdResult::PROPERTY_NOT_SUPPORTED, results);
}

long CPmdIETFInterpreter::add_property_result_for_get_description(const IPmaDataAccess* s,
                                                                  const IPmaDataAccessListList*,
                                                                  GetResults* results) const {
  // Empty counts as not supported, as for the level, but this text is converted from the device's
  // character set.
  return converted_text_result(get_device(), s, M::PRT_INTERPRETER_DESCRIPTION, m_instance.c_str(), IN::DESCRIPTION,
                               NPmdResult::PROPERTY_NOT_SUPPORTED, results);
}

// The MIB number is used directly as the library's language value, with no table in between.
long CPmdIETFInterpreter::get_language(const char*, long family) const { return family; }

// ------------------------------------------------------------ supply

CPmdIETFSupply::CPmdIETFSupply(CPmdDevice* device, const char* instance)
    : CPmdSupply(device), m_instance(instance ? instance : "") {}
CPmdIETFSupply::~CPmdIETFSupply() = default;

// class is a C++ keyword, but here it is merely pasted onto the end of add_mib_for_get_, so the
// resulting method name is valid.
IETF_SCALAR_GET(CPmdIETFSupply, class, M::PRT_MARKER_SUPPLIES_CLASS)
IETF_SCALAR_GET(CPmdIETFSupply, description, M::PRT_MARKER_SUPPLIES_DESCRIPTION)
IETF_NUMBER_STEPS(CPmdIETFSupply, type, M::PRT_MARKER_SUPPLIES_TYPE, SU::TYPE, TYPE_ENUM)
IETF_NUMBER_STEPS(CPmdIETFSupply, supplyUnit, M::PRT_MARKER_SUPPLIES_SUPPLY_UNIT, SU::SUPPLY_UNIT, TYPE_ENUM)
IETF_NUMBER_STEPS(CPmdIETFSupply, maxCapacity, M::PRT_MARKER_SUPPLIES_MAX_CAPACITY, SU::MAX_CAPACITY, TYPE_UNSIGNED)
IETF_NUMBER_STEPS(CPmdIETFSupply, currentLevel, M::PRT_MARKER_SUPPLIES_LEVEL, SU::CURRENT_LEVEL, TYPE_UNSIGNED)

long CPmdIETFSupply::add_property_result_for_get_class(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                       GetResults* results) const {
  long value = 0;
  long rc = scalar_number(s, M::PRT_MARKER_SUPPLIES_CLASS, m_instance.c_str(), &value);
  // 1, 3 and 4 are passed on and every other value becomes 0; a 2, for instance, is reported as 0.
  // After a failed read the entry carries rc, which tells the caller not to use the value.
  if (value != 1 && value != 3 && value != 4) value = 0;
  return add_number(results, SU::CLASS, CPC::TYPE_ENUM, rc, value);
}

long CPmdIETFSupply::add_property_result_for_get_description(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                             GetResults* results) const {
  // The 0 lets an empty description through as an empty text; the interpreter reports its empty
  // description as not supported.
  return converted_text_result(get_device(), s, M::PRT_MARKER_SUPPLIES_DESCRIPTION, m_instance.c_str(),
                               SU::DESCRIPTION, 0, results);
}

// ------------------------------------------------------------ storage

CPmdIETFStorage::CPmdIETFStorage(CPmdDevice* device, const char* instance, EClassId class_id)
    : CPmdStorage(device), m_instance(instance ? instance : ""), m_class_id(class_id) {}
CPmdIETFStorage::~CPmdIETFStorage() = default;

namespace {

// size x units (minus used) in KiB.  The product is formed in 64 bits; a
// result beyond the unsigned 32-bit value is reported as its largest value
// (a 4 TiB disk is 2^32 KiB), one below 0 as 0.
long kibibytes(std::int64_t size, std::int64_t used, std::int64_t units) {
  // Multiplying before dividing keeps units smaller than 1024 bytes exact: 3 units of 512 are 1536
  // bytes and give 1, while dividing first would give 0. A remainder below one KiB is dropped.
  const std::int64_t kib = (size - used) * units / 1024;
  // Happens when a device reports more used than there is: size 100, used 120 and units of 4096
  // would give -80.
  if (kib < 0) return 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::uint32_t>::max();
  return static_cast<long>(kib > kMax ? kMax : kib);
}

}  // namespace

// The size is counted in allocation units, so it means nothing without the unit, and both are
// requested together.
long CPmdIETFStorage::add_mib_for_get_capacity(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = s->add_read(M::HR_STORAGE_SIZE, m_instance.c_str());
  return rc != 0 ? rc : s->add_read(M::HR_STORAGE_ALLOCATION_UNITS, m_instance.c_str());
}

long CPmdIETFStorage::add_property_result_for_get_capacity(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                           GetResults* results) const {
  long size = 0, units = 0;
  long rc = scalar_number(s, M::HR_STORAGE_SIZE, m_instance.c_str(), &size);
  if (rc == 0) rc = scalar_number(s, M::HR_STORAGE_ALLOCATION_UNITS, m_instance.c_str(), &units);
  // For example 262144 units of 4096 bytes are 1048576 KiB. After a failed read the numbers are
  // not used and the entry carries the error code.
  return add_number(results, ST::CAPACITY, CPC::TYPE_UNSIGNED, rc, rc == 0 ? kibibytes(size, 0, units) : 0);
}

// The free space is not read as such but worked out from size and used space, which takes three
// objects.
long CPmdIETFStorage::add_mib_for_get_rest(IPmaDataAccess* s, IPmaDataAccess*) const {
  long rc = s->add_read(M::HR_STORAGE_SIZE, m_instance.c_str());
  if (rc == 0) rc = s->add_read(M::HR_STORAGE_USED, m_instance.c_str());
  return rc != 0 ? rc : s->add_read(M::HR_STORAGE_ALLOCATION_UNITS, m_instance.c_str());
}

long CPmdIETFStorage::add_property_result_for_get_rest(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                       GetResults* results) const {
  long size = 0, used = 0, units = 0;
  long rc = scalar_number(s, M::HR_STORAGE_SIZE, m_instance.c_str(), &size);
  if (rc == 0) rc = scalar_number(s, M::HR_STORAGE_USED, m_instance.c_str(), &used);
  if (rc == 0) rc = scalar_number(s, M::HR_STORAGE_ALLOCATION_UNITS, m_instance.c_str(), &units);
  // For example size 1000, used 250 and units of 4096 bytes leave 750 units, which is 3000 KiB.
  return add_number(results, ST::REST, CPC::TYPE_UNSIGNED, rc, rc == 0 ? kibibytes(size, used, units) : 0);
}

namespace {

// The hrStorageType column: -5 when it is missing or empty.
long storage_rows(CPmdDevice* device, Owned<IPmaDataAccessListList>* reply, const IPmaDataAccess** rows) {
  long rc = walk(device, {M::HR_STORAGE_TYPE}, reply);
  if (rc != 0) return rc;
  if ((*reply)->find_list(M::HR_STORAGE_TYPE, rows) != 0 || (*rows)->get_count() == 0)
    return NPmdResult::NOT_SUPPORTED;
  return 0;
}

// The comparison is made on the text form of the value and must match exactly. A row that cannot
// be read counts as not matching, so one bad row does not stop the search through the others.
bool row_is(const IPmaDataAccess* rows, long i, const char* type) {
  const IPmcAsnDatum* value = nullptr;
  std::string text;
  return rows->get_value(i, &value) == 0 && value->get_text(&text) == 0 && text == type;
}

}  // namespace

// Adds one storage object to list for each row of the wanted type. The instance of the row becomes
// the instance of the object, which its later size requests use.
long CPmdIETFStorage::add_instance_to_list(CPmdDevice* device, EClassId class_id, IPmcPtrList<IPmdObject>* list) {
  const char* wanted = class_id == CLASS_STORAGE_RAM         ? M::HR_STORAGE_RAM
                       : class_id == CLASS_STORAGE_HARD_DISK ? M::HR_STORAGE_FIXED_DISK
                                                             : nullptr;
  // Classes other than RAM and hard disk have no row type to look for and end here, before a
  // request is sent.
  if (wanted == nullptr) return NPmdResult::NOT_SUPPORTED;
  Owned<IPmaDataAccessListList> reply;
  const IPmaDataAccess* rows = nullptr;
  long rc = storage_rows(device, &reply, &rows);
  if (rc != 0) return rc;
  bool any = false;
  for (long i = 0; i < rows->get_count(); ++i) {
    const char* instance = nullptr;
    if (!row_is(rows, i, wanted) || rows->get_instance(i, &instance) != 0) continue;
    auto* storage = new (std::nothrow) CPmdIETFStorage(device, instance, class_id);
    // A failed allocation skips this row and the others are still tried.
    if (storage == nullptr) continue;
    // An object the list did not take has no other owner, so it is destroyed here. Objects added
    // in earlier rounds stay in the list even though an error is returned.
    if ((rc = list->add_tail(storage)) != 0) {
      storage->destroy();
      return rc;
    }
    any = true;
  }
  // Success means that at least one object was added. A reply that has rows, but none of the
  // wanted type, gives NOT_SUPPORTED like a missing column.
  return any ? 0 : NPmdResult::NOT_SUPPORTED;
}

// Library objects are released through destroy(), as in add_instance_to_list, so the smart pointer
// needs this deleter in place of a plain delete.
void CPmdIETFStorageRAM::StorageDeleter::operator()(CPmdIETFStorage* s) const {
  if (s) s->destroy();
}

// The RAM class has a different base from CPmdIETFStorage, so it does not inherit the size
// calculations but keeps a storage object for the same device and instance and passes its calls to
// it.
CPmdIETFStorageRAM::CPmdIETFStorageRAM(CPmdDevice* device, const char* instance)
    : CPmdStorageRAM(device), m_storage(new CPmdIETFStorage(device, instance, CLASS_STORAGE_RAM)) {}
CPmdIETFStorageRAM::~CPmdIETFStorageRAM() = default;

// This step and the result step must go to the same m_storage, because the result is looked up
// under the instance that was queued here.
long CPmdIETFStorageRAM::add_mib_for_get_capacity(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return m_storage->add_mib_for_get_capacity(s, t);
}
long CPmdIETFStorageRAM::add_property_result_for_get_capacity(const IPmaDataAccess* s,
                                                              const IPmaDataAccessListList* t,
                                                              GetResults* results) const {
  return m_storage->add_property_result_for_get_capacity(s, t, results);
}
long CPmdIETFStorageRAM::add_mib_for_get_rest(IPmaDataAccess* s, IPmaDataAccess* t) const {
  return m_storage->add_mib_for_get_rest(s, t);
}
long CPmdIETFStorageRAM::add_property_result_for_get_rest(const IPmaDataAccess* s, const IPmaDataAccessListList* t,
                                                          GetResults* results) const {
  return m_storage->add_property_result_for_get_rest(s, t, results);
}

// Creates an object for the first RAM row that has a readable instance; further RAM rows are
// ignored, unlike in add_instance_to_list. *out is written on success alone, and the caller then
// holds the new object.
long CPmdIETFStorageRAM::create_ram(CPmdDevice* device, IPmdObject** out) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  Owned<IPmaDataAccessListList> reply;
  const IPmaDataAccess* rows = nullptr;
  long rc = storage_rows(device, &reply, &rows);
  if (rc != 0) return rc;
  for (long i = 0; i < rows->get_count(); ++i) {
    const char* instance = nullptr;
    if (!row_is(rows, i, M::HR_STORAGE_RAM) || rows->get_instance(i, &instance) != 0) continue;
    auto* ram = new (std::nothrow) CPmdIETFStorageRAM(device, instance);
    if (ram == nullptr) return NPmdResult::NO_MEMORY;
    *out = ram;
    return 0;
  }
  return NPmdResult::NOT_SUPPORTED;
}

// ------------------------------------------------------------ Ethernet

CPmdIETFEthernet::CPmdIETFEthernet(CPmdDevice* device, const char* instance)
    : CPmdEthernet(device), m_instance(instance ? instance : "") {}
CPmdIETFEthernet::~CPmdIETFEthernet() = default;

IETF_SCALAR_GET(CPmdIETFEthernet, address, M::IF_PHYS_ADDRESS)

// Six octets, or twelve hex characters, as "XX:XX:XX:XX:XX:XX".
long CPmdIETFEthernet::add_property_result_for_get_address(const IPmaDataAccess* s, const IPmaDataAccessListList*,
                                                           GetResults* results) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = scalar_value(s, M::IF_PHYS_ADDRESS, m_instance.c_str(), &value);
  if (rc != 0) return add_text(results, NPmdEthernetProperty::ADDRESS, rc, nullptr, 0);
  const unsigned char* o = value->get_bytes();
  // Room for 17 characters, six pairs and five colons, and the terminating zero that snprintf
  // adds.
  char text[18] = {};
  // The length alone tells the two forms apart. In the six-octet form each octet is printed as two
  // digits, so 10 appears as 0A.
  if (value->get_length() == 6) {
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", o[0], o[1], o[2], o[3], o[4], o[5]);
  } else if (value->get_length() == 12) {
    // Not terminated, which is fine because the characters are printed one by one.
    char up[12];
    // Brings the text form to the same upper case as the binary one. o points to unsigned
    // characters, so the argument stays in the range that toupper accepts.
    for (int i = 0; i < 12; ++i) up[i] = static_cast<char>(std::toupper(o[i]));
    std::snprintf(text, sizeof text, "%c%c:%c%c:%c%c:%c%c:%c%c:%c%c", up[0], up[1], up[2], up[3], up[4], up[5], up[6],
                  up[7], up[8], up[9], up[10], up[11]);
  } else {
    // Another length, an empty value included, cannot be shown as an address and gives an entry
    // with NOT_BOUND.
    return add_text(results, NPmdEthernetProperty::ADDRESS, NPmdResult::NOT_BOUND, nullptr, 0);
  }
  // Both branches fill exactly 17 characters; the terminating zero is not part of the length.
  return add_text(results, NPmdEthernetProperty::ADDRESS, 0, text, 17);
}
