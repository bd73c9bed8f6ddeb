#include "rvfnjobtpl/CRVDSTLEAccess.h"

#include "Base64.h"
#include "Module.h"
#include "TempFiles.h"

#include <rvcommon/CRVTasklineHeader.h>
#include <rvcommon/CRVTasklineKey.h>

#include <TLUtil/TLDirectionsDocument.h>

#include <cstdio>
#include <cstring>
#include <string>

using qvstd::CQVString;
using rvfnjobtpl::detail::Log;

namespace {

constexpr char kRelationPrefix[] = "_ID4R_";

std::string bytes_of(const CQVString& text) { return std::string(text.c_str(), text.length()); }

CQVString text_of(const std::string& bytes) {
  CQVString out;
  for (char c : bytes) out.append(c);
  return out;
}

// A header time as the lists and dialogs show it; a template without one
// (0) shows an empty text, not the start of the epoch.
CQVString TimeText(long value) { return value == 0 ? CQVString() : CRVTasklineKey::TimeToString(value); }

}  // namespace

CRVDSTLEAccess::CRVDSTLEAccess() = default;
CRVDSTLEAccess::CRVDSTLEAccess(const CRVDSTLEAccess& other) = default;
CRVDSTLEAccess& CRVDSTLEAccess::operator=(const CRVDSTLEAccess& other) = default;

CRVDSTLEAccess::~CRVDSTLEAccess() { DeleteRememberedFile(); }

void CRVDSTLEAccess::destroy() { delete this; }

void CRVDSTLEAccess::DeleteRememberedFile() {
  if (!m_strFile.empty()) std::remove(m_strFile.c_str());
  // Deleted once: the name is free again and may soon be another program's
  // file in the same temporary folder.
  m_strFile = "";
}

NRVResult::ECode CRVDSTLEAccess::JTFileReader(JobTemplateAttr* attr, CQVString path) {
  m_strFile = path;
  return load_Header(attr, path);
}

// The header library keeps one document for the whole process: each
// sequence of parse, header reads and write below holds its lock from the
// parse until the parsed document is released (the header object's
// destructor), so that another thread's parse cannot replace the document
// in between and hand this one another template's fields or content.

NRVResult::ECode CRVDSTLEAccess::JTBuffReader(JobTemplateAttr* attr, CQVString text) {
  TLU::TLDocumentLock lock;
  CRVTasklineHeader header;
  // A document with its XML declaration is parsed as it stands; one without
  // gets the declaration first.
  bool parsed = std::strncmp(text.c_str(), "<?xml", 5) == 0 ? header.ParseHeaderOfBuff(text) : header.ParseHeader(text);
  if (!parsed || load_Header_Info(attr, &header) != NRVResult::kSuccess) {
    Log().LogWrite(1, "Error: TLE load buff failed!");
    return NRVResult::kFailed;
  }
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVDSTLEAccess::load_Header(JobTemplateAttr* attr, const CQVString& path) {
  Log().LogWrite(16, "CRVDSTLEAccess::load_Header() In.");
  TLU::TLDocumentLock lock;
  CRVTasklineHeader header;
  if (!header.ParseHeaderOfFile(path) || load_Header_Info(attr, &header) != NRVResult::kSuccess) {
    Log().LogWrite(1, "Error: TLE File open failed!");
    return NRVResult::kFailed;
  }
  Log().LogWrite(16, "CRVDSTLEAccess::load_Header() Out.");
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVDSTLEAccess::load_Header_Info(JobTemplateAttr* attr, CRVTasklineHeader* header) {
  TLU::TLHeaderInfo* info = header ? header->GetHeaderInfo() : nullptr;
  if (!info || !attr) {
    Log().LogWrite(1, "Error: TLE load head info failed!");
    return NRVResult::kFailed;
  }
  attr->strName = info->GetName();
  attr->strDescription = info->GetDescription();
  attr->strCreationTime = TimeText(info->GetCreationDateTime());
  attr->strModificationTime = TimeText(info->GetModificationDateTime());
  m_supportedOIDs.clear();
  for (int i = 0, n = info->GetTargetInterpreterCount(); i < n; ++i) {
    if (const char* oid = info->GetTargetInterpreter(i)) m_supportedOIDs.emplace_back(oid);
  }
  attr->strRelationID = "";
  for (int i = 0, n = info->GetKeywordCount(); i < n; ++i) {
    const char* keyword = info->GetKeyword(i);
    if (keyword && std::strncmp(keyword, kRelationPrefix, sizeof kRelationPrefix - 1) == 0) {
      attr->strRelationID = keyword + (sizeof kRelationPrefix - 1);
      break;
    }
  }
  attr->bMailboxIn = header->IsMailboxIn();
  return NRVResult::kSuccess;
}

NRVResult::ECode CRVDSTLEAccess::JTHeaderReader(JobTemplateAttr* attr) {
  if (!attr) return NRVResult::kFailed;
  CQVString path;
  if (!DecodeBuffToFile(attr->strInstructionFile, path)) {
    Log().LogWrite(16, "CRVDSTLEAccess::JTHeaderReader() DecodeBuffToFile() Failed.");
    return NRVResult::kFailed;
  }
  // Deleted here at once, so not remembered: a later deletion of the name
  // could hit another program's file that took the free name.
  NRVResult::ECode result = load_Header(attr, path);
  std::remove(path.c_str());
  return result;
}

NRVResult::ECode CRVDSTLEAccess::JTAdjustOID(JobTemplateAttr* attr) {
  if (!attr) return NRVResult::kFailed;
  CQVString path;
  if (!DecodeBuffToFile(attr->strInstructionFile, path)) {
    Log().LogWrite(16, "CRVDSTLEAccess::JTAdjustOID() DecodeBuffToFile() Failed.");
    return NRVResult::kFailed;
  }
  m_strFile = path;
  NRVResult::ECode result = Adjust_JTOID(attr, path);
  load_Header(attr, path);
  CQVString encoded;
  if (!encodeFileToBuff(encoded, path)) {
    // The instruction file still holds the document as it was, not pointed
    // at the device: never report that as an adjusted document.  The file
    // stays the object's, to be deleted with it.
    Log().LogWrite(1, "CRVDSTLEAccess::JTAdjustOID() encodeFileToBuff() Failed.");
    return NRVResult::kFailed;
  }
  // Encoding deleted the file: it is no longer the object's to delete.
  attr->strInstructionFile = encoded;
  m_strFile = "";
  return result;
}

NRVResult::ECode CRVDSTLEAccess::Adjust_JTOID(JobTemplateAttr* attr, const CQVString& path) {
  Log().LogWrite(16, "CRVDSTLEAccess::Adjust_JTOID() In.");
  TLU::TLDocumentLock lock;
  CRVTasklineHeader header;
  TLU::TLHeaderInfo* info = header.ParseHeaderOfFile(path) ? header.GetHeaderInfo() : nullptr;
  if (!info || !attr) {
    Log().LogWrite(1, "Error: TLE File open failed!");
    return NRVResult::kFailed;
  }
  info->RemoveAllTargetInterpreters();
  info->AddTargetInterpreter(attr->strDeviceType.c_str());
  if (!header.Write(path)) {
    Log().LogWrite(1, "Error: TLE File write failed!");
    return NRVResult::kFailed;
  }
  Log().LogWrite(16, "CRVDSTLEAccess::Adjust_JTOID() Out.");
  return NRVResult::kSuccess;
}

bool CRVDSTLEAccess::encodeFileToBuff(CQVString& base64, CQVString path) {
  std::string text;
  if (!rvfnjobtpl::detail::ReadLines(path.c_str(), "\r\n", text)) return false;
  std::string encoded;
  rvfnjobtpl::detail::EncodeBase64(text, encoded);
  base64 = encoded.c_str();
  return true;
}

bool CRVDSTLEAccess::transFileToBuff(CQVString& text, CQVString path) {
  std::string joined;
  if (!rvfnjobtpl::detail::ReadLines(path.c_str(), "", joined)) return false;
  text = text_of(joined);
  return true;
}

bool CRVDSTLEAccess::DecodeBuff(CQVString base64, CQVString& text) {
  std::string bytes;
  rvfnjobtpl::detail::DecodeBase64(bytes_of(base64), bytes);
  text = text_of(bytes);
  return true;
}

bool CRVDSTLEAccess::encodeBuff(CQVString text, CQVString& base64) {
  std::string encoded;
  rvfnjobtpl::detail::EncodeBase64(bytes_of(text), encoded);
  base64 = encoded.c_str();
  return true;
}

bool CRVDSTLEAccess::DecodeBuffToFile(const CQVString& base64, CQVString& path) {
  if (base64.empty()) return false;
  std::string bytes;
  rvfnjobtpl::detail::DecodeBase64(bytes_of(base64), bytes);
  std::string made;
  if (!rvfnjobtpl::detail::CreateTempJTFile(bytes, made)) return false;
  path = made.c_str();
  return true;
}
