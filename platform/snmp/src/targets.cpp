// Community (v1/v2c) and user-based (v3) targets.
#include "internal.h"

#include <new>

using namespace NPmaTarget;

namespace fdsnmp {
namespace {

// Keeps the settings of community and user-based SNMP targets and turns them into a SessionSetup
// for a session. A caller creates a target and fills it through its setters; setup_of then finds
// the concrete class and has it write its fields, with the shared base adding host, port, timeout
// and retries. Setters that can refuse a value return -2 and keep the old one. Targets live on the
// heap and are deleted through release.
template <typename Interface>
class CTargetCommon : public Interface {
 public:
  long set_address(const char* host, long address_kind, unsigned short port) override {
    // Both arguments are checked before a field is written, so a refused call leaves the previous
    // address whole. An empty host passes here and is refused by get_network_address.
    if (host == nullptr || (address_kind != 1 && address_kind != 2 && address_kind != 4)) return -2;
    host_ = host;
    address_kind_ = address_kind;
    port_ = port;
    return 0;
  }
  const char* get_address() const override { return host_.c_str(); }
  long get_address_kind() const override { return address_kind_; }
  unsigned short get_port() const override { return port_; }
  long get_network_address(IPmcNetworkAddress** out) const override {
    if (out == nullptr) return -2;
    if (host_.empty()) return -2;
    // *out is written even if the address cannot be created, so callers should go by the returned
    // code.
    long rc = 0;
    *out = pmc_create_network_address_from(host_.c_str(), port_, &rc);
    return rc;
  }
  void set_timeout(unsigned long ms) override { timeout_ = ms; }
  unsigned long get_timeout() const override { return timeout_; }
  void set_retry_count(unsigned long count) override { retries_ = count; }
  unsigned long get_retry_count() const override { return retries_; }
  void set_limit(unsigned long limit) override { limit_ = limit; }
  unsigned long get_limit() const override { return limit_; }

  // limit_ is not handed on, and other members of the setup keep the values they had before the
  // call.
  void fill(SessionSetup* s) const {
    s->host = host_;
    s->address_kind = address_kind_;
    s->port = port_;
    s->timeout_ms = timeout_;
    s->retries = retries_;
  }

 private:
  std::string host_;
  long address_kind_ = 1;
  // 161 is the standard port on which SNMP agents listen for requests.
  unsigned short port_ = 161;
  unsigned long timeout_ = 3000;
  unsigned long retries_ = 1;
  unsigned long limit_ = 0;
};

class CCommunityTarget final : public CTargetCommon<IPmaCommunityTarget> {
 public:
  void release() override { delete this; }
  const char* get_target_type_id() const override { return COMMUNITY_TARGET_ID; }
  long get_kind() const override { return KIND_COMMUNITY; }
  // The copy takes over all settings, the three communities included, and belongs to the caller,
  // who must release it.
  long clone(IPmaTargetBase** out) const override {
    if (out == nullptr) return -2;
    *out = new (std::nothrow) CCommunityTarget(*this);
    return *out ? 0 : -3;
  }
  // A value other than VERSION_2C silently becomes VERSION_1; get_version shows which one was
  // taken.
  void set_version(long version) override { version_ = version == VERSION_2C ? VERSION_2C : VERSION_1; }
  long get_version() const override { return version_; }
  long set_read_community(const char* c) override { return assign(read_, c); }
  const char* get_read_community() const override { return read_.c_str(); }
  long set_write_community(const char* c) override { return assign(write_, c); }
  const char* get_write_community() const override { return write_.c_str(); }
  long set_trap_community(const char* c) override { return assign(trap_, c); }
  const char* get_trap_community() const override { return trap_.c_str(); }

  // The trap community plays no part here. There is no fallback between the other two: with
  // use_write set and no write community given, the session gets an empty one.
  void fill_spec(bool use_write, SessionSetup* s) const {
    fill(s);
    s->version = version_;
    s->community = use_write ? write_ : read_;
  }

 private:
  // Null is refused and keeps the old text, while an empty string is accepted and clears the
  // field.
  static long assign(std::string& field, const char* text) {
    if (text == nullptr) return -2;
    field = text;
    return 0;
  }
  long version_ = VERSION_1;
  std::string read_, write_, trap_;
};

class CUSMTarget final : public CTargetCommon<IPmaUSMTarget> {
 public:
  // A clone holds its own copies of the passwords, so each object wipes its own when it is
  // deleted.
  ~CUSMTarget() override {
    wipe(auth_pass_);
    wipe(priv_pass_);
  }
  void release() override { delete this; }
  const char* get_target_type_id() const override { return USM_TARGET_ID; }
  long get_kind() const override { return KIND_USM; }
  long clone(IPmaTargetBase** out) const override {
    if (out == nullptr) return -2;
    *out = new (std::nothrow) CUSMTarget(*this);
    return *out ? 0 : -3;
  }
  long set_user_name(const char* u) override { return assign(user_, u); }
  const char* get_user_name() const override { return user_.c_str(); }
  // Level and protocols are checked one at a time and not against each other, so they can be set
  // in any order.
  long set_security_level(long level) override { return pick(level_, level, AUTH_PRIV); }
  long get_security_level() const override { return level_; }
  long set_auth_protocol(long p) override { return pick(auth_, p, AUTH_SHA512); }
  long get_auth_protocol() const override { return auth_; }
  long set_priv_protocol(long p) override { return pick(priv_, p, PRIV_AES256); }
  long get_priv_protocol() const override { return priv_; }
  // The passwords have no getter in this class; they leave it through fill_spec and clone.
  long set_auth_password(const char* p) override { return assign(auth_pass_, p); }
  long set_priv_password(const char* p) override { return assign(priv_pass_, p); }
  long set_context_name(const char* c) override { return assign(context_, c); }

  void fill_spec(SessionSetup* s) const {
    fill(s);
    // The version is fixed, as user-based security belongs to SNMPv3. The community in the setup
    // is left alone.
    s->version = 3;
    s->user = user_;
    s->level = level_;
    s->auth = auth_;
    s->priv = priv_;
    s->auth_pass = auth_pass_;
    s->priv_pass = priv_pass_;
    s->context = context_;
  }

 private:
  static void wipe(std::string& s) {
    // The bytes are about to be freed, so a compiler could drop plain writes to them as useless;
    // volatile makes it keep them.
    volatile char* p = s.data();
    for (std::size_t i = 0; i < s.size(); ++i) p[i] = 0;
  }
  static long assign(std::string& field, const char* text) {
    if (text == nullptr) return -2;
    field = text;
    return 0;
  }
  // Accepts 0 up to and including highest. With a highest of 3, the value 3 is stored, while 4 and
  // -1 give -2 and leave the field alone. A constant added above the present highest needs the
  // bound in its setter raised.
  static long pick(long& field, long value, long highest) {
    if (value < 0 || value > highest) return -2;
    field = value;
    return 0;
  }
  std::string user_, auth_pass_, priv_pass_, context_;
  long level_ = NO_AUTH_NO_PRIV, auth_ = AUTH_NONE, priv_ = PRIV_NONE;
};

}  // namespace

// The class of the target decides which fields are written. Null or another implementation gives
// false with the setup untouched, and use_write has no effect on a user-based target.
bool setup_of(const IPmaTargetBase* target, bool use_write, SessionSetup* setup) {
  if (auto* c = dynamic_cast<const CCommunityTarget*>(target)) {
    c->fill_spec(use_write, setup);
    return true;
  }
  if (auto* u = dynamic_cast<const CUSMTarget*>(target)) {
    u->fill_spec(setup);
    return true;
  }
  return false;
}

}  // namespace fdsnmp

IPmaCommunityTarget* pma_create_community_target(long* result) {
  auto* t = new (std::nothrow) fdsnmp::CCommunityTarget();
  // A caller that passes no result pointer can still tell failure by the null return.
  if (result) *result = t ? 0 : -3;
  return t;
}

IPmaUSMTarget* pma_create_usm_target(long* result) {
  auto* t = new (std::nothrow) fdsnmp::CUSMTarget();
  if (result) *result = t ? 0 : -3;
  return t;
}
