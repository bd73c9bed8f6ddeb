// Raw requests on OIDs (pms_create_*) and the trap data access.
#include "internal.h"

#include <new>

namespace fdsnmp {
namespace {

// Builds SNMP requests from PDUs and targets, sends them through a session cache and turns the
// answers into a response PDU; it also matches the variables of a received trap to MIB ids. A
// request takes copies of its PDU and its target, so later changes to the originals do not reach
// it, and both must be set before send. Calls answer 0 for success, -2 for an unusable argument
// and -3 when memory runs out, and send also passes on the codes of exchange.
struct RawVar {
  Owned<IPmcAsnObjectId> oid;
  Owned<IPmcAsnDatum> value;
};

// A null from make_oid becomes bad_alloc, so code that copies several OIDs can build them in a row
// and map failure to -3 in one catch.
Owned<IPmcAsnObjectId> oid_copy(const std::vector<std::uint32_t>& arcs) {
  IPmcAsnObjectId* id = CAsnValue::make_oid(arcs);
  if (id == nullptr) throw std::bad_alloc();
  return Owned<IPmcAsnObjectId>(id);
}

class CPdu final : public IPmsPdu {
 public:
  void release() override { delete this; }
  long set_type(long type) override {
    if (type != NPmsSnmp::PDU_GET && type != NPmsSnmp::PDU_GET_NEXT && type != NPmsSnmp::PDU_SET) return -2;
    type_ = type;
    return 0;
  }
  long get_type() const override { return type_; }
  long add_variable(const IPmcAsnObjectId* oid, const IPmcAsnDatum* value) override {
    if (oid == nullptr) return -2;
    try {
      // The pair is completed before it enters vars, so a copy that fails leaves the list as it
      // was.
      RawVar v;
      v.oid = oid_copy(oid->get_arcs());
      v.value = clone_value(value);
      vars.push_back(std::move(v));
      return 0;
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }
  long get_count() const override { return static_cast<long>(vars.size()); }
  // Lends pointers to objects that the PDU goes on owning, so they must not be used after its
  // release. Either output may be null when the caller wants just the other.
  long get_variable(long index, const IPmcAsnObjectId** oid, const IPmcAsnDatum** value) const override {
    if (index < 0 || index >= get_count()) return -2;
    if (oid) *oid = vars[index].oid.get();
    if (value) *value = vars[index].value.get();
    return 0;
  }
  long get_error_status() const override { return error_status; }
  long get_error_index() const override { return error_index; }

  // Copies OIDs and values one by one, because each RawVar owns its objects and two PDUs cannot
  // share them. The error fields are carried over too.
  CPdu* clone() const {
    auto* c = new CPdu();
    c->type_ = type_;
    c->error_status = error_status;
    c->error_index = error_index;
    for (const auto& v : vars) {
      RawVar r;
      r.oid = oid_copy(v.oid->get_arcs());
      r.value = clone_value(v.value.get());
      c->vars.push_back(std::move(r));
    }
    return c;
  }

  std::vector<RawVar> vars;
  long error_status = 0, error_index = 0;

 private:
  long type_ = NPmsSnmp::PDU_GET;
};

class CPmsTarget final : public IPmsTarget {
 public:
  void release() override { delete this; }
  long set_version(long v) override {
    // 0 and 1 are the numbers that SNMP messages carry for v1 and v2c.
    if (v != 0 && v != 1) return -2;
    setup.version = v;
    return 0;
  }
  long set_community(const char* c) override {
    if (c == nullptr) return -2;
    setup.community = c;
    return 0;
  }
  long set_timeout(unsigned long ms) override {
    setup.timeout_ms = ms;
    return 0;
  }
  long set_retry_count(unsigned long n) override {
    setup.retries = n;
    return 0;
  }
  long set_max_message_size(unsigned long bytes) override {
    setup.max_message_size = bytes;
    return 0;
  }
  long set_address(const IPmcNetworkAddress* a) override {
    // An address without text is refused because send takes an empty host to mean that no address
    // was set.
    if (a == nullptr || a->get_address_text()[0] == '\0') return -2;
    setup.host = a->get_address_text();
    setup.address_kind = a->get_kind();
    setup.port = a->get_port();
    text = setup.host;
    return 0;
  }
  const char* get_address_text() const override { return text.c_str(); }

  SessionSetup setup;
  std::string text;
};

class CRequest final : public IPmsRequest {
 public:
  void release() override { delete this; }
  long set_pdu(const IPmsPdu* pdu) override {
    // The cast yields null both for a null argument and for another implementation of IPmsPdu, so
    // one test covers both.
    auto* p = dynamic_cast<const CPdu*>(pdu);
    if (p == nullptr) return -2;
    try {
      // The clone is made before reset runs, so running out of memory keeps the earlier PDU.
      pdu_.reset(p->clone());
      return 0;
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }
  long set_target(const IPmsTarget* target) override {
    auto* t = dynamic_cast<const CPmsTarget*>(target);
    if (t == nullptr) return -2;
    // On -3 the request is left without a target, and send then answers -2 until a later call
    // succeeds.
    target_.reset(new (std::nothrow) CPmsTarget(*t));
    return target_ ? 0 : -3;
  }
  const IPmsTarget* get_target() const override { return target_.get(); }
  // Null until a send has succeeded. The request owns the response and replaces it on the next
  // successful send, which ends pointers taken from the old one.
  const IPmsPdu* get_response() const override { return response_.get(); }

  Owned<CPdu> pdu_, response_;
  Owned<CPmsTarget> target_;
};

class CSnmpManager final : public IPmsSnmpManager {
 public:
  CSnmpManager() : sessions_(create_session_cache()) {}
  ~CSnmpManager() override { destroy_session_cache(sessions_); }
  void release() override { delete this; }

  long send(IPmsRequest* request) override {
    auto* r = dynamic_cast<CRequest*>(request);
    if (r == nullptr || !r->pdu_ || !r->target_ || r->target_->setup.host.empty()) return -2;
    try {
      std::vector<Binding> bindings;
      // The binding gets a bare pointer while the PDU keeps the value, so pdu_ must stay in place
      // until exchange has returned.
      for (const auto& v : r->pdu_->vars) bindings.push_back(Binding{v.oid->get_arcs(), v.value.get()});
      Op op = r->pdu_->get_type() == NPmsSnmp::PDU_SET       ? Op::Set
              : r->pdu_->get_type() == NPmsSnmp::PDU_GET_NEXT ? Op::GetNext
                                                              : Op::Get;
      Response resp;
      long rc = exchange(sessions_, r->target_->setup, op, bindings, &resp);
      // An earlier response stays in the request after a failure, so callers must look at the
      // return code before they read get_response.
      if (rc != 0) return rc;
      Owned<CPdu> out(new CPdu());
      // An error status in the answer does not make send fail: it still returns 0, and the caller
      // has to check the response for it.
      out->error_status = resp.error_status;
      out->error_index = resp.error_index;
      for (auto& a : resp.answers) {
        RawVar v;
        v.oid = oid_copy(a.oid);
        v.value = std::move(a.value);
        out->vars.push_back(std::move(v));
      }
      // Replaced last, so that running out of memory while the answers are converted keeps the
      // previous response.
      r->response_ = std::move(out);
      return 0;
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }

 private:
  SessionCache* sessions_;
};

template <typename T>
T* give(T* object, long* result) {
  if (result) *result = object ? 0 : -3;
  return object;
}

}  // namespace
}  // namespace fdsnmp

IPmsPdu* pms_create_pdu(long* result) { return fdsnmp::give(new (std::nothrow) fdsnmp::CPdu(), result); }
IPmsTarget* pms_create_target(long* result) {
  return fdsnmp::give(new (std::nothrow) fdsnmp::CPmsTarget(), result);
}
IPmsSnmpManager* pms_create_snmp_manager(long* result) {
  // A nothrow new would cover just the manager's own memory; the catch also covers a bad_alloc
  // thrown by its constructor.
  try {
    return fdsnmp::give(new fdsnmp::CSnmpManager(), result);
  } catch (const std::bad_alloc&) {
    return fdsnmp::give<fdsnmp::CSnmpManager>(nullptr, result);
  }
}
IPmsRequest* pms_create_request(long* result) {
  return fdsnmp::give(new (std::nothrow) fdsnmp::CRequest(), result);
}

IPmaDataAccess* pma_create_trap_data_access(IPmaMibCatalog* catalog, const IPmaDataAccess* trap_template,
                                            const IPmsTrap* trap, long* result) {
  auto fail = [result](long code) -> IPmaDataAccess* {
    if (result) *result = code;
    return nullptr;
  };
  if (catalog == nullptr || trap_template == nullptr || trap == nullptr) return fail(-2);
  try {
    // The template's objects, longest OID first so that the most specific wins.
    std::vector<std::pair<std::vector<std::uint32_t>, long>> known;
    for (long i = 0; i < trap_template->get_count(); ++i) {
      long id = 0;
      trap_template->get_mib_id(i, &id);
      std::vector<std::uint32_t> oid;
      // Template objects that the catalog cannot resolve are left out, so they match no variable.
      if (catalog->resolve(id, nullptr, &oid) == 0) known.emplace_back(std::move(oid), id);
    }
    fdsnmp::Owned<fdsnmp::CDataAccess> out(new fdsnmp::CDataAccess());
    for (long i = 0; i < trap->get_count(); ++i) {
      const IPmcAsnObjectId* oid = nullptr;
      const IPmcAsnDatum* value = nullptr;
      trap->get_variable(i, &oid, &value);
      const auto& arcs = oid->get_arcs();
      fdsnmp::Variable v;
      // Stands when no template object matches: the instance is then the variable's full OID.
      v.instance = NPmcAsnDatum::format_oid(arcs);
      std::size_t best = 0;
      for (const auto& [prefix, id] : known) {
        // best holds the longest match so far, so a more specific object wins wherever it stands
        // in known. Of two equal prefixes the first is kept, and an empty one cannot match, as its
        // size is not above 0.
        if (prefix.size() <= arcs.size() && prefix.size() > best &&
            std::equal(prefix.begin(), prefix.end(), arcs.begin())) {
          best = prefix.size();
          v.mib_id = id;
          // The instance is what follows the prefix: for the object 1.3.6.1.2.1.2.2.1.8 and the
          // variable 1.3.6.1.2.1.2.2.1.8.3, best becomes 10 and the arc 3 is left.
          v.instance = NPmcAsnDatum::format_oid(
              std::vector<std::uint32_t>(arcs.begin() + static_cast<long>(prefix.size()), arcs.end()));
        }
      }
      v.value = fdsnmp::clone_value(value);
      out->vars.push_back(std::move(v));
    }
    out->sender_text = trap->get_sender_text();
    if (trap->get_sender()) {
      IPmcNetworkAddress* a = nullptr;
      // The trap keeps its own address object, so the result needs a copy. If that fails, out
      // frees what was built so far.
      long rc = trap->get_sender()->copy(&a);
      if (rc != 0) return fail(rc);
      out->sender.reset(a);
    }
    out->notification = trap->get_notification_oid();
    if (result) *result = 0;
    return out.release();
  } catch (const std::bad_alloc&) {
    return fail(-3);
  }
}
