/*
 * Formats the text of PKI errors and, while a scope object lives, makes a failed allocation throw
 * pki::bad_alloc; nested scopes put the earlier handlers back in reverse order.
 */
#include <tlui/pki/PkiError.h>

#include <cstdio>

namespace pki {

namespace {

[[noreturn]] void ThrowBadAlloc() { throw pki::bad_alloc(); }

}  // namespace

ErrorException::ErrorException(unsigned errorClass, const std::string& code,
                               const std::string& step, unsigned long value)
    : m_errorClass(errorClass) {
  char hex[32];
  // Written in hexadecimal, so a value of 22 appears as 0x16.
  std::snprintf(hex, sizeof hex, "%lx", value);
  m_message = code + " [ Function = " + step + ", Value = 0x" + hex + " ] \r\n";
}

NewHandlerScope::NewHandlerScope() : m_previous(std::set_new_handler(&ThrowBadAlloc)) {}

NewHandlerScope::~NewHandlerScope() { std::set_new_handler(m_previous); }

}  // namespace pki
