// CRVTasklineHeader: a hold on the header of one job-template document,
// parsed through the header library, with the two questions the services ask
// of its execution hints and a way to write the document back.
//
// The header library keeps one document per process: every header points at
// that one object, so a second parse replaces what the first read, and
// destroying either header releases the loaded content for both.  Each
// operation holds the library's document lock while it works, so a parse or
// a write on one thread does not interleave with another thread's.
#pragma once

#include <rvcommon_export.h>

#include <qvstd/CQVString.h>

#include <TLUtil/TLDirectionsDocument.h>
#include <TLUtil/TLHeaderInfo.h>

class RVCOMMON_EXPORT CRVTasklineHeader {
 public:
  static const qvstd::CQVString CST_TEMP_FILENAME;                // "~tasklineheader.xml"
  static const qvstd::CQVString CST_XMLFILE_HEADER;               // the UTF-8 XML declaration and CR LF
  static const qvstd::CQVString CST_HINT_ACQUIRE_MAILBOX;         // "Acquire/Mailbox"
  static const qvstd::CQVString CST_HINT_DISTRIBUTE_SMTP_SECURE;  // "Distribute/SMTP/Secure"
  static const qvstd::CQVString CST_HINT_DISTRIBUTE_IFAX_SECURE;  // "Distribute/IFax/Secure"

  CRVTasklineHeader();
  // Copies share the one document.
  CRVTasklineHeader(const CRVTasklineHeader& other);
  CRVTasklineHeader& operator=(const CRVTasklineHeader& other);
  // Releases the document's loaded content when a parse succeeded.
  virtual ~CRVTasklineHeader();

  // Parses TEXT (the document without its XML declaration): it is written
  // with the declaration to a new owner-only file of the private temporary
  // folder, parsed from there and the file removed.  An empty text or a
  // failure to write the file gives false (the latter with a log record).
  bool ParseHeader(const qvstd::CQVString& text);
  // Parses the job-template file at PATH.
  bool ParseHeaderOfFile(const qvstd::CQVString& path);
  // Parses TEXT, a whole document with its XML declaration.  An empty text
  // gives false and keeps the document parsed before.
  bool ParseHeaderOfBuff(const qvstd::CQVString& text);

  // The parsed header; null when no parse succeeded.
  TLU::TLHeaderInfo* GetHeaderInfo();
  // An execution hint is "Acquire/Mailbox".
  bool IsMailboxIn();
  // An execution hint is "Distribute/SMTP/Secure" or "Distribute/IFax/Secure".
  bool IsSecure();
  // Writes the document with its changed header to PATH; false (and a log
  // record) when nothing is parsed or the library refuses.
  bool Write(const qvstd::CQVString& path);

 protected:
  // The folder ParseHeader writes into, ending in "/"; empty when it cannot
  // be had.
  qvstd::CQVString GetTempPathA();

 private:
  // Releases the held document's content and forgets it.
  void Drop();
  // True when an execution hint equals FIRST or SECOND (null: not asked).
  bool HasHint(const char* first, const char* second);

  TLU::TLDirectionsDocument* m_pDocument = nullptr;
};
