// The QVNIC channels, web server and TCP/IP: JCL always on without a
// request, no buffer size, read-only and withdrawn LPD and SMB settings,
// the international text conversions, the web server's fixed connection
// count and the addressing-method write.
#include "CPmdUtf8AnsiString.h"
#include "NPmdProperty.h"
#include "internal.h"
#include "qvnic_private.h"

using namespace pmdkcmi;
using namespace pmdqvnic;
namespace Q = NPmdQVNICMib;
namespace K = NPmdKCMIMib;
using CData = IPmdObject::CPropertyCommon::CData;
using Common = IPmdObject::CPropertyCommon;
using GetResults = IPmcPtrList<IPmdObject::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmdObject::CSetPropertyResult>;

// JCL reads true without a request and cannot be written; the buffer size
// is not offered.
#define QVNIC_CHANNEL_STEPS(cls)                                                                               \
  long cls::add_mib_for_get_JCL(IPmaDataAccess*, IPmaDataAccess*) const { return 0; }                        \
  long cls::add_property_result_for_get_JCL(const IPmaDataAccess*, const IPmaDataAccessListList*,            \
                                            GetResults* r) const {                                           \
    return add_number_result(r, NPmdChannelProperty::JCL, Common::TYPE_BOOL, 1, 0);                          \
  }                                                                                                          \
  long cls::add_mib_for_set_JCL(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, bool* l) const {  \
    return add_mib_for_set_propertyReadOnly(d, a, m, l);                                                     \
  }                                                                                                          \
  long cls::add_property_result_for_set_JCL(const IPmaDataAccess* reply, SetResults* r) const {             \
    return add_property_result_for_set_propertyReadOnly(reply, r);                                           \
  }                                                                                                          \
  PMD_DEFINE_NOT_SUPPORTED(cls, bufferSize, NPmdChannelProperty::BUFFER_SIZE, TYPE_UNSIGNED)

// Replaces just the two set steps, so the property is still read through the KCMI base class. Both
// steps go to the shared read-only pair, which keeps the queueing and the result reporting in
// agreement. The class must declare the same pair with PMD_SET_STEPS.
#define QVNIC_READ_ONLY_SET(cls, name)                                                                        \
  long cls::add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, bool* l) const { \
    return add_mib_for_set_propertyReadOnly(d, a, m, l);                                                     \
  }                                                                                                          \
  long cls::add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const {          \
    return add_property_result_for_set_propertyReadOnly(reply, r);                                           \
  }

// ------------------------------------------------------------ LPD

CPmdQVNICLPDChannel::CPmdQVNICLPDChannel(CPmdDevice* device, const char* printer_index,
                                         const char* controller_index, const char* channel_index)
    : CPmdChannelLPDKCMI(device, printer_index, controller_index, channel_index) {}
CPmdQVNICLPDChannel::~CPmdQVNICLPDChannel() = default;
// Transport and spool kind stay readable and only refuse writes, whereas the spool size is
// withdrawn for reading and writing alike.
QVNIC_CHANNEL_STEPS(CPmdQVNICLPDChannel)
QVNIC_READ_ONLY_SET(CPmdQVNICLPDChannel, LPDTransport)
QVNIC_READ_ONLY_SET(CPmdQVNICLPDChannel, LPDSpoolKind)
PMD_DEFINE_NOT_SUPPORTED(CPmdQVNICLPDChannel, LPDSpoolSize, NPmdChannelLPDProperty::SPOOL_SIZE, TYPE_UNSIGNED)

// ------------------------------------------------------------ NetWare, EtherTalk, SMB

CPmdQVNICNetWareChannel::CPmdQVNICNetWareChannel(CPmdDevice* device, const char* printer_index,
                                                 const char* controller_index)
    : CPmdChannelNetWareKCMI(device, printer_index, controller_index) {}
CPmdQVNICNetWareChannel::~CPmdQVNICNetWareChannel() = default;
// Apart from JCL and the buffer size, NetWare behaves as the KCMI channel does.
QVNIC_CHANNEL_STEPS(CPmdQVNICNetWareChannel)

namespace pmdqvnic {

// The channel index is fixed at "2" here, unlike LPD, whose index is handed in by the creator; SMB
// is fixed at "6" in the same way.
CPmdQVNICEtherTalkChannel::CPmdQVNICEtherTalkChannel(CPmdDevice* device, const char* printer_index,
                                                     const char* controller_index)
    : CPmdKCMIChannelEtherTalk(device, printer_index, controller_index, "2") {}
CPmdQVNICEtherTalkChannel::~CPmdQVNICEtherTalkChannel() = default;
QVNIC_CHANNEL_STEPS(CPmdQVNICEtherTalkChannel)

CPmdQVNICSMBChannel::CPmdQVNICSMBChannel(CPmdDevice* device, const char* printer_index,
                                         const char* controller_index)
    : CPmdKCMIChannelSMB(device, printer_index, controller_index, "6") {}
CPmdQVNICSMBChannel::~CPmdQVNICSMBChannel() = default;
// SMB follows the LPD pattern: the spool kind and the connection limit can be read but not
// written, and the spool size is not offered at all.
QVNIC_CHANNEL_STEPS(CPmdQVNICSMBChannel)
QVNIC_READ_ONLY_SET(CPmdQVNICSMBChannel, spoolKind)
QVNIC_READ_ONLY_SET(CPmdQVNICSMBChannel, maxConnection)
PMD_DEFINE_NOT_SUPPORTED(CPmdQVNICSMBChannel, spoolSize, NPmdChannelSMBProperty::SPOOL_SIZE, TYPE_UNSIGNED)

// ------------------------------------------------------------ international texts

long utf8_to_local(IPmcStringBuffer<char>* text) {
  // Converts in place. The buffer is assigned only at the end, so a text that fails to convert is
  // left as it was.
  if (text == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdUtf8AnsiString s;
  // A buffer without a string is passed as an empty text, so the converter is not handed a null
  // pointer.
  s.set_utf8_string(text->c_str() ? text->c_str() : "", static_cast<unsigned long>(text->length()));
  const char* local = s.get_ansi_string();
  // Failure is recognised by the address of ErrorString, not by its characters. Comparing contents
  // instead could mistake a real text for the error mark.
  if (local == CPmdUtf8AnsiString::ErrorString) return NPmdResult::NOT_BOUND;
  // The length comes from the converter because it can differ from the input's: a character of two
  // bytes in UTF-8 may take one in the local text. The converter object must live until this copy
  // is made.
  return text->assign(local, s.get_ansi_length());
}

// The mirror of utf8_to_local, used for texts about to be written. It has the same rules: null is
// refused, and the buffer changes only after a successful conversion.
long local_to_utf8(IPmcStringBuffer<char>* text) {
  if (text == nullptr) return NPmdResult::BAD_ARGUMENT;
  CPmdUtf8AnsiString s;
  s.set_ansi_string(text->c_str() ? text->c_str() : "", static_cast<unsigned long>(text->length()));
  const char* utf8 = s.get_utf8_string();
  if (utf8 == CPmdUtf8AnsiString::ErrorString) return NPmdResult::NOT_BOUND;
  return text->assign(utf8, s.get_utf8_length());
}

// Ties the two converters to the channel's charset hooks: device text becomes local text on a get,
// and local text becomes UTF-8 on a set. Swapping them would garble texts outside ASCII in both
// directions. The macro also defines the destructor, so a class listed below must not define its
// own.
#define QVNIC_I18N_HOOKS(cls)                                                                                  \
  cls::~cls() = default;                                                                                      \
  long cls::convert_charset_for_get(IPmcStringBuffer<char>* text) const { return utf8_to_local(text); }      \
  long cls::convert_charset_for_set(IPmcStringBuffer<char>* text) const { return local_to_utf8(text); }
QVNIC_I18N_HOOKS(CPmdQVNICI18NNetWareChannel)
QVNIC_I18N_HOOKS(CPmdQVNICI18NEtherTalkChannel)
QVNIC_I18N_HOOKS(CPmdQVNICI18NSMBChannel)
#undef QVNIC_I18N_HOOKS

// ------------------------------------------------------------ TCP/IP

CPmdQVNIC3TCPIP::CPmdQVNIC3TCPIP(CPmdDevice* device, const char* controller_index)
    : CPmdKCMITCPIP(device, controller_index), m_controller_index(controller_index ? controller_index : "") {}
CPmdQVNIC3TCPIP::~CPmdQVNIC3TCPIP() = default;

// The addressing method, unless ACCESS already holds its write.
long CPmdQVNIC3TCPIP::queue_addressing(IPmaDataAccess* access, long method) const {
  // The instance joins the controller index and the setting code; for controller "2" it is
  // "2.14130105".
  const std::string at = join(m_controller_index, Q::ADDRESSING_CODE);
  // Address and DHCP writes both need this one variable, and it must not be queued twice in a
  // request. The first write wins: after an address write has queued 3 (fixed), a DHCP write
  // wanting 6 finds the row, leaves the 3 and still returns 0.
  for (long i = 0; i < access->get_count(); ++i) {
    long id = 0;
    const char* where = nullptr;
    // The variable number alone is not enough, as the instance says which setting is written.
    // Entries whose number or instance cannot be read are passed over, and the null test protects
    // the string comparison.
    if (access->get_mib_id(i, &id) == 0 && id == K::DETAIL_WRITE_INTEGER && access->get_instance(i, &where) == 0 &&
        where != nullptr && at == where)
      return 0;
  }
  return access->add_write_number(K::DETAIL_WRITE_INTEGER, at.c_str(), NPmcAsnDatum::ASNTYPE_INTEGER, method);
}

// A new address takes effect with the fixed addressing method, so two variables are queued: the
// address octets and then the method. The text is passed on byte for byte, with no check here that
// it is a well-formed address.
long CPmdQVNIC3TCPIP::add_mib_for_set_IPAddress(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                                bool* lock) const {
  if (access == nullptr || data.type != Common::TYPE_TEXT) return NPmdResult::BAD_ARGUMENT;
  const std::string at = join(m_controller_index, Q::IP_ADDRESS_CODE);
  long rc = access->add_write(K::DETAIL_WRITE_OCTETS, at.c_str(), NPmcAsnDatum::ASNTYPE_OCTET_STRING,
                              data.text_bytes(), data.text_length());
  // Each step runs only if the one before it succeeded. Should the method fail to queue, the
  // address write is already in ACCESS, so a caller that gets an error must not send the request
  // as if it were complete.
  if (rc == 0) rc = queue_addressing(access, Q::ADDRESSING_FIXED);
  // The reset mode and the lock are asked for only once both writes are queued; on an error
  // neither is touched here.
  if (rc == 0) raise(mode, lock, NPmdDeviceResetMode::RESET_BY_DEVICE, true);
  return rc;
}

// Folds the two writes into a single entry for the address property. The method is looked at
// first, and the address row counts only if the method was accepted, so the entry carries the
// first failure in that order, or 0 when both went through.
long CPmdQVNIC3TCPIP::add_property_result_for_set_IPAddress(const IPmaDataAccess* reply, SetResults* results) const {
  const std::string method = join(m_controller_index, Q::ADDRESSING_CODE);
  IPmdObject::CSetPropertyResult r;
  r.id = NPmdTCPIPProperty::IP_ADDRESS;
  r.result = variable_result(reply, K::DETAIL_WRITE_INTEGER, method.c_str());
  if (r.result == 0) {
    const std::string address = join(m_controller_index, Q::IP_ADDRESS_CODE);
    r.result = variable_result(reply, K::DETAIL_WRITE_OCTETS, address.c_str());
  }
  // The entry is added on failure too, because the code inside it is how the caller learns of a
  // refused write.
  return results->add_tail(&r);
}

long CPmdQVNIC3TCPIP::add_mib_for_set_dhcpStatus(const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                                                 bool* lock) const {
  if (access == nullptr) return NPmdResult::BAD_ARGUMENT;
  // Any number other than 0 selects DHCP (6), and 0 selects the fixed method (3). Turning DHCP off
  // therefore queues no address.
  long rc = queue_addressing(access, data.get_number() != 0 ? Q::ADDRESSING_DHCP : Q::ADDRESSING_FIXED);
  if (rc == 0) raise(mode, lock, NPmdDeviceResetMode::RESET_BY_DEVICE, true);
  return rc;
}

// Reads the same row that an address write depends on. When one request sets both properties, a
// refused method shows up in both entries.
long CPmdQVNIC3TCPIP::add_property_result_for_set_dhcpStatus(const IPmaDataAccess* reply, SetResults* results) const {
  return add_set_result(results, reply, NPmdTCPIPProperty::DHCP_STATUS, K::DETAIL_WRITE_INTEGER,
                        join(m_controller_index, Q::ADDRESSING_CODE).c_str());
}

}  // namespace pmdqvnic

// ------------------------------------------------------------ web server

CPmdQVNICEWS::CPmdQVNICEWS(CPmdDevice* device, const char* controller_index) : CPmdKCMIEWS(device, controller_index) {}
CPmdQVNICEWS::~CPmdQVNICEWS() = default;

// Only the queueing step is replaced: the write is turned away before it can reach the device, and
// reading the count is left to the KCMI class.
long CPmdQVNICEWS::add_mib_for_set_maxConnections(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m,
                                                  bool* l) const {
  return add_mib_for_set_propertyReadOnly(d, a, m, l);
}
