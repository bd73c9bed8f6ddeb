// Switch cases of the converters' dispatchers (not installed).  Inside a
// converter the replies, accesses and lists go by the short names the
// cases use: s/t (scalar and table access or reply), r (result list),
// v (the value), a (the data access), m/l (reset mode and lock flag).
#pragma once

#define PMD_CASE_GET(id, name) \
  case id: return add_mib_for_get_##name(s, t);
#define PMD_CASE_RESULT(id, name) \
  case id: return add_property_result_for_get_##name(s, t, r);
#define PMD_CASE_SET(id, name) \
  case id: return add_mib_for_set_##name(v.data, a, m, l);
#define PMD_CASE_SET_RESULT(id, name) \
  case id: return add_property_result_for_set_##name(reply, r);
#define PMD_CASE_READ_ONLY(id) \
  case id: return NPmdResult::READ_ONLY;
