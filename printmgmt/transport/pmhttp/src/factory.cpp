// The exported factories: which back end serves a target.
#include "NHttp.h"
#include "buffer.h"
#include "dialog.h"
#include "linked_backend.h"
#include "oplog.h"
#include "runtime_backend.h"

#include <atomic>

namespace NHttp {
namespace {
// Atomic because a handler may be registered on one thread while a send on another asks the user.
std::atomic<ErrorDialogHandler> g_dialog_handler{nullptr};
}

IHttpBuffer* create_http_buffer(bool text) {
  return detail::HttpBuffer::create(text ? detail::HttpBuffer::Kind::Text : detail::HttpBuffer::Kind::Data);
}

void set_error_dialog_handler(ErrorDialogHandler handler) { g_dialog_handler = handler; }

namespace detail {
// The handler is loaded once into a local, so that the null test and the call see the same pointer
// even if it is replaced in between.
long ask_user(uint32_t owner_window, IHttpSettings* settings, long error, long status) {
  ErrorDialogHandler handler = g_dialog_handler.load();
  return handler ? handler(owner_window, settings, error, status) : 1223;
}
}  // namespace detail

// Returns null for a null or empty host and when the chosen back end cannot create its target.
// Without a parameter the linked back end serves.
IHttpTarget* create_http_target(const char* host, uint16_t port, const IHttpParameter* parameter) {
  detail::OpLog log("NHttp::create_http_target()");
  if (!host || !*host) return nullptr;
  if (!parameter) return detail::CHttpTarget::create(host, port, nullptr);
  switch (parameter->get_application_type()) {
    case APPLICATION_TYPE_RUNTIME:
      return detail::CWinHttpTarget::create(host, port, parameter);
    case APPLICATION_TYPE_LINKED:
      return detail::CHttpTarget::create(host, port, parameter);
    default:
      // Any other application type prefers the run-time library and falls back to the linked one
      // when that target cannot be created.
      if (IHttpTarget* t = detail::CWinHttpTarget::create(host, port, parameter)) return t;
      return detail::CHttpTarget::create(host, port, parameter);
  }
}

}  // namespace NHttp
