// Dotted decimal text (an OID or an instance suffix such as "1.3.6.1").
// Appending puts a "." before whatever is added to a non-empty text; an
// empty text operand adds nothing, one character only when it is a digit,
// a number always.
#pragma once

#include <pmdbase_export.h>

#include "CPmcString.h"

class PMDBASE_EXPORT CPmdAsnOidString {
 public:
  CPmdAsnOidString() = default;
  CPmdAsnOidString(const CPmdAsnOidString& other) = default;
  explicit CPmdAsnOidString(const CPmcString& text);
  explicit CPmdAsnOidString(const char* text);
  CPmdAsnOidString(const char* bytes, unsigned long length);
  explicit CPmdAsnOidString(char c);
  explicit CPmdAsnOidString(unsigned long number);

  CPmdAsnOidString& append(const CPmdAsnOidString& other);
  CPmdAsnOidString& append(const CPmcString& text);
  CPmdAsnOidString& append(const char* text);
  CPmdAsnOidString& append(const char* bytes, unsigned long length);
  CPmdAsnOidString& append(char c);
  CPmdAsnOidString& append(unsigned long number);

  template <class T>
  CPmdAsnOidString& operator+=(const T& operand) {
    return append(operand);
  }
  CPmdAsnOidString& operator+=(const char* text) { return append(text); }

  CPmdAsnOidString& operator=(const CPmdAsnOidString& other) = default;
  CPmdAsnOidString& operator=(const char* text);
  // Sets the text to C whatever it is.
  CPmdAsnOidString& operator=(char c);
  CPmdAsnOidString& operator=(unsigned long number);

  const CPmcString& get_string() const { return m_text; }
  const char* c_str() const { return m_text.c_str(); }

 private:
  void append_part(const char* bytes, unsigned long length);
  CPmcString m_text;
};
