// Parser errors of the XML layer as the library logs and reports them.
#pragma once

#include "TLLog.h"

#include <TLUtil/TLDirectionsDocument.h>
#include <fd/xml/error.h>

#include <exception>
#include <new>

namespace tlu {

inline void LogXmlError(const char* function, const char* file, int line,
                        const fd::xml::ComError& error) {
  LogRecord(TLCoreDebug::eLogError, function, file, line, error.ErrorMessage());
}

// The exception being handled as a parser error (inside a catch block):
// nothing the library calls may escape it.
inline fd::xml::ComError CurrentXmlError() {
  try {
    throw;
  } catch (const fd::xml::ComError& error) {
    return error;
  } catch (const std::bad_alloc&) {
    return fd::xml::ComError(fd::xml::kOutOfMemory);
  } catch (const std::exception& error) {
    return fd::xml::ComError(fd::xml::kFail, error.what());
  } catch (...) {
    return fd::xml::ComError(fd::xml::kFail);
  }
}

// Maps a parser error: out of memory 2, invalid argument 9, access denied
// ACCESS (5 where the operation reports it, else OTHER), anything else OTHER.
inline TLU::TLResult MapXmlError(fd::xml::HResult code, TLU::TLResult other,
                                 TLU::TLResult access) {
  if (code == fd::xml::kOutOfMemory) return TLU::TLR_OUT_OF_MEMORY;
  if (code == fd::xml::kInvalidArg) return TLU::TLR_INVALID_ARG;
  if (code == fd::xml::kAccessDenied) return access;
  return other;
}

}  // namespace tlu

#define TLU_LOG_XML(function, error) ::tlu::LogXmlError(function, __FILE_NAME__, __LINE__, error)
