/*
 * Times operations for the trace log and builds the two views of a text. Each assign fills a fresh
 * holder and only then puts it in place, so copies taken earlier keep the text they had. An
 * exception during the build is caught here and leaves the member unset.
 */
#include "frame_types.h"

#include <fd/text.h>

#include <cwchar>
#include <new>

namespace NVxmi::detail {

CLogScope::CLogScope(const char* method) : method_(method), start_(std::chrono::steady_clock::now()) {
  pmc_log_write(kCategory, NPmcJournal::LOG_TRACE, "[%s] begin", method_);
}

CLogScope::~CLogScope() {
  // The steady clock keeps the elapsed time right even when the system time is changed meanwhile.
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
  pmc_log_write(kCategory, NPmcJournal::LOG_TRACE, "[%s] end, time = %d msec", method_,
                static_cast<int>(elapsed.count()));
}

void CDualString::assign(const char* text) noexcept {
  if (!text) {
    holder_.reset();
    return;
  }
  try {
    auto h = std::make_shared<Holder>();
    h->wide_ok = fd::text::utf8_to_wide(text, h->wide);
    if (h->wide_ok) {
      // Remaking the narrow text from the wide one keeps both views to the same characters.
      h->narrow_ok = fd::text::wide_to_utf8(h->wide, h->narrow);
    } else {
      // Kept as given: a request that would carry it refuses it (-2) rather
      // than leave the element out.
      h->wide.clear();
      h->narrow = text;
      h->narrow_ok = true;
    }
    holder_ = std::move(h);
  } catch (...) {
    holder_.reset();
  }
}

void CDualString::assign_wide(const wchar_t* text) noexcept {
  if (!text) {
    holder_.reset();
    return;
  }
  try {
    auto h = std::make_shared<Holder>();
    h->wide.assign(text, std::wcslen(text));
    h->wide_ok = true;
    h->narrow_ok = fd::text::wide_to_utf8(h->wide, h->narrow);
    holder_ = std::move(h);
  } catch (...) {
    holder_.reset();
  }
}

}  // namespace NVxmi::detail
