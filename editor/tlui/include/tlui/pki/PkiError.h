// Errors of the editor's certificate layer.
//
// Every failure carries an error class and a message built once from an error
// code text ("CERT-" or "DB-" and digits), the name of the failing step and a
// value (an OpenSSL error code, an errno value, a size or a number):
//   <code> [ Function = <step>, Value = 0x<value in lower-case hex> ] \r\n
// An operation that catches an inner error and reports its own puts the inner
// message in front of its own code and the value 0.
//
// Error classes: 1 a crypto call failed, 2 a precondition failed, 3 memory or
// opening a store failed, 4 closing a store failed, 5 memory inside a store
// operation, 6 an unknown store number, 7 a certificate error inside a store
// operation.
#pragma once

#include <new>
#include <string>

namespace pki {

class ErrorException {
 public:
  ErrorException(unsigned errorClass, const std::string& code, const std::string& step,
                 unsigned long value);
  virtual ~ErrorException() = default;
  // 0 for ErrorException, 1 CertificateException, 2 CertificateDBException.
  virtual int getType() const { return 0; }
  unsigned getErrorClass() const { return m_errorClass; }
  const std::string& getMessage() const { return m_message; }

 private:
  unsigned m_errorClass;
  std::string m_message;
};

class CertificateException : public ErrorException {
 public:
  using ErrorException::ErrorException;
  int getType() const override { return 1; }
};

class CertificateDBException : public ErrorException {
 public:
  using ErrorException::ErrorException;
  int getType() const override { return 2; }
};

// Thrown by the new-handler that certificate and store operations install, in
// place of a null pointer when memory runs out.
class bad_alloc : public std::bad_alloc {
 public:
  const char* what() const noexcept override { return "pki::bad_alloc"; }
};

// Installs the throwing new-handler for the lifetime of the object and puts
// the previous handler back afterwards.
class NewHandlerScope {
 public:
  NewHandlerScope();
  ~NewHandlerScope();
  NewHandlerScope(const NewHandlerScope&) = delete;
  NewHandlerScope& operator=(const NewHandlerScope&) = delete;

 private:
  std::new_handler m_previous;
};

}  // namespace pki
