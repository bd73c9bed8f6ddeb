// Reads and rewrites only the header of a job-template document.
//
// The library keeps one document object for the whole process.  Both
// factories reset it, load a document into it and hand out its address;
// callers never delete it and call Release when they are done.  A second
// factory call replaces the document that an earlier holder still points to,
// so callers finish with one document before loading the next.
//
// Threads: every operation of the document and of its header object takes
// one process-wide lock, so calls from several threads cannot corrupt the
// object.  A caller that needs a sequence of calls (load, read, write,
// release) to see one document holds a TLDocumentLock for the whole sequence.
//
// Nothing is thrown: failures come back as TLResult values or null texts and
// are recorded in the library's log (TLCoreDebug.h).
#pragma once

#include <tlutil_export.h>

#include <TLUtil/TLHeaderInfo.h>

namespace TLU {

enum TLResult {
  TLR_OK = 0,
  TLR_NO_DOCUMENT = 1,     // nothing loaded, or the document cannot be had
  TLR_OUT_OF_MEMORY = 2,
  TLR_NO_HEADER = 4,       // no jt:JobTemplate, or reading the header failed
  TLR_ACCESS_DENIED = 5,
  TLR_SAVE_FAILED = 6,
  TLR_INVALID_ARG = 9,     // null path or text, passcode over 64 bytes
  TLR_LOAD_FAILED = 11,    // not well-formed XML, file missing or unreadable
  TLR_UPDATE_FAILED = 13,  // rewriting the header failed
};

class TLUTIL_EXPORT TLDirectionsDocument {
 public:
  TLDirectionsDocument();
  TLDirectionsDocument(const TLDirectionsDocument& other);
  TLDirectionsDocument& operator=(const TLDirectionsDocument& other);
  virtual ~TLDirectionsDocument();

  // Writes a copy of the document with the header rewritten and the content
  // of every jt:Password and jt:Passcode (text, CDATA or encrypted data)
  // replaced by passcode (blank when null) to path; empty ones stay empty.
  // The loaded document is not changed.  Passcodes over 64 bytes: 9.
  virtual TLResult Write(const char* path, const char* passcode) = 0;
  // Rewrites the header inside the loaded document and saves it to path.
  virtual TLResult Write(const char* path) = 0;
  // Rewrites the header inside the loaded document and returns the whole
  // document as UTF-8 text, valid until the next GetBuff or factory call.
  virtual const char* GetBuff() = 0;
  // The header object; never null.
  virtual TLHeaderInfo* GetHeaderInfo() = 0;
  // Drops the loaded document (the header fields stay until the next load).
  virtual void Release() = 0;
  // The xml:lang attribute of the root element, or null.
  virtual const char* ToString() = 0;

  // Loads the file at path and reads its header.  *document is set only on success.
  static TLResult CreateInstance(const char* path, TLDirectionsDocument** document);
  // Loads the UTF-8 text (beginning with its XML declaration) and reads its header.
  static TLResult CreateInstanceEx(const char* text, TLDirectionsDocument** document);
};

// Holds the process-wide lock of the header document for the life of the
// object (the lock is recursive, so library calls inside the scope work).
class TLUTIL_EXPORT TLDocumentLock {
 public:
  TLDocumentLock();
  ~TLDocumentLock();
  TLDocumentLock(const TLDocumentLock&) = delete;
  TLDocumentLock& operator=(const TLDocumentLock&) = delete;
};

}  // namespace TLU
