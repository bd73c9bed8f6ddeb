/*
 * Decides whether a list call is read in windows, and builds the scope of the first window from
 * the caller's bounds.
 */
#include "split.h"

#include "request_values.h"

namespace NVxmi::detail {

bool needs_split(const char* identifier, const IScope* scope, unsigned long chunk, bool* present, long* count) {
  bool has = false;
  long n = 0;
  if (scope) n = scope->get_count(&has);
  // Both outputs are written before the tests below, so they hold even when an identifier rules
  // paging out.
  if (present) *present = has;
  if (count) *count = has ? n : 0;
  if (identifier) return false;
  if (!scope) return true;
  // With CHUNK 100, a count of 100 is read in one call and 101 is paged.
  return !(has && n <= static_cast<long>(chunk));
}

IScope* create_window_scope(const IScope* scope, unsigned long chunk) {
  IScope* window = create_scope_object(nullptr);
  if (!window) return nullptr;
  long count = static_cast<long>(chunk);
  if (scope) {
    if (const wchar_t* from = scope->get_from_w()) window->set_from_w(from);
    if (const wchar_t* to = scope->get_to_w()) window->set_to_w(to);
    bool present = false;
    long own = scope->get_count(&present);
    if (present && own < count) count = own;
  }
  window->set_count(count);
  return window;
}

}  // namespace NVxmi::detail
