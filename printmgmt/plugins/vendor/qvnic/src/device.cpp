// The QVNIC devices: withdrawn properties, languages, the card reset, the
// device type table, the channel tables of the optional card, the
// interpreter table, the serial number and the converted system texts.
#include "CPmdQVNICDevice.h"

#include "CPmdKCMIObjects.h"
#include "CPmdUtf8AnsiString.h"
#include "NPmdMIBUtility.h"
#include "NPmdProperty.h"
#include "fd/secret_setting.h"
#include "internal.h"
#include "pmcNetKit.h"
#include "qvnic_private.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

using namespace pmdkcmi;
using namespace pmdqvnic;
using NPmdChannelType::ECode;
namespace Q = NPmdQVNICMib;
using CData = IPmdObject::CPropertyCommon::CData;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

namespace {

// Each channel table pairs a protocol with the channel index text the device uses for it, and ends
// with the END row whose index is null; a new row has to go before that one. CPmdQVNICDevice falls
// back to this table when its constructor is given a null table.
constexpr CPmdChannelProfile::CCannelTypeIndex kQVNICChannels[] = {
    {ECode::IEEE1284_PORT, "1"},        {ECode::APPLETALK_PAP, "2"},    {ECode::LPD_SERVER, "3"},
    {ECode::NETWARE_RPRINTER, "4"},     {ECode::NETWARE_PSERVER, "5"},  {ECode::SERVER_MESSAGE_BLOCK, "6"},
    {ECode::PORT9100, "7"},             {ECode::IPP, "8"},              {ECode::END, nullptr},
};
// Numbering of a device whose optional card is not fitted. The numbers are not a subset of the
// other tables: PORT9100 is "3" here but "6" with the card, so an index looked up for one state of
// the card is wrong for the other. The gap before USB ("5") is part of the numbering and must not
// be closed up.
constexpr CPmdChannelProfile::CCannelTypeIndex kWithoutCard[] = {
    {ECode::IEEE1284_PORT, "1"}, {ECode::LPD_SERVER, "2"}, {ECode::PORT9100, "3"}, {ECode::USB, "5"},
    {ECode::END, nullptr},
};
// Numbering with the optional card fitted, which adds AppleTalk, NetWare, SMB and IPP and moves
// LPD from "2" to "3" and USB from "5" to "9". CPmdQVNIC3ChannelProfile chooses between this table
// and kWithoutCard at lookup time.
constexpr CPmdChannelProfile::CCannelTypeIndex kWithCard[] = {
    {ECode::IEEE1284_PORT, "1"},    {ECode::APPLETALK_PAP, "2"}, {ECode::LPD_SERVER, "3"},
    {ECode::NETWARE_PSERVER, "4"},  {ECode::SERVER_MESSAGE_BLOCK, "5"}, {ECode::PORT9100, "6"},
    {ECode::IPP, "7"},              {ECode::USB, "9"},           {ECode::END, nullptr},
};

// {interpreter index, language} of the first-generation cards.
constexpr long kLanguages[][2] = {{1, 37}, {2, 5}, {3, 1003}};
// Language that both get_pdl versions store when no interpreter has the index asked for.
// CPmdQVNIC3Device::get_interpreter_index refuses this value, since it stands for a failed match
// and not for one interpreter.
constexpr unsigned long kOtherLanguage = 2;
// Index 2 is also the row of language 5 in kLanguages, so the two have to be changed together. The
// later cards answer with kLaterJclIndex instead; neither get_jcl_index looks the number up in an
// interpreter table.
constexpr long kFirstJclIndex = 2;
constexpr long kLaterJclIndex = 1;
constexpr long kReconfOptionIndexMinimum = 11000000;
// The two limits are handed to the target by initialize_target: 300 for IPv4 and IPv6 addresses,
// 400 for IPX.
constexpr unsigned long kIpLimit = 300;
constexpr unsigned long kIpxLimit = 400;

// Shared body of the create_ methods. The output pointer is checked before the allocation, so a
// null one cannot leak an object, and the nothrow form turns lack of memory into NO_MEMORY. *out
// is written only on success; the new object is then the caller's to release.
template <class T, class... Args>
long make(IPmdObject** out, Args&&... args) {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  auto* object = new (std::nothrow) T(std::forward<Args>(args)...);
  if (object == nullptr) return NPmdResult::NO_MEMORY;
  *out = object;
  return 0;
}

}  // namespace

// ------------------------------------------------------------ QVNIC device

CPmdQVNICDevice::CPmdQVNICDevice(const char* product_id, const char* model_name,
                                 const CPmdChannelProfile::CCannelTypeIndex* table)
    : CPmdKCMIDevice(product_id, model_name, table ? table : kQVNICChannels) {}

CPmdQVNICDevice::~CPmdQVNICDevice() = default;

// The two device rows are fixed here, printer at "1" and processor at "2", rather than read from
// the device.
long CPmdQVNICDevice::create_device_type_table() {
  return fill_device_type_table(
      {{NPmdHrDeviceType::strHrDevicePrinter, "1"}, {NPmdHrDeviceType::strHrDeviceProcessor, "2"}});
}

long CPmdQVNICDevice::get_kcmGenReconfOptionIndex_minimum_value() const { return kReconfOptionIndexMinimum; }

// Despite its name, kind is an interpreter index: it is compared with the first column of
// kLanguages. Index 3 gives language 1003, while index 7 matches no row and gives kOtherLanguage,
// still with result 0. A caller therefore cannot tell an unknown index from the return value.
long CPmdQVNICDevice::get_pdl(long kind, unsigned long* language) const {
  if (language == nullptr) return NPmdResult::BAD_ARGUMENT;
  *language = kOtherLanguage;
  // The loop needs no break because the indexes in the table are distinct, so at most one row
  // overwrites the default.
  for (const auto& row : kLanguages)
    if (row[0] == kind) *language = static_cast<unsigned long>(row[1]);
  return 0;
}

// Reverse of get_pdl: language 5 gives index 2. Unlike get_pdl it has no default; a language that
// is not in the table gives BAD_ARGUMENT and leaves *index as it was.
long CPmdQVNICDevice::get_interpreter_index(unsigned long language, long* index) const {
  if (index == nullptr) return NPmdResult::BAD_ARGUMENT;
  for (const auto& row : kLanguages) {
    if (static_cast<unsigned long>(row[1]) == language) {
      *index = row[0];
      return 0;
    }
  }
  return NPmdResult::BAD_ARGUMENT;
}

long CPmdQVNICDevice::get_jcl_index() const { return kFirstJclIndex; }

// The card counts as fitted when the device reports the OPTION_NIC code as supported. *out is
// written only when that query succeeds, so callers must look at the result before the flag: a
// failed query does not mean that there is no card.
long CPmdQVNICDevice::has_option_nic(bool* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool fitted = false;
  long rc = is_supported_protocol(Q::OPTION_NIC, &fitted);
  if (rc == 0) *out = fitted;
  return rc;
}

// Resets the card by writing two values in one set request, both at the instance built from the
// controller index and "1". The access object passed in is not used; the method builds and sends
// its own.
long CPmdQVNICDevice::do_reset(IPmaDataAccess*) const {
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  const std::string at = instance(controller_index(), "1");
  long rc = access->add_write_number(Q::CARD_RESET_FIRST, at.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER,
                                     Q::CARD_RESET_FIRST_VALUE);
  if (rc == 0)
    rc = access->add_write_number(Q::CARD_RESET_SECOND, at.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER,
                                  Q::CARD_RESET_SECOND_VALUE);
  // If either value could not be added the request is dropped here, so a half-built reset is not
  // sent.
  if (rc != 0) return rc;
  IPmaDataAccess* raw = nullptr;
  rc = set_mib_instance_direct(access.get(), &raw);
  // The raw pointer gets its owner before rc is examined, so a reply handed back together with an
  // error is released as well.
  Owned<IPmaDataAccess> reply(raw);
  if (rc != 0) return rc;
  // A completed exchange does not yet mean that the device accepted the writes. The error status
  // inside the reply decides the final result.
  return CPmdSNMPErrorStatusToCommonResult(reply.get()).get_result();
}

// The base class fills in its settings first, so the trap community set here is applied on top of
// them. If the base step fails, its error is returned and the trap community is not touched.
long CPmdQVNICDevice::initialize_default_setting(CPmcSNMPSetting* setting) {
  long rc = CPmdKCMIDevice::initialize_default_setting(setting);
  return rc != 0 ? rc : setting->set_trap_community("");
}

// Sets the limit by address family and refuses what it cannot classify: a null target, a target
// without an address, or an address kind other than IPv4, IPv6 and IPX gives REFUSED with no limit
// set. The null checks have to come first, because the switch already calls the target.
long CPmdQVNICDevice::initialize_target(IPmaTargetBase* target) {
  if (target == nullptr || target->get_address() == nullptr) return NPmdResult::REFUSED;
  switch (target->get_address_kind()) {
    case NPmcNetKit::KIND_IPV4:
    case NPmcNetKit::KIND_IPV6: target->set_limit(kIpLimit); return 0;
    case NPmcNetKit::KIND_IPX: target->set_limit(kIpxLimit); return 0;
    default: return NPmdResult::REFUSED;
  }
}

// The description is the system group's; the other withdrawn properties
// are the plain device's (unsupported, nothing sent).
long CPmdQVNICDevice::add_mib_for_get_description(IPmaDataAccess* s, IPmaDataAccess* t) const {
  // The class name in front of the call matters in these four methods and in the macros below. It
  // picks that base version directly, passing over overrides in between; without it the virtual
  // call would come back to this same method and recurse without end.
  return CPmdIETFDevice::add_mib_for_get_description(s, t);
}
long CPmdQVNICDevice::add_property_result_for_get_description(const IPmaDataAccess* s, const IPmaDataAccessListList* t,
                                                             GetResults* r) const {
  return CPmdIETFDevice::add_property_result_for_get_description(s, t, r);
}
long CPmdQVNICDevice::add_mib_for_set_description(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                  bool* l) const {
  return CPmdIETFDevice::add_mib_for_set_description(d, a, m, l);
}
long CPmdQVNICDevice::add_property_result_for_set_description(const IPmaDataAccess* reply, SetResults* r) const {
  return CPmdIETFDevice::add_property_result_for_set_description(reply, r);
}

// Expands to both halves of reading one property: the method that adds to the request and the one
// that turns the reply into a result. Both go to CPmdDevice so that they stay a pair; if one half
// came from another class, it would look for values the other had not asked for.
#define QVNIC_PLAIN_GET(name)                                                                                 \
  long CPmdQVNICDevice::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {                  \
    return CPmdDevice::add_mib_for_get_##name(s, t);                                                          \
  }                                                                                                           \
  long CPmdQVNICDevice::add_property_result_for_get_##name(const IPmaDataAccess* s,                           \
                                                           const IPmaDataAccessListList* t, GetResults* r)    \
      const {                                                                                                 \
    return CPmdDevice::add_property_result_for_get_##name(s, t, r);                                           \
  }
// The same pairing for writing a property: the method that adds the value to the request and the
// one that reports the outcome from the reply.
#define QVNIC_PLAIN_SET(name)                                                                                 \
  long CPmdQVNICDevice::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,     \
                                               bool* l) const {                                               \
    return CPmdDevice::add_mib_for_set_##name(d, a, m, l);                                                    \
  }                                                                                                           \
  long CPmdQVNICDevice::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const { \
    return CPmdDevice::add_property_result_for_set_##name(reply, r);                                          \
  }
// productCode and serialNumber are forwarded for reading, dateTime and powerSaveTime for reading
// and writing. CPmdQVNIC3Device overrides the serialNumber pair again with a real read, so a
// change to that line reaches just the devices that do not derive from it.
QVNIC_PLAIN_GET(productCode)
QVNIC_PLAIN_GET(serialNumber)
QVNIC_PLAIN_GET(dateTime)
QVNIC_PLAIN_SET(dateTime)
QVNIC_PLAIN_GET(powerSaveTime)
QVNIC_PLAIN_SET(powerSaveTime)
#undef QVNIC_PLAIN_GET
#undef QVNIC_PLAIN_SET

long CPmdQVNICDevice::create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const {
  // Names the CPmdDevice version, whereas CPmdQVNICI18NDevice overrides this method once more and
  // names the CPmdKCMIDevice version.
  return CPmdDevice::create_sytem_fault_history(device, out);
}

// The method is const but the printer's constructor takes a pointer to a modifiable device. The
// cast has to be written out because make() forwards the argument types unchanged; the other
// create_ methods here do the same.
long CPmdQVNICDevice::create_printer(IPmdObject** out) const {
  return make<CPmdQVNICPrinter>(out, const_cast<CPmdQVNICDevice*>(this), printer_index(), controller_index());
}

// IPX/SPX is offered only with the optional card. A failed query is returned with its own code, so
// that a device that could not be asked is not reported as one that lacks the feature.
long CPmdQVNICDevice::create_IPXSPX(IPmdObject** out) const {
  bool fitted = false;
  long rc = has_option_nic(&fitted);
  if (rc != 0) return rc;
  if (!fitted) return NPmdResult::NOT_SUPPORTED;
  return make<CPmdKCMIIPXSPX>(out, const_cast<CPmdQVNICDevice*>(this), controller_index());
}

// Needs no card check, unlike create_IPXSPX.
long CPmdQVNICDevice::create_EWS(IPmdObject** out) const {
  return make<CPmdQVNICEWS>(out, const_cast<CPmdQVNICDevice*>(this), controller_index());
}

// ------------------------------------------------------------ channel profiles

CPmdQVNIC3ChannelProfile::CPmdQVNIC3ChannelProfile(const CPmdChannelProfile::CCannelTypeIndex* without_card,
                                                   const CPmdChannelProfile::CCannelTypeIndex* with_card)
    : m_without_card(without_card ? without_card : kWithoutCard), m_with_card(with_card ? with_card : kWithCard) {}

// Asks the device about the card on each call and then searches the table that fits. For PORT9100
// the answer is "6" with the card and "3" without it. Nothing is remembered between calls, so a
// caller that keeps an index keeps it for the state of the card at that moment.
long CPmdQVNIC3ChannelProfile::get_channel_index(NPmdChannelType::ECode type, const CPmdQVNICDevice* device,
                                                 const char** index) const {
  if (index == nullptr || device == nullptr) return NPmdResult::BAD_ARGUMENT;
  bool fitted = false;
  long rc = device->has_option_nic(&fitted);
  // A failed card query sets *index to an empty string, so callers that ignore the result still
  // hold a valid pointer. The argument check above returns without writing it.
  if (rc != 0) {
    *index = "";
    return rc;
  }
  return (fitted ? m_with_card : m_without_card).get_channel_index(type, index);
}

// ------------------------------------------------------------ QVNIC3 device

CPmdQVNIC3Device::CPmdQVNIC3Device(const char* product_id, const char* model_name,
                                   const CPmdChannelProfile::CCannelTypeIndex* with_card,
                                   const CPmdChannelProfile::CCannelTypeIndex* without_card)
    : CPmdQVNICDevice(product_id, model_name, kQVNICChannels), m_profiles(without_card, with_card) {}

CPmdQVNIC3Device::~CPmdQVNIC3Device() = default;

// Answers from the two card-dependent tables and not from kQVNICChannels, which the constructor
// passes to the base class. The device hands itself over because the profile needs it to ask about
// the card.
long CPmdQVNIC3Device::get_channel_index(NPmdChannelType::ECode type, const char** index) const {
  return m_profiles.get_channel_index(type, this, index);
}

// Reads the interpreter index and language pairs from the device on first use and keeps them in
// m_interpreters, where get_pdl and get_interpreter_index search them. A non-empty list means that
// the work is done. After any failure the list stays empty, so the next call tries again.
long CPmdQVNIC3Device::create_interpreter_profile() const {
  // The lock is held through the whole exchange with the device. A second thread waits here and
  // then finds the list filled instead of sending the same request. A filled list is not altered
  // by this method, which is why the two callers search it after the lock is released.
  std::lock_guard<CPmcCriticalSection> g(m_profile_lock);
  if (!m_interpreters.empty()) return 0;
  Owned<IPmaDataAccess> access(create_data_access(nullptr));
  if (!access) return NPmdResult::NO_MEMORY;
  long rc = access->add_read(NPmdIETFMib::PRT_INTERPRETER_LANG_FAMILY, nullptr);
  if (rc != 0) return rc;
  IPmaDataAccessListList* raw = nullptr;
  rc = get_mib_instance_list(access.get(), &raw);
  // Ownership is taken before the check, as in do_reset, so a list returned along with an error is
  // freed.
  Owned<IPmaDataAccessListList> reply(raw);
  if (rc != 0) return rc;
  const IPmaDataAccess* rows = nullptr;
  // A reply without rows is an error and not an empty table. An empty m_interpreters already means
  // "not read yet", so the two states must not be mixed.
  if (!reply || reply->find_list(NPmdIETFMib::PRT_INTERPRETER_LANG_FAMILY, &rows) != 0 || rows == nullptr ||
      rows->get_count() == 0)
    return NPmdResult::NOT_BOUND;
  // Rows are gathered in a local vector and moved into the member after the last one has been
  // read. A bad row halfway therefore cannot leave a partial list, which later calls would take
  // for a complete one.
  std::vector<std::pair<long, unsigned long>> read;
  for (long i = 0; i < rows->get_count(); ++i) {
    const IPmcAsnDatum* value = nullptr;
    const char* at = nullptr;
    long long language = 0;
    // One row without a number or an instance rejects the whole reply.
    if (rows->get_value(i, &value) != 0 || value == nullptr || value->get_number(&language) != 0 ||
        rows->get_instance(i, &at) != 0 || at == nullptr || *at == '\0')
      return NPmdResult::NOT_BOUND;
    // The instance is hrDeviceIndex.prtInterpreterIndex.
    const char* dot = std::strchr(at, '.');
    // The part after the first dot is the interpreter index: instance "1.3" gives 3. An instance
    // without a dot gives 0.
    const long index = dot ? std::strtol(dot + 1, nullptr, 10) : 0;
    read.emplace_back(index, static_cast<unsigned long>(language));
  }
  m_interpreters = std::move(read);
  return 0;
}

// Same contract as the base version, but the pairs come from the device. A failed read is returned
// before *language is written; an index the device did not list gives kOtherLanguage with result
// 0.
long CPmdQVNIC3Device::get_pdl(long kind, unsigned long* language) const {
  if (language == nullptr) return NPmdResult::BAD_ARGUMENT;
  long rc = create_interpreter_profile();
  if (rc != 0) return rc;
  *language = kOtherLanguage;
  for (const auto& [index, lang] : m_interpreters) {
    if (index == kind) {
      *language = lang;
      // The first matching row wins if the device lists an index twice.
      break;
    }
  }
  return 0;
}

// Finds the first interpreter with the given language. As in the base version, a language that is
// not found gives BAD_ARGUMENT and leaves *index alone, but here a failed read has its own code.
long CPmdQVNIC3Device::get_interpreter_index(unsigned long language, long* index) const {
  if (index == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Languages 1 and 2 are refused before the device is asked, even if it lists rows with them. 2
  // is the value get_pdl hands out when nothing matched, so passing it back must not lead to some
  // interpreter.
  if (language == 1 || language == 2) return NPmdResult::BAD_ARGUMENT;
  long rc = create_interpreter_profile();
  if (rc != 0) return rc;
  for (const auto& [i, lang] : m_interpreters) {
    if (lang == language) {
      *index = i;
      return 0;
    }
  }
  return NPmdResult::BAD_ARGUMENT;
}

long CPmdQVNIC3Device::get_jcl_index() const { return kLaterJclIndex; }

// Replaces the forwarded pair of the base class. The value is read at the printer index as part of
// the scalar request; the table request is left unused.
long CPmdQVNIC3Device::add_mib_for_get_serialNumber(IPmaDataAccess* scalars, IPmaDataAccess*) const {
  return scalars->add_read(Q::SERIAL_NUMBER, printer_index());
}

// The first row of the reply's 1148; its text up to the first zero byte.
long CPmdQVNIC3Device::add_property_result_for_get_serialNumber(const IPmaDataAccess* scalars,
                                                                const IPmaDataAccessListList*,
                                                                GetResults* results) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = scalars ? scalars->find_value(Q::SERIAL_NUMBER, nullptr, &value) : NPmdResult::NOT_BOUND;
  // A missing value still adds an entry to the results, marked PROPERTY_NOT_SUPPORTED. The
  // original code of the failed lookup is dropped here.
  if (rc != 0 || value == nullptr)
    return add_text_result(results, NPmdDeviceProperty::SERIAL_NUMBER, "", 0, NPmdResult::PROPERTY_NOT_SUPPORTED);
  // The value is copied by its length first, because its bytes need not end in a zero; building
  // the second string from c_str() then cuts at the first one. Six bytes made of "AB12" and two
  // zeros become the four characters "AB12".
  const std::string bytes(reinterpret_cast<const char*>(value->get_bytes()), value->get_length());
  const std::string text(bytes.c_str());
  return add_text_result(results, NPmdDeviceProperty::SERIAL_NUMBER, text.data(),
                         static_cast<unsigned long>(text.size()), 0);
}

long CPmdQVNIC3Device::create_printer(IPmdObject** out) const {
  return make<CPmdQVNIC3Printer>(out, const_cast<CPmdQVNIC3Device*>(this), printer_index(), controller_index());
}

long CPmdQVNIC3Device::create_TCPIP(IPmdObject** out) const {
  return make<CPmdQVNIC3TCPIP>(out, const_cast<CPmdQVNIC3Device*>(this), controller_index());
}

// ------------------------------------------------------------ international device

CPmdQVNICI18NDevice::CPmdQVNICI18NDevice(const char* product_id, const char* model_name)
    : CPmdQVNIC3Device(product_id, model_name, nullptr, nullptr) {}

CPmdQVNICI18NDevice::~CPmdQVNICI18NDevice() = default;

// This answer drives the conversion in system_text_result and system_text_write, and the printer's
// create_device_charset_job_manager passes it to the job manager. Changing it changes the encoding
// in all three places.
long CPmdQVNICI18NDevice::get_character_set(long* out) const {
  if (out == nullptr) return NPmdResult::BAD_ARGUMENT;
  *out = CPmdUtf8AnsiString::CHARSET_UTF8;
  return 0;
}

// Adds the write community to what the base class sets up, taking it from the secret settings
// whenever this runs. An error of the base step ends the method before the secret is looked up.
long CPmdQVNICI18NDevice::initialize_default_setting(CPmcSNMPSetting* setting) {
  long rc = CPmdQVNICDevice::initialize_default_setting(setting);
  if (rc != 0) return rc;
  const std::string write = fd::secret_setting::value(Q::I18N_WRITE_COMMUNITY_SETTING);
  return setting->set_write_community(write.c_str());
}

// Turns a system group text in the reply from the device's character set into the local one. Each
// path ends in add_text_result, so the list gets an entry for the property even when the text
// could not be read.
long CPmdQVNICI18NDevice::system_text_result(const IPmaDataAccess* scalars, long mib, unsigned long id,
                                             GetResults* results) const {
  const IPmcAsnDatum* value = nullptr;
  long rc = scalars ? scalars->find_value(mib, nullptr, &value) : NPmdResult::NOT_BOUND;
  // Positive codes of the lookup become PROPERTY_NOT_SUPPORTED, while negative ones pass through
  // unchanged. A lookup that succeeds without a value is handled separately as NOT_BOUND, which
  // keeps the dereference below valid.
  if (rc > 0) rc = NPmdResult::PROPERTY_NOT_SUPPORTED;
  if (rc == 0 && value == nullptr) rc = NPmdResult::NOT_BOUND;
  if (rc != 0) return add_text_result(results, id, "", 0, rc);
  long charset = 0;
  if ((rc = get_character_set(&charset)) != 0) return add_text_result(results, id, "", 0, rc);
  CPmdUtf8AnsiString text;
  text.set_string(reinterpret_cast<const char*>(value->get_bytes()), value->get_length(), charset);
  const char* local = text.get_ansi_string();
  // A text that does not convert is not reported as an empty one.
  if (local == CPmdUtf8AnsiString::ErrorString) return add_text_result(results, id, "", 0, NPmdResult::NOT_BOUND);
  return add_text_result(results, id, local, text.get_ansi_length(), 0);
}

// The opposite direction of system_text_result: a local text is converted to the device's
// character set and added to the write request. Data that is not of the text type, or a null
// access, is refused before anything is added.
long CPmdQVNICI18NDevice::system_text_write(const CData& data, long mib, IPmaDataAccess* access,
                                            CPmdDeviceResetMode* mode, bool* lock) const {
  if (data.type != CPropertyCommon::TYPE_TEXT || access == nullptr) return NPmdResult::BAD_ARGUMENT;
  long charset = 0;
  long rc = get_character_set(&charset);
  if (rc != 0) return rc;
  CPmdUtf8AnsiString text;
  text.set_ansi_string(data.text_bytes(), data.text_length());
  const char* bytes = text.get_string(charset);
  // A text that does not convert is not written as an empty one.
  if (bytes == CPmdUtf8AnsiString::ErrorString) return NPmdResult::NOT_BOUND;
  // The length has to be that of the converted text and not data.text_length(): a letter outside
  // ASCII takes two or more bytes in UTF-8, so the old length would cut the text short.
  rc = access->add_write(mib, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, bytes, text.get_length(charset));
  if (rc != 0) return rc;
  // The level is only ever raised. One that is already higher, perhaps because of another property
  // in the same request, is left as it is.
  if (mode != nullptr && mode->level < NPmdDeviceResetMode::RESET_NONE) mode->level = NPmdDeviceResetMode::RESET_NONE;
  if (lock != nullptr) *lock = false;
  return 0;
}

// Expands to the four methods of one system text. The read request and the write report are the
// standard ones; the two steps that handle the text itself go through the conversion. The mib
// argument must name the object that the standard read request asks for, since system_text_result
// searches the reply for it.
#define QVNIC_SYSTEM_TEXT(name, mib, id)                                                                       \
  long CPmdQVNICI18NDevice::add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess* t) const {              \
    return CPmdIETFDevice::add_mib_for_get_##name(s, t);                                                      \
  }                                                                                                           \
  long CPmdQVNICI18NDevice::add_property_result_for_get_##name(const IPmaDataAccess* s,                       \
                                                               const IPmaDataAccessListList*, GetResults* r)  \
      const {                                                                                                 \
    return system_text_result(s, mib, id, r);                                                                 \
  }                                                                                                           \
  long CPmdQVNICI18NDevice::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, \
                                                   bool* l) const {                                           \
    return system_text_write(d, mib, a, m, l);                                                                \
  }                                                                                                           \
  long CPmdQVNICI18NDevice::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r)    \
      const {                                                                                                 \
    return CPmdIETFDevice::add_property_result_for_set_##name(reply, r);                                      \
  }
// The description is not in this group, so it is still read and written through the base class
// without conversion.
QVNIC_SYSTEM_TEXT(name, NPmdIETFMib::SYS_NAME, NPmdDeviceProperty::NAME)
QVNIC_SYSTEM_TEXT(location, NPmdIETFMib::SYS_LOCATION, NPmdDeviceProperty::LOCATION)
QVNIC_SYSTEM_TEXT(contact, NPmdIETFMib::SYS_CONTACT, NPmdDeviceProperty::CONTACT)
#undef QVNIC_SYSTEM_TEXT

long CPmdQVNICI18NDevice::create_sytem_fault_history(CPmdDevice* device, CPmdSystemFaultHistory** out) const {
  return CPmdKCMIDevice::create_sytem_fault_history(device, out);
}

long CPmdQVNICI18NDevice::create_printer(IPmdObject** out) const {
  return make<CPmdQVNICI18NPrinter>(out, const_cast<CPmdQVNICI18NDevice*>(this), printer_index(),
                                    controller_index());
}
