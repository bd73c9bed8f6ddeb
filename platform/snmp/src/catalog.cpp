// The MIB access engine over the catalogue file and net-snmp sessions.
#include "internal.h"

#include "fd/paths.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <shared_mutex>
#include <sstream>

namespace fdsnmp {
namespace {

// One catalogue line: "<id> <module> <S|C|N> <oid> [name]".  S marks a
// scalar (addressed at .0 when no instance is given); C a table column;
// N a notification or any other object addressed as it is.
struct Entry {
  long module = 0;
  char kind = 'C';
  std::vector<std::uint32_t> oid;
};

struct Catalogue {
  std::map<long, Entry> entries;
  std::set<long> modules;
};

long load_catalogue(const std::string& path, Catalogue* out) {
  std::ifstream in(path);
  if (!in) return NPmaError::ERR_CATALOGUE;
  std::string line;
  while (std::getline(in, line)) {
    auto hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    std::istringstream fields(line);
    std::string first;
    if (!(fields >> first)) continue;
    if (first == "module") {
      long m = 0;
      if (!(fields >> m)) return NPmaError::ERR_CATALOGUE;
      out->modules.insert(m);
      continue;
    }
    Entry e;
    std::string kind, dotted;
    long id = 0;
    try {
      id = std::stol(first);
    } catch (...) {
      return NPmaError::ERR_CATALOGUE;
    }
    if (!(fields >> e.module >> kind >> dotted) || kind.size() != 1 ||
        std::string("SCN").find(kind[0]) == std::string::npos ||
        !NPmcAsnDatum::parse_oid(dotted.c_str(), &e.oid) || e.oid.empty())
      return NPmaError::ERR_CATALOGUE;
    e.kind = kind[0];
    out->modules.insert(e.module);
    out->entries[id] = std::move(e);
  }
  return 0;
}

bool has_prefix(const std::vector<std::uint32_t>& oid, const std::vector<std::uint32_t>& prefix) {
  return prefix.size() <= oid.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

std::string suffix_text(const std::vector<std::uint32_t>& oid, std::size_t from) {
  return NPmcAsnDatum::format_oid(std::vector<std::uint32_t>(oid.begin() + static_cast<long>(from), oid.end()));
}

class CMibCatalog final : public IPmaMibCatalog {
 public:
  explicit CMibCatalog(Catalogue catalogue)
      : catalogue_(std::move(catalogue)), sessions_(create_session_cache()) {}
  ~CMibCatalog() override { destroy_session_cache(sessions_); }

  void release() override { delete this; }

  long register_module(long module) override {
    if (!catalogue_.modules.count(module)) return NPmaError::ERR_UNKNOWN_MODULE;
    std::unique_lock g(lock_);
    if (registered_.insert(module).second) {
      for (const auto& [id, e] : catalogue_.entries)
        if (e.module == module) by_oid_[e.oid] = id;
    }
    return 0;
  }

  long resolve(long mib_id, const char* instance, std::vector<std::uint32_t>* oid) const override {
    if (oid == nullptr) return -2;
    std::shared_lock g(lock_);
    const Entry* e = entry(mib_id);
    if (e == nullptr) return NPmaError::ERR_UNKNOWN_MIB;
    *oid = e->oid;
    if (instance != nullptr && *instance != '\0') {
      std::vector<std::uint32_t> more;
      if (!NPmcAsnDatum::parse_oid(instance, &more)) return NPmaError::ERR_BAD_VALUE;
      oid->insert(oid->end(), more.begin(), more.end());
    } else if (e->kind == 'S') {
      oid->push_back(0);
    }
    return 0;
  }

  long lookup(const std::vector<std::uint32_t>& oid, long* mib_id, std::string* instance) const override {
    if (mib_id == nullptr || instance == nullptr) return -2;
    std::shared_lock g(lock_);
    std::vector<std::uint32_t> probe = oid;
    while (!probe.empty()) {
      auto it = by_oid_.find(probe);
      if (it != by_oid_.end()) {
        *mib_id = it->second;
        *instance = suffix_text(oid, probe.size());
        return 0;
      }
      probe.pop_back();
    }
    return NPmaError::ERR_UNKNOWN_MIB;
  }

  long get(IPmaTargetBase* target, const IPmaDataAccess* request, long request_type,
           IPmaDataAccess** reply) override {
    if (target == nullptr || request == nullptr || reply == nullptr) return -2;
    if (request_type != NPmaAccess::REQUEST_GET && request_type != NPmaAccess::REQUEST_GET_NEXT) return -2;
    auto* in = dynamic_cast<const CDataAccess*>(request);
    SessionSetup setup;
    if (in == nullptr || !setup_of(target, false, &setup)) return -2;
    try {
      Owned<CDataAccess> out(new CDataAccess());
      std::vector<std::vector<std::uint32_t>> oids(in->vars.size());
      for (std::size_t i = 0; i < in->vars.size(); ++i) {
        const Variable& v = in->vars[i];
        long rc = request_type == NPmaAccess::REQUEST_GET_NEXT && v.instance.empty()
                      ? object_oid(v.mib_id, &oids[i])
                      : resolve(v.mib_id, v.instance.c_str(), &oids[i]);
        if (rc != 0) return rc;
        Variable r;
        r.mib_id = v.mib_id;
        r.instance = v.instance;
        out->vars.push_back(std::move(r));
      }
      long rc = run_in_parts(setup, request_type == NPmaAccess::REQUEST_GET ? Op::Get : Op::GetNext, oids, out.get());
      if (rc != 0) return rc;
      *reply = out.release();
      return 0;
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }

  long walk(IPmaTargetBase* target, const IPmaDataAccess* request, IPmaDataAccessListList** reply) override {
    if (target == nullptr || request == nullptr || reply == nullptr) return -2;
    auto* in = dynamic_cast<const CDataAccess*>(request);
    SessionSetup setup;
    if (in == nullptr || !setup_of(target, false, &setup)) return -2;
    try {
      Owned<CDataAccessListList> out(new CDataAccessListList());
      for (const Variable& v : in->vars) {
        std::vector<std::uint32_t> column, start;
        long rc = object_oid(v.mib_id, &column);
        if (rc != 0) return rc;
        start = column;
        if (!v.instance.empty()) {
          std::vector<std::uint32_t> more;
          if (!NPmcAsnDatum::parse_oid(v.instance.c_str(), &more)) return NPmaError::ERR_BAD_VALUE;
          start.insert(start.end(), more.begin(), more.end());
        }
        Owned<CDataAccess> rows(new CDataAccess());
        rc = walk_column(setup, v.mib_id, column, start, rows.get());
        if (rc != 0) return rc;
        out->ids.push_back(v.mib_id);
        out->columns.push_back(std::move(rows));
      }
      *reply = out.release();
      return 0;
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }

  long set(IPmaTargetBase* target, const IPmaDataAccess* request, IPmaDataAccess** reply) override {
    if (target == nullptr || request == nullptr || reply == nullptr) return -2;
    auto* in = dynamic_cast<const CDataAccess*>(request);
    SessionSetup setup;
    if (in == nullptr || in->vars.empty() || !setup_of(target, true, &setup)) return -2;
    try {
      std::vector<Binding> bindings(in->vars.size());
      for (std::size_t i = 0; i < in->vars.size(); ++i) {
        const Variable& v = in->vars[i];
        if (!v.value) return -2;
        long rc = resolve(v.mib_id, v.instance.c_str(), &bindings[i].oid);
        if (rc != 0) return rc;
        bindings[i].value = v.value.get();
      }
      Response resp;
      long rc = exchange(sessions_, setup, Op::Set, bindings, &resp);
      if (rc != 0) return rc;
      // A SET is never split: its variables belong to one write, which the
      // device has refused as a whole.
      if (resp.error_status == kTooBig) return NPmaError::ERR_TOO_BIG;
      Owned<CDataAccess> out(new CDataAccess());
      out->vars = in->vars;
      if (resp.error_status != 0) {
        // The error index names the variable the device refused; without
        // one the whole request failed.
        long idx = resp.error_index;
        for (std::size_t i = 0; i < out->vars.size(); ++i)
          if (idx == 0 || static_cast<long>(i) + 1 == idx) out->vars[i].status = resp.error_status;
      }
      *reply = out.release();
      return 0;
    } catch (const std::bad_alloc&) {
      return -3;
    }
  }

  SessionCache* sessions() { return sessions_; }

 private:
  const Entry* entry(long mib_id) const {
    auto it = catalogue_.entries.find(mib_id);
    if (it == catalogue_.entries.end() || !registered_.count(it->second.module)) return nullptr;
    return &it->second;
  }

  long object_oid(long mib_id, std::vector<std::uint32_t>* oid) const {
    std::shared_lock g(lock_);
    const Entry* e = entry(mib_id);
    if (e == nullptr) return NPmaError::ERR_UNKNOWN_MIB;
    *oid = e->oid;
    return 0;
  }

  // GET (OP Get) or GET-NEXT of every variable of OUT, whose OIDs are OIDS.
  // A device answers "tooBig" when its answer would not fit its message
  // buffer: the variables are then asked again in halves, down to single
  // variables, so that only a variable the device really lacks ends up
  // without a value.  The smallest half asked for a device is kept for it,
  // and its later requests are cut to that size from the start.
  long run_in_parts(const SessionSetup& setup, Op op, const std::vector<std::vector<std::uint32_t>>& oids,
                    CDataAccess* out) {
    const std::string device = setup.key();
    std::vector<std::size_t> all(oids.size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    std::size_t size = part_size(device);
    if (size == 0 || size > all.size()) size = all.size();
    for (std::size_t start = 0; start < all.size(); start += size) {
      const auto first = all.begin() + static_cast<long>(start);
      const auto last = all.begin() + static_cast<long>(std::min(all.size(), start + size));
      long rc = run_part(setup, op, device, oids, std::vector<std::size_t>(first, last), out);
      if (rc != 0) return rc;
    }
    return 0;
  }

  // One request of the variables PENDING (positions in OIDS and OUT).
  long run_part(const SessionSetup& setup, Op op, const std::string& device,
                const std::vector<std::vector<std::uint32_t>>& oids, std::vector<std::size_t> pending,
                CDataAccess* out) {
    while (!pending.empty()) {
      std::vector<Binding> bindings(pending.size());
      for (std::size_t k = 0; k < pending.size(); ++k) bindings[k].oid = oids[pending[k]];
      Response resp;
      long rc = exchange(sessions_, setup, op, bindings, &resp);
      if (rc != 0) return rc;
      if (resp.error_status == kTooBig && pending.size() > 1) {
        const std::size_t half = (pending.size() + 1) / 2;
        learn_part_size(device, half);
        const auto middle = pending.begin() + static_cast<long>(half);
        rc = run_part(setup, op, device, oids, std::vector<std::size_t>(pending.begin(), middle), out);
        return rc != 0 ? rc : run_part(setup, op, device, oids, std::vector<std::size_t>(middle, pending.end()), out);
      }
      // An SNMPv1 agent answers a GET noSuchName for the whole request when
      // one variable is missing: that variable is marked and the rest asked
      // again, so every variable gets its own result.
      if (op == Op::Get && resp.error_status == NPmaAccess::STATUS_NO_SUCH_NAME && resp.error_index >= 1 &&
          resp.error_index <= static_cast<long>(pending.size())) {
        std::size_t k = static_cast<std::size_t>(resp.error_index - 1);
        out->vars[pending[k]].status = NPmaAccess::STATUS_NO_SUCH_NAME;
        pending.erase(pending.begin() + static_cast<long>(k));
        continue;
      }
      if (resp.error_status != 0) {
        for (std::size_t k = 0; k < pending.size(); ++k)
          if (resp.error_index == 0 || static_cast<long>(k) + 1 == resp.error_index)
            out->vars[pending[k]].status = resp.error_status;
        return 0;
      }
      for (std::size_t k = 0; k < pending.size() && k < resp.answers.size(); ++k) {
        Variable& v = out->vars[pending[k]];
        Answer& a = resp.answers[k];
        if (op == Op::Get) {
          if (a.exception || !a.value) v.status = NPmaAccess::STATUS_NO_SUCH_NAME;
          else v.value = std::move(a.value);
          continue;
        }
        // GET-NEXT: each variable answers with the object that follows it;
        // one that leaves its own object (or the MIB) counts as missing.
        std::vector<std::uint32_t> base;
        if (object_oid(v.mib_id, &base) != 0) continue;
        if (a.exception || !a.value || !has_prefix(a.oid, base) || a.oid.size() == base.size()) {
          v.status = NPmaAccess::STATUS_NO_SUCH_NAME;
          continue;
        }
        v.instance = suffix_text(a.oid, base.size());
        v.value = std::move(a.value);
      }
      return 0;
    }
    return 0;
  }

  // The number of variables a request to DEVICE is cut to (0: not cut).
  std::size_t part_size(const std::string& device) {
    if (device.empty()) return 0;
    std::lock_guard<std::mutex> g(parts_lock_);
    auto found = part_sizes_.find(device);
    return found == part_sizes_.end() ? 0 : found->second;
  }
  void learn_part_size(const std::string& device, std::size_t size) {
    if (device.empty()) return;
    std::lock_guard<std::mutex> g(parts_lock_);
    auto [at, added] = part_sizes_.emplace(device, size);
    if (!added && size < at->second) at->second = size;
  }

  // Walks the rows under CURSOR (the column, or the column and an instance
  // prefix such as a printer index: then only that instance's rows count).
  // Instances stay relative to the column.
  long walk_column(const SessionSetup& setup, long mib_id, const std::vector<std::uint32_t>& column,
                   std::vector<std::uint32_t> cursor, CDataAccess* rows) {
    const bool bulk = setup.version != 0;
    const std::vector<std::uint32_t> under = cursor;
    for (;;) {
      std::vector<Binding> bindings(1);
      bindings[0].oid = cursor;
      Response resp;
      long rc = exchange(sessions_, setup, bulk ? Op::GetBulk : Op::GetNext, bindings, &resp, 50);
      if (rc != 0) return rc;
      if (resp.error_status != 0) return 0;  // v1 noSuchName: past the end of the MIB
      if (resp.answers.empty()) return 0;
      for (Answer& a : resp.answers) {
        if (a.exception || !has_prefix(a.oid, under) || a.oid.size() == under.size()) return 0;
        if (!(cursor < a.oid)) return 0;  // an agent that does not advance
        Variable v;
        v.mib_id = mib_id;
        v.instance = suffix_text(a.oid, column.size());
        v.value = std::move(a.value);
        rows->vars.push_back(std::move(v));
        cursor = a.oid;
      }
    }
  }

  // SNMP error status of a request whose answer the device could not send.
  static constexpr long kTooBig = 1;

  Catalogue catalogue_;
  mutable std::shared_mutex lock_;
  // Per device (the digest of its session setup): the request size that a
  // "tooBig" answer taught.
  std::mutex parts_lock_;
  std::map<std::string, std::size_t> part_sizes_;
  std::set<long> registered_;
  std::map<std::vector<std::uint32_t>, long> by_oid_;
  SessionCache* sessions_;
};

}  // namespace

std::string default_catalogue_path() { return fd::paths::share_dir() + "/mibcatalog.txt"; }

}  // namespace fdsnmp

IPmaMibCatalog* pma_create_mib_access_from(const char* path, long* result) {
  if (path == nullptr) {
    if (result) *result = -2;
    return nullptr;
  }
  try {
    fdsnmp::Catalogue c;
    long rc = fdsnmp::load_catalogue(path, &c);
    if (rc != 0) {
      if (result) *result = rc;
      return nullptr;
    }
    auto* engine = new fdsnmp::CMibCatalog(std::move(c));
    if (result) *result = 0;
    return engine;
  } catch (const std::bad_alloc&) {
    if (result) *result = -3;
    return nullptr;
  }
}

IPmaMibCatalog* pma_create_mib_access(long argument, long* result) {
  (void)argument;
  return pma_create_mib_access_from(fdsnmp::default_catalogue_path().c_str(), result);
}
