// Classes shared by the SNMP layer's sources (not installed).
#pragma once

#include "PmcAsnDatum.h"
#include "pmaMibCatalog.h"
#include "pmaToolkit.h"
#include "pmcNetKit.h"
#include "pmsSnmpKit.h"

#include <memory>
#include <string>
#include <vector>

namespace fdsnmp {

bool is_number_type(long type);

// Sets net-snmp up once per process (no config files, no MIB files).
void init_library();

struct Releaser {
  template <typename T>
  void operator()(T* p) const {
    if (p) p->release();
  }
};
template <typename T>
using Owned = std::unique_ptr<T, Releaser>;

class CAsnValue final : public IPmcAsnObjectId {
 public:
  static CAsnValue* make_oid(std::vector<std::uint32_t> arcs);
  static CAsnValue* make_number(long type, long long number);
  static CAsnValue* make_bytes(long type, const void* bytes, std::size_t length);

  void release() override { delete this; }
  long get_type() const override { return type_; }
  unsigned long get_length() const override { return static_cast<unsigned long>(bytes_.size()); }
  const unsigned char* get_bytes() const override { return bytes_.data(); }
  long get_number(long long* out) const override;
  long get_text(std::string* out) const override;
  long copy(IPmcAsnDatum** out) const override;
  std::size_t get_arc_count() const override { return arcs_.size(); }
  const std::vector<std::uint32_t>& get_arcs() const override { return arcs_; }
  long append(const char* dotted) override;
  bool starts_with(const IPmcAsnObjectId* other) const override;
  long append_index(const IPmcAsnDatum* value, long option) override;
  long remove_index_prefix(const IPmcAsnObjectId* prefix) override;

 private:
  void refresh_bytes();
  long type_ = NPmcAsnDatum::ASNTYPE_NULL;
  long long number_ = 0;
  std::vector<unsigned char> bytes_;
  std::vector<std::uint32_t> arcs_;
};

// Deep copy of a value (null stays null); throws std::bad_alloc.
Owned<IPmcAsnDatum> clone_value(const IPmcAsnDatum* value);

struct Variable {
  long mib_id = 0;
  std::string instance;
  long status = 0;
  Owned<IPmcAsnDatum> value;

  Variable() = default;
  Variable(const Variable& o) : mib_id(o.mib_id), instance(o.instance), status(o.status),
                                value(clone_value(o.value.get())) {}
  Variable(Variable&&) = default;
  Variable& operator=(Variable&&) = default;
  Variable& operator=(const Variable& o) {
    if (this != &o) *this = Variable(o);
    return *this;
  }
};

class CDataAccess final : public IPmaDataAccess {
 public:
  void release() override { delete this; }
  long add_read(long mib_id, const char* instance) override;
  long add_write(long mib_id, const char* instance, long asn_type, const void* bytes,
                 unsigned long length) override;
  long add_write_number(long mib_id, const char* instance, long asn_type, long number) override;
  long get_count() const override { return static_cast<long>(vars.size()); }
  long get_mib_id(long index, long* out) const override;
  long get_instance(long index, const char** out) const override;
  long get_error_status(long index, long* out) const override;
  long get_value(long index, const IPmcAsnDatum** out) const override;
  long find_value(long mib_id, const char* instance, const IPmcAsnDatum** out) const override;
  long find_number(long mib_id, const char* instance, long* out) const override;
  void clear() override { vars.clear(); }
  long copy(IPmaDataAccess** out) const override;
  const char* get_sender_address() const override { return sender_text.c_str(); }
  long get_sender(IPmcNetworkAddress** out) const override;
  const char* get_notification_oid() const override { return notification.c_str(); }

  std::vector<Variable> vars;
  std::string sender_text;
  Owned<IPmcNetworkAddress> sender;
  std::string notification;
};

class CDataAccessListList final : public IPmaDataAccessListList {
 public:
  void release() override { delete this; }
  long get_count() const override { return static_cast<long>(columns.size()); }
  long get_list(long index, const IPmaDataAccess** out) const override;
  long find_list(long mib_id, const IPmaDataAccess** out) const override;

  std::vector<long> ids;
  std::vector<Owned<CDataAccess>> columns;
};

// A varbind as the net-snmp layer exchanges it.
struct Binding {
  std::vector<std::uint32_t> oid;
  const IPmcAsnDatum* value = nullptr;  // request: value to write (null for reads)
};
struct Answer {
  std::vector<std::uint32_t> oid;
  Owned<IPmcAsnDatum> value;  // null for an exception (noSuchObject, ...)
  bool exception = false;
};
struct Response {
  long error_status = 0;
  long error_index = 0;
  std::vector<Answer> answers;
};

// Where and how to reach one device: everything a session needs.
// Overwrites the text of S (a pass phrase, a community) before it is freed.
inline void wipe(std::string& s) {
  volatile char* p = s.data();
  for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
}

struct SessionSetup {
  SessionSetup() = default;
  SessionSetup(const SessionSetup&) = default;
  SessionSetup& operator=(const SessionSetup&) = default;
  ~SessionSetup() {
    wipe(community);
    wipe(auth_pass);
    wipe(priv_pass);
  }
  std::string host;  // numeric or name
  long address_kind = 1;
  unsigned short port = 161;
  unsigned long timeout_ms = 3000;
  unsigned long retries = 1;
  unsigned long max_message_size = 0;
  long version = 0;  // 0 v1, 1 v2c, 3 v3
  std::string community;
  std::string user, auth_pass, priv_pass, context;
  long level = 0, auth = 0, priv = 0;
  // What tells sessions apart: a digest of every field, so that the cache
  // keeps no community or pass phrase.
  std::string key() const;
};

// PDU kinds for exchange().
enum class Op { Get, GetNext, GetBulk, Set };

// Sends one request over the session for SETUP (opened on first use and kept
// by CACHE, which holds a bounded number of sessions and closes the least
// recently used and the idle ones) and waits for the answer.  0, -203 on time-out, or net-snmp's code.
class SessionCache;
long exchange(SessionCache* cache, const SessionSetup& setup, Op op,
              const std::vector<Binding>& request, Response* response, long max_repetitions = 0);
SessionCache* create_session_cache();
void destroy_session_cache(SessionCache* cache);

// The setup of a toolkit target; USE_WRITE picks the write community.
bool setup_of(const IPmaTargetBase* target, bool use_write, SessionSetup* setup);

}  // namespace fdsnmp
