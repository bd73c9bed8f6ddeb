/*
 * Asks one host for a single SNMP object with a GET and returns the answering target's address
 * text together with the value as text. The PDU, address and target are built in turn, joined in a
 * request and sent through a manager; the answer is then checked and put into a small result
 * object. Each failing step returns its own code at once, and the Owned guards release whatever
 * exists by then. The caller's pointer is set only on success and must not be read after an error.
 */
#include "pmsSysObjectId.h"

#include "CPmcString.h"
#include "PmcAsnDatum.h"
#include "pmcNetKit.h"
#include "pmsSnmpKit.h"

#include <memory>
#include <new>

namespace NHarrowApplication::NSNMPSysObjectID {
namespace {

struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

// The final .0 names the single instance of a scalar object, which a GET has to include.
constexpr const char* kSysObjectIdOid = "1.3.6.1.2.1.1.2.0";
constexpr unsigned long kMaxMessageSize = 1400;

class CSysObjectID final : public ISysObjectID {
 public:
  CSysObjectID(const char* host, const char* id) : host_(host), id_(id) {}
  // The object deletes itself, so it must come from new and the pointer is dead after this call.
  void release() override { delete this; }
  const char* get_host() const override { return host_.c_str(); }
  const char* get_sys_object_id() const override { return id_.c_str(); }

 private:
  CPmcString host_, id_;
};

}  // namespace

long GetSysObjectID(const char* host, unsigned short port, const char* community, unsigned long timeout,
                    unsigned long retry_count, ISysObjectID** out) {
  if (out == nullptr) return -2;
  if (host == nullptr || community == nullptr) return -2;
  long rc = 0;
  Owned<IPmsPdu> pdu(pms_create_pdu(&rc));
  if (!pdu) return rc;
  if ((rc = pdu->set_type(NPmsSnmp::PDU_GET)) != 0) return rc;
  Owned<IPmcAsnObjectId> oid(pmc_create_asn_object_id(kSysObjectIdOid, &rc));
  if (!oid) return rc;
  if ((rc = pdu->add_variable(oid.get(), nullptr)) != 0) return rc;

  Owned<IPmcNetworkAddress> address(pmc_create_network_address(&rc));
  if (!address) return rc;
  if ((rc = address->set_host(host)) != 0) return rc;
  if ((rc = address->set_port(port)) != 0) return rc;

  Owned<IPmsTarget> target(pms_create_target(&rc));
  if (!target) return rc;
  // The chain stops at the first setter that fails, so rc holds exactly that setter's code.
  if ((rc = target->set_version(0)) != 0 || (rc = target->set_community(community)) != 0 ||
      (rc = target->set_timeout(timeout)) != 0 || (rc = target->set_retry_count(retry_count)) != 0 ||
      (rc = target->set_max_message_size(kMaxMessageSize)) != 0 || (rc = target->set_address(address.get())) != 0)
    return rc;

  Owned<IPmsSnmpManager> manager(pms_create_snmp_manager(&rc));
  if (!manager) return rc;
  // Declared last among the guards and so released first, before the manager, target and PDU it
  // works with.
  Owned<IPmsRequest> request(pms_create_request(&rc));
  if (!request) return rc;
  if ((rc = request->set_pdu(pdu.get())) != 0 || (rc = request->set_target(target.get())) != 0) return rc;
  if ((rc = manager->send(request.get())) != 0) return rc;

  const IPmsPdu* response = request->get_response();
  const IPmcAsnDatum* value = nullptr;
  // A send that returned 0 is not enough: an SNMP error status, an empty variable list or a
  // missing value also ends the call, with -1.
  if (response == nullptr || response->get_error_status() != 0 || response->get_count() < 1 ||
      response->get_variable(0, nullptr, &value) != 0 || value == nullptr)
    return -1;
  std::string id;
  // Read from the request's target after the send, not from the host argument, so the two texts
  // may differ.
  const char* host_text = request->get_target() ? request->get_target()->get_address_text() : nullptr;
  if (value->get_text(&id) != 0 || id.empty() || host_text == nullptr || *host_text == '\0') return -1;
  auto* result = new (std::nothrow) CSysObjectID(host_text, id.c_str());
  if (result == nullptr) return -3;
  *out = result;
  return 0;
}

}  // namespace NHarrowApplication::NSNMPSysObjectID
