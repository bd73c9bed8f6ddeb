// The process-wide lock of the one header document.  It is recursive so that
// a caller holding TLU::TLDocumentLock can still call into the library, and
// so that the library's operations can call one another.
#pragma once

#include <mutex>

namespace tlu {

std::recursive_mutex& DocumentMutex();

using DocumentGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace tlu

#define TLU_GUARD() ::tlu::DocumentGuard tluGuard_(::tlu::DocumentMutex())
