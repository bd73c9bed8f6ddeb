// Requests over net-snmp's single-session interface: one session per device
// and credentials, opened on first use, each used by one thread at a time.
// Each open session holds a socket, so only a bounded number are kept.
#include "internal.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <chrono>
#include <cstring>
#include <list>
#include <mutex>
#include <unordered_map>

namespace fdsnmp {
namespace {

std::once_flag g_init;

}  // namespace

void init_library() {
  std::call_once(g_init, [] {
    // Only our own settings count: no user or system snmp.conf, no MIB
    // files, no persistent state written anywhere.
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_LOAD_HOST_FILES, 1);
    netsnmp_set_mib_directory("");
    // A handler that drops everything keeps the library off stderr.
    netsnmp_register_loghandler(NETSNMP_LOGHANDLER_NONE, LOG_DEBUG);
    init_snmp("fleetdesk");
  });
}

namespace {

const oid* auth_oid(long protocol, size_t* length) {
  switch (protocol) {
    case NPmaTarget::AUTH_MD5: *length = OID_LENGTH(usmHMACMD5AuthProtocol); return usmHMACMD5AuthProtocol;
    case NPmaTarget::AUTH_SHA: *length = OID_LENGTH(usmHMACSHA1AuthProtocol); return usmHMACSHA1AuthProtocol;
    case NPmaTarget::AUTH_SHA224: *length = OID_LENGTH(usmHMAC128SHA224AuthProtocol); return usmHMAC128SHA224AuthProtocol;
    case NPmaTarget::AUTH_SHA256: *length = OID_LENGTH(usmHMAC192SHA256AuthProtocol); return usmHMAC192SHA256AuthProtocol;
    case NPmaTarget::AUTH_SHA384: *length = OID_LENGTH(usmHMAC256SHA384AuthProtocol); return usmHMAC256SHA384AuthProtocol;
    case NPmaTarget::AUTH_SHA512: *length = OID_LENGTH(usmHMAC384SHA512AuthProtocol); return usmHMAC384SHA512AuthProtocol;
    default: *length = 0; return nullptr;
  }
}

const oid* priv_oid(long protocol, size_t* length) {
  switch (protocol) {
    case NPmaTarget::PRIV_DES: *length = OID_LENGTH(usmDESPrivProtocol); return usmDESPrivProtocol;
    case NPmaTarget::PRIV_AES: *length = OID_LENGTH(usmAESPrivProtocol); return usmAESPrivProtocol;
    case NPmaTarget::PRIV_AES192: *length = OID_LENGTH(usmAES192PrivProtocol); return usmAES192PrivProtocol;
    case NPmaTarget::PRIV_AES256: *length = OID_LENGTH(usmAES256PrivProtocol); return usmAES256PrivProtocol;
    default: *length = 0; return nullptr;
  }
}

long map_error(int liberr) {
  if (liberr == SNMPERR_TIMEOUT) return NPmaError::ERR_TIMEOUT;
  return liberr < 0 ? liberr : NPmaError::ERR_SESSION;
}

struct Session {
  std::mutex lock;
  void* handle = nullptr;
  ~Session() {
    if (handle) snmp_sess_close(handle);
  }
};

long open_session(const SessionSetup& setup, void** handle) {
  init_library();
  netsnmp_session s;
  snmp_sess_init(&s);
  std::string host = setup.host;
  if (setup.address_kind == 2) return -5;  // no IPX transport here
  std::string peer = (setup.address_kind == 4 || host.find(':') != std::string::npos)
                         ? "udp6:[" + host + "]:" + std::to_string(setup.port)
                         : "udp:" + host + ":" + std::to_string(setup.port);
  s.peername = peer.data();
  s.timeout = static_cast<long>(setup.timeout_ms) * 1000L;
  s.retries = static_cast<int>(setup.retries);
  if (setup.max_message_size) s.rcvMsgMaxSize = setup.max_message_size;
  std::string community;  // v1 and v2c only
  std::string user = setup.user, context = setup.context;
  if (setup.version == 3) {
    s.version = SNMP_VERSION_3;
    s.securityName = user.data();
    s.securityNameLen = user.size();
    s.securityModel = SNMP_SEC_MODEL_USM;
    s.securityLevel = setup.level == NPmaTarget::AUTH_PRIV     ? SNMP_SEC_LEVEL_AUTHPRIV
                      : setup.level == NPmaTarget::AUTH_NO_PRIV ? SNMP_SEC_LEVEL_AUTHNOPRIV
                                                               : SNMP_SEC_LEVEL_NOAUTH;
    if (!context.empty()) {
      s.contextName = context.data();
      s.contextNameLen = context.size();
    }
    if (setup.level >= NPmaTarget::AUTH_NO_PRIV) {
      size_t len = 0;
      const oid* a = auth_oid(setup.auth, &len);
      if (a == nullptr) return NPmaError::ERR_BAD_VALUE;
      s.securityAuthProto = snmp_duplicate_objid(a, len);
      s.securityAuthProtoLen = len;
      s.securityAuthKeyLen = USM_AUTH_KU_LEN;
      if (generate_Ku(s.securityAuthProto, static_cast<u_int>(len),
                      reinterpret_cast<const u_char*>(setup.auth_pass.data()), setup.auth_pass.size(),
                      s.securityAuthKey, &s.securityAuthKeyLen) != SNMPERR_SUCCESS) {
        SNMP_FREE(s.securityAuthProto);
        return NPmaError::ERR_BAD_VALUE;
      }
    }
    if (setup.level == NPmaTarget::AUTH_PRIV) {
      size_t len = 0;
      const oid* p = priv_oid(setup.priv, &len);
      if (p == nullptr) {
        SNMP_FREE(s.securityAuthProto);
        return NPmaError::ERR_BAD_VALUE;
      }
      s.securityPrivProto = snmp_duplicate_objid(p, len);
      s.securityPrivProtoLen = len;
      s.securityPrivKeyLen = USM_PRIV_KU_LEN;
      if (generate_Ku(s.securityAuthProto, static_cast<u_int>(s.securityAuthProtoLen),
                      reinterpret_cast<const u_char*>(setup.priv_pass.data()), setup.priv_pass.size(),
                      s.securityPrivKey, &s.securityPrivKeyLen) != SNMPERR_SUCCESS) {
        SNMP_FREE(s.securityAuthProto);
        SNMP_FREE(s.securityPrivProto);
        return NPmaError::ERR_BAD_VALUE;
      }
    }
  } else {
    s.version = setup.version == 1 ? SNMP_VERSION_2c : SNMP_VERSION_1;
    community = setup.community;
    s.community = reinterpret_cast<u_char*>(community.data());
    s.community_len = community.size();
  }
  *handle = snmp_sess_open(&s);
  // snmp_sess_open copies what it keeps; the key material goes now.
  wipe(community);
  std::memset(s.securityAuthKey, 0, sizeof s.securityAuthKey);
  std::memset(s.securityPrivKey, 0, sizeof s.securityPrivKey);
  SNMP_FREE(s.securityAuthProto);
  SNMP_FREE(s.securityPrivProto);
  if (*handle == nullptr) {
    int liberr = snmp_errno;
    return liberr == SNMPERR_TIMEOUT ? NPmaError::ERR_TIMEOUT
                                     : (liberr < 0 ? liberr : NPmaError::ERR_SESSION);
  }
  return 0;
}

int pdu_command(Op op) {
  switch (op) {
    case Op::Get: return SNMP_MSG_GET;
    case Op::GetNext: return SNMP_MSG_GETNEXT;
    case Op::GetBulk: return SNMP_MSG_GETBULK;
    case Op::Set: return SNMP_MSG_SET;
  }
  return SNMP_MSG_GET;
}

long add_binding(netsnmp_pdu* pdu, const Binding& b) {
  std::vector<oid> name(b.oid.begin(), b.oid.end());
  const IPmcAsnDatum* v = b.value;
  if (v == nullptr) {
    snmp_add_null_var(pdu, name.data(), name.size());
    return 0;
  }
  long type = v->get_type();
  long long n = 0;
  switch (type) {
    case NPmcAsnDatum::ASNTYPE_INTEGER: {
      v->get_number(&n);
      long x = static_cast<long>(n);
      snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_INTEGER, &x, sizeof x);
      return 0;
    }
    case NPmcAsnDatum::ASNTYPE_COUNTER32: case NPmcAsnDatum::ASNTYPE_GAUGE32: case NPmcAsnDatum::ASNTYPE_TIMETICKS: {
      v->get_number(&n);
      u_long x = static_cast<u_long>(n) & 0xffffffffUL;
      snmp_pdu_add_variable(pdu, name.data(), name.size(), static_cast<u_char>(type), &x, sizeof x);
      return 0;
    }
    case NPmcAsnDatum::ASNTYPE_COUNTER64: {
      v->get_number(&n);
      counter64 c{static_cast<u_long>(static_cast<unsigned long long>(n) >> 32),
                  static_cast<u_long>(static_cast<unsigned long long>(n) & 0xffffffffULL)};
      snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_COUNTER64, &c, sizeof c);
      return 0;
    }
    case NPmcAsnDatum::ASNTYPE_OBJECT_ID: {
      auto* id = dynamic_cast<const IPmcAsnObjectId*>(v);
      if (id == nullptr) return NPmaError::ERR_BAD_VALUE;
      std::vector<oid> arcs(id->get_arcs().begin(), id->get_arcs().end());
      snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OBJECT_ID, arcs.data(),
                            arcs.size() * sizeof(oid));
      return 0;
    }
    case NPmcAsnDatum::ASNTYPE_OCTET_STRING: case NPmcAsnDatum::ASNTYPE_OPAQUE: case NPmcAsnDatum::ASNTYPE_IPADDRESS:
    case NPmcAsnDatum::ASNTYPE_NULL:
      snmp_pdu_add_variable(pdu, name.data(), name.size(), static_cast<u_char>(type), v->get_bytes(),
                            v->get_length());
      return 0;
    default:
      return NPmaError::ERR_BAD_VALUE;
  }
}

}  // namespace

// Turns a received varbind into our value; null for the v2 exceptions.
IPmcAsnDatum* value_of(const netsnmp_variable_list* vb) {
  switch (vb->type) {
    case ASN_INTEGER:
      return CAsnValue::make_number(NPmcAsnDatum::ASNTYPE_INTEGER, *vb->val.integer);
    case ASN_COUNTER: case ASN_GAUGE: case ASN_TIMETICKS:
      return CAsnValue::make_number(vb->type, static_cast<long long>(*vb->val.integer & 0xffffffffUL));
    case ASN_COUNTER64:
      return CAsnValue::make_number(
          NPmcAsnDatum::ASNTYPE_COUNTER64,
          static_cast<long long>((static_cast<unsigned long long>(vb->val.counter64->high) << 32) |
                                 (vb->val.counter64->low & 0xffffffffULL)));
    case ASN_OBJECT_ID:
      return CAsnValue::make_oid(std::vector<std::uint32_t>(
          vb->val.objid, vb->val.objid + vb->val_len / sizeof(oid)));
    case ASN_OCTET_STR: case ASN_OPAQUE: case ASN_IPADDRESS: case ASN_BIT_STR:
      return CAsnValue::make_bytes(vb->type == ASN_BIT_STR ? long{NPmcAsnDatum::ASNTYPE_OCTET_STRING} : long{vb->type},
                                   vb->val.string, vb->val_len);
    case ASN_NULL:
      return CAsnValue::make_bytes(NPmcAsnDatum::ASNTYPE_NULL, nullptr, 0);
    default:
      return nullptr;
  }
}

std::string SessionSetup::key() const {
  std::string text = std::to_string(version) + '|' + host + '|' + std::to_string(address_kind) + '|' +
                     std::to_string(port) + '|' + std::to_string(timeout_ms) + '|' + std::to_string(retries) +
                     '|' + std::to_string(max_message_size) + '|' + std::to_string(level) + '|' +
                     std::to_string(auth) + '|' + std::to_string(priv) + '|' + std::to_string(community.size()) +
                     ':' + community + '|' + std::to_string(user.size()) + ':' + user + '|' +
                     std::to_string(auth_pass.size()) + ':' + auth_pass + '|' + std::to_string(priv_pass.size()) +
                     ':' + priv_pass + '|' + context;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  const bool ok = EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) == 1;
  OPENSSL_cleanse(text.data(), text.size());
  // Without a digest no session is shared: an empty key is never cached.
  return ok ? std::string(reinterpret_cast<const char*>(digest), length) : std::string();
}

// The open sessions, most recently used first.  At most kMaxSessions are
// kept, and one unused for kIdle is closed at the next request; a session
// still in use by a request is closed when that request ends.
class SessionCache {
 public:
  static constexpr std::size_t kMaxSessions = 32;
  static constexpr std::chrono::seconds kIdle{60};

  std::shared_ptr<Session> find(const SessionSetup& setup, long* rc) {
    const std::string key = setup.key();
    const auto now = std::chrono::steady_clock::now();
    std::shared_ptr<Session> s;
    {
      std::lock_guard<std::mutex> g(lock_);
      while (!used_.empty() && now - used_.back().last_use > kIdle) drop_last();
      auto found = key.empty() ? index_.end() : index_.find(key);
      if (found != index_.end()) {
        used_.splice(used_.begin(), used_, found->second);
        used_.front().last_use = now;
        s = used_.front().session;
      } else {
        s = std::make_shared<Session>();
        if (!key.empty()) {
          used_.push_front(Entry{key, s, now});
          index_[key] = used_.begin();
          while (used_.size() > kMaxSessions) drop_last();
        }
      }
    }
    std::lock_guard<std::mutex> g(s->lock);
    if (s->handle == nullptr) {
      *rc = open_session(setup, &s->handle);
      if (s->handle == nullptr) {
        if (*rc == 0) *rc = NPmaError::ERR_SESSION;
        forget(key, s);  // the next request tries afresh, and nothing is kept meanwhile
      }
    }
    return s;
  }

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<Session> session;
    std::chrono::steady_clock::time_point last_use;
  };

  void drop_last() {
    index_.erase(used_.back().key);
    used_.pop_back();
  }

  void forget(const std::string& key, const std::shared_ptr<Session>& session) {
    std::lock_guard<std::mutex> g(lock_);
    auto found = index_.find(key);
    if (found == index_.end() || found->second->session != session) return;
    used_.erase(found->second);
    index_.erase(found);
  }

  std::mutex lock_;
  std::list<Entry> used_;
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

SessionCache* create_session_cache() { return new SessionCache(); }
void destroy_session_cache(SessionCache* cache) { delete cache; }

long exchange(SessionCache* cache, const SessionSetup& setup, Op op, const std::vector<Binding>& request,
              Response* response, long max_repetitions) {
  long rc = 0;
  std::shared_ptr<Session> session = cache->find(setup, &rc);
  if (rc != 0) return rc;
  std::lock_guard<std::mutex> g(session->lock);
  if (session->handle == nullptr) return NPmaError::ERR_SESSION;
  netsnmp_pdu* pdu = snmp_pdu_create(pdu_command(op));
  if (pdu == nullptr) return -3;
  if (op == Op::GetBulk) {
    pdu->non_repeaters = 0;
    pdu->max_repetitions = max_repetitions > 0 ? max_repetitions : 10;
  }
  for (const auto& b : request) {
    long added = add_binding(pdu, b);
    if (added != 0) {
      snmp_free_pdu(pdu);
      return added;
    }
  }
  netsnmp_pdu* reply = nullptr;
  int status = snmp_sess_synch_response(session->handle, pdu, &reply);
  if (status != STAT_SUCCESS || reply == nullptr) {
    int liberr = 0, syserr = 0;
    char* text = nullptr;
    snmp_sess_error(session->handle, &liberr, &syserr, &text);
    SNMP_FREE(text);
    // Some failures (a report such as a wrong digest) are kept only in the
    // session's own error field.
    if (liberr == 0) {
      netsnmp_session* ss = snmp_sess_session(session->handle);
      if (ss) liberr = ss->s_snmp_errno;
    }
    if (reply) snmp_free_pdu(reply);
    return status == STAT_TIMEOUT ? NPmaError::ERR_TIMEOUT : map_error(liberr);
  }
  response->error_status = reply->errstat;
  response->error_index = reply->errindex;
  response->answers.clear();
  for (netsnmp_variable_list* vb = reply->variables; vb; vb = vb->next_variable) {
    Answer a;
    a.oid.assign(vb->name, vb->name + vb->name_length);
    a.exception = vb->type == SNMP_NOSUCHOBJECT || vb->type == SNMP_NOSUCHINSTANCE ||
                  vb->type == SNMP_ENDOFMIBVIEW;
    if (!a.exception) a.value.reset(value_of(vb));
    response->answers.push_back(std::move(a));
  }
  snmp_free_pdu(reply);
  return 0;
}

}  // namespace fdsnmp
