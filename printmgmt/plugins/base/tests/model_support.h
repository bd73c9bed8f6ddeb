// Test subclasses of the object classes: every step a class leaves to its
// plug-in reads or writes the test objects (testText for text properties,
// testNumber for the others) and notes its call, so that the tests see
// which steps a converter reached and what the device answered.
#pragma once

#include "support.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace pmdtest {

using IPmd = IPmdObject;
using CData = IPmd::CPropertyCommon::CData;
using EType = IPmd::CPropertyCommon::EDataType;
using GetResults = IPmcPtrList<IPmd::CGetPropertyResult>;
using SetResults = IPmcPtrList<IPmd::CSetPropertyResult>;

// Text properties share one object and the others share another, so two writes of the same sort
// differ only in the values sent; tests that search the peer's log need distinct values for that
// reason.
inline constexpr long kTestColumnMib = 9001, kTestTextMib = 9002, kTestNumberMib = 9003;

// What a set step does besides writing: the level, wait mode and lock wish
// it reports, or the error it fails with (then it writes nothing).
struct Effect {
  // These defaults apply to members left out of a braced list; an explicit {} for the wait mode
  // gives the enumeration's zero value instead.
  NPmdDeviceResetMode::EResetMode level = NPmdDeviceResetMode::RESET_NONE;
  NPmdSetPropertyMode::EWaitMode wait = NPmdSetPropertyMode::WAIT_FOR_STARTUP;
  bool lock = false;
  long rc = 0;
};

// The bodies of the filled-in steps, shared by every test class.
class StepProbe {
 public:
  // "get:<id>", "result:<id>", "set:<id>", "setresult:<id>" in call order.
  std::vector<std::string> calls() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_calls;
  }
  void clear_calls() {
    std::lock_guard<std::mutex> g(m_lock);
    m_calls.clear();
  }
  // Replaces an earlier effect of the same identifier. The map is not covered by m_lock, so set
  // effects before a converter runs, not while it may be calling the steps.
  void set_effect(unsigned long id, Effect e) { m_effects[id] = e; }

  // Only asks for the object. The value is looked up later by probe_result under the same object
  // number, so both have to choose the number from the type in the same way.
  long probe_get(unsigned long id, EType type, IPmaDataAccess* scalars) const {
    note("get", id);
    return scalars->add_read(type == IPmd::CPropertyCommon::TYPE_TEXT ? kTestTextMib : kTestNumberMib, nullptr);
  }
  // Identifier and type go in before the lookup, so a failing entry carries them too. Missing
  // scalars give -9999, a failed lookup keeps its own code, and a value that cannot be read
  // becomes PROPERTY_NOT_SUPPORTED.
  long probe_result(unsigned long id, EType type, const IPmaDataAccess* scalars, GetResults* results) const {
    note("result", id);
    IPmd::CGetPropertyResult r;
    r.id = id;
    r.data.type = type;
    const bool text = type == IPmd::CPropertyCommon::TYPE_TEXT;
    const IPmcAsnDatum* value = nullptr;
    r.result = scalars ? scalars->find_value(text ? kTestTextMib : kTestNumberMib, nullptr, &value) : -9999;
    std::string bytes;
    long long n = 0;
    if (r.result == 0 && text && value->get_text(&bytes) == 0)
      r.data = CData::text(bytes.data(), static_cast<unsigned long>(bytes.size()));
    else if (r.result == 0 && value->get_number(&n) == 0)
      r.data = CData::number(type, static_cast<long>(n));
    else if (r.result == 0)
      r.result = NPmdResult::PROPERTY_NOT_SUPPORTED;
    return results->add_tail(&r);
  }
  long probe_set(unsigned long id, const CData& data, IPmaDataAccess* access, CPmdDeviceResetMode* mode,
                 bool* lock) const {
    note("set", id);
    auto e = m_effects.find(id);
    if (e != m_effects.end()) {
      // Leaves before mode, lock and access are touched, so a failing step also reports no wish.
      if (e->second.rc != 0) return e->second.rc;
      mode->level = e->second.level;
      mode->wait = e->second.wait;
      *lock = e->second.lock;
    }
    // The value's own type picks the object here, while the get side goes by the type given to the
    // macro.
    if (data.type == IPmd::CPropertyCommon::TYPE_TEXT)
      return access->add_write(kTestTextMib, nullptr, NPmcAsnDatum::ASNTYPE_OCTET_STRING, data.text_bytes(),
                               data.text_length());
    return access->add_write_number(kTestNumberMib, nullptr, NPmcAsnDatum::ASNTYPE_INTEGER, data.get_number());
  }
  // The property's type is not passed in, so the text object is tried first and the number object
  // follows when that lookup fails or reports an error.
  long probe_set_result(unsigned long id, const IPmaDataAccess* reply, SetResults* results) const {
    note("setresult", id);
    IPmd::CSetPropertyResult r;
    // Whichever test object the write went to.
    if (CPmdSetPropertyResult(reply).get_result(id, kTestTextMib, nullptr, &r) != 0 || r.result != 0)
      CPmdSetPropertyResult(reply).get_result(id, kTestNumberMib, nullptr, &r);
    return results->add_tail(&r);
  }

 private:
  void note(const char* what, unsigned long id) const {
    char text[40];
    // Hex in lower case without a prefix: a set of 0x4B01 is noted as "set:4b01", the spelling a
    // test must compare with. The longest word and sixteen digits make 26 characters, so the
    // buffer holds them.
    std::snprintf(text, sizeof text, "%s:%lx", what, id);
    std::lock_guard<std::mutex> g(m_lock);
    m_calls.push_back(text);
  }
  // Mutable because the steps are const overrides and still have to note their call.
  mutable std::mutex m_lock;
  mutable std::vector<std::string> m_calls;
  // An identifier without an entry is written normally and leaves the caller's mode and lock as
  // they were.
  std::map<unsigned long, Effect> m_effects;
};

// The name is pasted into two overrides, so one the base does not declare fails to compile. The
// this-> is needed in TChannelOf, whose base depends on a template parameter and is not searched
// for a plain probe_get.
#define PROBE_GET(name, id, type)                                                                             \
  long add_mib_for_get_##name(IPmaDataAccess* s, IPmaDataAccess*) const override {                           \
    return this->probe_get(id, IPmd::CPropertyCommon::type, s);                                                    \
  }                                                                                                           \
  long add_property_result_for_get_##name(const IPmaDataAccess* s, const IPmaDataAccessListList*,            \
                                          GetResults* r) const override {                                    \
    return this->probe_result(id, IPmd::CPropertyCommon::type, s, r);                                              \
  }
// A step's wishes travel back through the mode and lock pointers; its result step gets only the
// reply and the identifier.
#define PROBE_SET(name, id)                                                                                   \
  long add_mib_for_set_##name(const CData& d, IPmaDataAccess* a, CPmdDeviceResetMode* m, bool* l)            \
      const override {                                                                                        \
    return this->probe_set(id, d, a, m, l);                                                                         \
  }                                                                                                           \
  long add_property_result_for_set_##name(const IPmaDataAccess* reply, SetResults* r) const override {       \
    return this->probe_set_result(id, reply, r);                                                                    \
  }
#define PROBE_ALL(name, id, type) PROBE_GET(name, id, type) PROBE_SET(name, id)

// Gives a test the protected set converter of a class.
#define PROBE_SET_WALK                                                                                         \
  long set_walk(IPmcPtrList<IPmd::CProperty>* values, IPmaDataAccess* access, CPmdDeviceResetMode* mode, bool* lock) \
      const {                                                                                                 \
    return this->convert_property_to_mib_for_set(values, access, mode, lock);                                \
  }

}  // namespace pmdtest
