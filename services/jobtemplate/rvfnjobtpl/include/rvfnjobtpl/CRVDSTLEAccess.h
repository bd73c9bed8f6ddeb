// CRVDSTLEAccess: reads the header of a job-template document into a
// JobTemplateAttr, points a document at one device model (its machine OIDs),
// and carries documents between files and Base64 text.
//
// Documents travel through the application as Base64 text of the whole
// document; files exist only for the moment a document is parsed, handed to
// the management service or read back from it.  Those files are made in the
// user's private temporary folder, each created exclusively under a name of
// its own ("JT" + local time "%Y%m%d%H%M%S" + optional "A".."Z" + ".xml").
//
// The object owns the file it last read or decoded (the remembered file):
// its destructor and destroy() delete it when it still exists, so callers
// hand JTFileReader a copy of a user's file, never the file itself.  A file
// is deleted once only: a file the object deleted itself, or that encoding
// consumed, is no longer remembered, since its free name may already be
// another program's file.  A caller that consumes a file read with
// JTFileReader reads its header with load_Header instead.
#pragma once

#include <rvfnjobtpl_export.h>
#include <rvfnjobtpl/JobTemplateAttr.h>

#include <rvcommon/NRVResult.h>

#include <qvstd/CQVString.h>

#include <vector>

class CRVTasklineHeader;

class RVFNJOBTPL_EXPORT CRVDSTLEAccess {
 public:
  CRVDSTLEAccess();
  CRVDSTLEAccess(const CRVDSTLEAccess& other);
  CRVDSTLEAccess& operator=(const CRVDSTLEAccess& other);
  virtual ~CRVDSTLEAccess();
  // Deletes the remembered file when it exists, then the object.
  virtual void destroy();

  // Each of these answers 0 or -1 and fills ATTR from the header: name,
  // description, both times, the relation ID and the mailbox-input flag.
  // The header of the job-template file PATH (remembered as the object's file).
  NRVResult::ECode JTFileReader(JobTemplateAttr* attr, qvstd::CQVString path);
  // The header of a document held as text.
  NRVResult::ECode JTBuffReader(JobTemplateAttr* attr, qvstd::CQVString text);
  NRVResult::ECode load_Header(JobTemplateAttr* attr, const qvstd::CQVString& path);
  NRVResult::ECode load_Header_Info(JobTemplateAttr* attr, CRVTasklineHeader* header);
  // The header of ATTR's instruction file (decoded into a temporary file
  // that is deleted afterwards).
  NRVResult::ECode JTHeaderReader(JobTemplateAttr* attr);
  // Makes ATTR's device type the only machine OID of its instruction file
  // and encodes the document back into it (also when that failed); the
  // header fields are read again.  The result is that of the adjustment,
  // or -1 when the rewritten document cannot be read back for encoding
  // (the instruction file then stays as it was).
  NRVResult::ECode JTAdjustOID(JobTemplateAttr* attr);
  // Makes ATTR's device type the only machine OID of the file PATH.
  NRVResult::ECode Adjust_JTOID(JobTemplateAttr* attr, const qvstd::CQVString& path);

  // The file's lines, each followed by CR LF, as Base64 text; the file is
  // deleted after it was read.  False (file kept) when it cannot be opened.
  static bool encodeFileToBuff(qvstd::CQVString& base64, qvstd::CQVString path);
  // The file's lines joined without line ends; the file is deleted after it
  // was read.
  static bool transFileToBuff(qvstd::CQVString& text, qvstd::CQVString path);
  // Decodes or encodes the whole text; always true.
  static bool DecodeBuff(qvstd::CQVString base64, qvstd::CQVString& text);
  static bool encodeBuff(qvstd::CQVString text, qvstd::CQVString& base64);
  // Writes the decoded bytes of BASE64 to a new temporary file and gives its
  // path (the caller deletes the file).  False for an empty text or when no
  // file can be made.
  static bool DecodeBuffToFile(const qvstd::CQVString& base64, qvstd::CQVString& path);

  // The machine OIDs of the last header read, in header order.
  const std::vector<qvstd::CQVString>& GetSupportedMachineOIDs() const { return m_supportedOIDs; }
  const qvstd::CQVString& GetRememberedFile() const { return m_strFile; }

 private:
  void DeleteRememberedFile();

  std::vector<qvstd::CQVString> m_supportedOIDs;
  qvstd::CQVString m_strFile;
};
