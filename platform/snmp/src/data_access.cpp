// Data accesses: the variables of one request or reply.
#include "internal.h"

#include <new>

namespace fdsnmp {

Owned<IPmcAsnDatum> clone_value(const IPmcAsnDatum* value) {
  if (value == nullptr) return nullptr;
  IPmcAsnDatum* copy = nullptr;
  if (value->copy(&copy) != 0) throw std::bad_alloc();
  return Owned<IPmcAsnDatum>(copy);
}

namespace {
const char* text_or_empty(const char* s) { return s ? s : ""; }
}  // namespace

long CDataAccess::add_read(long mib_id, const char* instance) {
  try {
    Variable v;
    v.mib_id = mib_id;
    v.instance = text_or_empty(instance);
    vars.push_back(std::move(v));
    return 0;
  } catch (const std::bad_alloc&) {
    return -3;
  }
}

long CDataAccess::add_write(long mib_id, const char* instance, long asn_type, const void* bytes,
                            unsigned long length) {
  long rc = 0;
  IPmcAsnDatum* value = nullptr;
  if (asn_type == NPmcAsnDatum::ASNTYPE_OBJECT_ID) {
    std::string text(static_cast<const char*>(bytes), length);
    value = pmc_create_asn_object_id(text.c_str(), &rc);
  } else {
    value = pmc_create_asn_bytes(asn_type, bytes, length, &rc);
  }
  if (value == nullptr) return rc;
  try {
    Variable v;
    v.mib_id = mib_id;
    v.instance = text_or_empty(instance);
    v.value.reset(value);
    vars.push_back(std::move(v));
    return 0;
  } catch (const std::bad_alloc&) {
    return -3;
  }
}

long CDataAccess::add_write_number(long mib_id, const char* instance, long asn_type, long number) {
  long rc = 0;
  IPmcAsnDatum* value = pmc_create_asn_number(asn_type, number, &rc);
  if (value == nullptr) return rc;
  try {
    Variable v;
    v.mib_id = mib_id;
    v.instance = text_or_empty(instance);
    v.value.reset(value);
    vars.push_back(std::move(v));
    return 0;
  } catch (const std::bad_alloc&) {
    return -3;
  }
}

long CDataAccess::get_mib_id(long index, long* out) const {
  if (out == nullptr || index < 0 || index >= get_count()) return -2;
  *out = vars[index].mib_id;
  return 0;
}

long CDataAccess::get_instance(long index, const char** out) const {
  if (out == nullptr || index < 0 || index >= get_count()) return -2;
  *out = vars[index].instance.c_str();
  return 0;
}

long CDataAccess::get_error_status(long index, long* out) const {
  if (out == nullptr || index < 0 || index >= get_count()) return -2;
  *out = vars[index].status;
  return 0;
}

long CDataAccess::get_value(long index, const IPmcAsnDatum** out) const {
  if (out == nullptr || index < 0 || index >= get_count()) return -2;
  if (!vars[index].value) return NPmaError::ERR_MISSING;
  *out = vars[index].value.get();
  return 0;
}

long CDataAccess::find_value(long mib_id, const char* instance, const IPmcAsnDatum** out) const {
  if (out == nullptr) return -2;
  const bool any = instance == nullptr || *instance == '\0';
  for (const auto& v : vars) {
    if (v.mib_id != mib_id || (!any && v.instance != instance)) continue;
    if (v.status != 0) return v.status;
    if (!v.value) return NPmaError::ERR_MISSING;
    *out = v.value.get();
    return 0;
  }
  return NPmaError::ERR_MISSING;
}

long CDataAccess::find_number(long mib_id, const char* instance, long* out) const {
  if (out == nullptr) return -2;
  const IPmcAsnDatum* value = nullptr;
  long rc = find_value(mib_id, instance, &value);
  if (rc != 0) return rc;
  long long n = 0;
  if (value->get_number(&n) != 0) return -2;
  *out = static_cast<long>(n);
  return 0;
}

long CDataAccess::copy(IPmaDataAccess** out) const {
  if (out == nullptr) return -2;
  try {
    auto* c = new CDataAccess();
    Owned<CDataAccess> guard(c);
    c->vars = vars;
    c->sender_text = sender_text;
    c->notification = notification;
    if (sender) {
      IPmcNetworkAddress* a = nullptr;
      long rc = sender->copy(&a);
      if (rc != 0) return rc;
      c->sender.reset(a);
    }
    *out = guard.release();
    return 0;
  } catch (const std::bad_alloc&) {
    return -3;
  }
}

long CDataAccess::get_sender(IPmcNetworkAddress** out) const {
  if (out == nullptr) return -2;
  if (!sender) return NPmaError::ERR_MISSING;
  return sender->copy(out);
}

long CDataAccessListList::get_list(long index, const IPmaDataAccess** out) const {
  if (out == nullptr || index < 0 || index >= get_count()) return -2;
  *out = columns[index].get();
  return 0;
}

long CDataAccessListList::find_list(long mib_id, const IPmaDataAccess** out) const {
  if (out == nullptr) return -2;
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (ids[i] == mib_id) {
      *out = columns[i].get();
      return 0;
    }
  return NPmaError::ERR_MISSING;
}

}  // namespace fdsnmp

IPmaDataAccess* pma_create_data_access(long* result) {
  auto* a = new (std::nothrow) fdsnmp::CDataAccess();
  if (result) *result = a ? 0 : -3;
  return a;
}
