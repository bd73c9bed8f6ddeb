#include "TLLock.h"

#include <TLUtil/TLDirectionsDocument.h>

namespace tlu {

std::recursive_mutex& DocumentMutex() {
  static std::recursive_mutex* mutex = new std::recursive_mutex;  // outlives every static object
  return *mutex;
}

}  // namespace tlu

namespace TLU {

TLDocumentLock::TLDocumentLock() { tlu::DocumentMutex().lock(); }
TLDocumentLock::~TLDocumentLock() { tlu::DocumentMutex().unlock(); }

}  // namespace TLU
