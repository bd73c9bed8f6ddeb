/*
 * Holds one parsed taskline document and answers questions about its header, such as whether
 * certain execution hints are present. The document comes from text by way of a temporary file,
 * from a named file, or from text in memory, and a parse that is attempted replaces the one held.
 * Without a document the queries give null or false. The methods that parse, query and write take
 * the TLDocumentLock themselves.
 */
#include "rvcommon/CRVTasklineHeader.h"

#include "rvcommon/CommonLogger.h"

#include <fd/paths.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

using qvstd::CQVString;

const CQVString CRVTasklineHeader::CST_TEMP_FILENAME = "~tasklineheader.xml";
const CQVString CRVTasklineHeader::CST_XMLFILE_HEADER = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const CQVString CRVTasklineHeader::CST_HINT_ACQUIRE_MAILBOX = "Acquire/Mailbox";
const CQVString CRVTasklineHeader::CST_HINT_DISTRIBUTE_SMTP_SECURE = "Distribute/SMTP/Secure";
const CQVString CRVTasklineHeader::CST_HINT_DISTRIBUTE_IFAX_SECURE = "Distribute/IFax/Secure";

namespace {

// How often ParseHeader tries a fresh name when one is taken.
constexpr int kNameAttempts = 8;

// FILE_NAME with a part that no other call, process or user can guess put
// before its extension: "~tasklineheader-<pid>-<n>-<random>.xml".
std::string unique_name(const std::string& file_name) {
  static std::atomic<unsigned long> counter{0};
  // Each thread has its own generator because std::mt19937_64 must not be used by two threads at
  // once; the counter is atomic and can be shared.
  thread_local std::mt19937_64 random{std::random_device{}()};
  // With 64-bit longs the text needs at most 60 bytes: 20 for the pid, 20 for the counter, 16 hex
  // digits, three dashes and the final zero.
  char middle[80];
  std::snprintf(middle, sizeof middle, "-%ld-%lu-%016llx", static_cast<long>(getpid()), counter.fetch_add(1),
                static_cast<unsigned long long>(random()));
  const auto dot = file_name.rfind('.');
  if (dot == std::string::npos) return file_name + middle;
  return file_name.substr(0, dot) + middle + file_name.substr(dot);
}

}  // namespace

CRVTasklineHeader::CRVTasklineHeader() = default;

CRVTasklineHeader::CRVTasklineHeader(const CRVTasklineHeader& other) : m_pDocument(other.m_pDocument) {}

CRVTasklineHeader& CRVTasklineHeader::operator=(const CRVTasklineHeader& other) {
  m_pDocument = other.m_pDocument;
  return *this;
}

CRVTasklineHeader::~CRVTasklineHeader() {
  TLU::TLDocumentLock lock;
  Drop();
}

// Callers hold the document lock. Clearing the pointer makes a repeated call harmless.
void CRVTasklineHeader::Drop() {
  if (m_pDocument) m_pDocument->Release();
  m_pDocument = nullptr;
}

bool CRVTasklineHeader::ParseHeader(const CQVString& text) {
  TLU::TLDocumentLock lock;
  // The old document goes before the text is checked, so an empty text leaves the object without
  // one, whereas ParseHeaderOfBuff checks first and keeps it.
  Drop();
  if (text.empty()) return false;
  const CQVString folder = GetTempPathA();
  if (folder.empty()) return false;

  // Texts are UTF-8 already, so the text follows the declaration unchanged.
  std::string content(CST_XMLFILE_HEADER.c_str());
  content.append(text.c_str(), text.length());
  std::string path;
  bool created = false;
  for (int attempt = 0; attempt < kNameAttempts && !created; ++attempt) {
    path = std::string(folder.c_str()) + unique_name(CST_TEMP_FILENAME.c_str());
    // Whatever the cause of a failure, it uses up one attempt, and the next turn makes a new name.
    created = fd::paths::create_exclusive(path, content, 0600);
  }
  if (!created) {
    GetCommonLogger()->LogWrite(1, "ParseHeader:Open File failed. %s", path.c_str());
    return false;
  }
  const TLU::TLResult result = TLU::TLDirectionsDocument::CreateInstance(path.c_str(), &m_pDocument);
  // Removed whatever the result, so that a failed parse leaves no file behind.
  std::remove(path.c_str());
  if (result != TLU::TLR_OK) m_pDocument = nullptr;
  return result == TLU::TLR_OK;
}

bool CRVTasklineHeader::ParseHeaderOfFile(const CQVString& path) {
  TLU::TLDocumentLock lock;
  Drop();
  const TLU::TLResult result = TLU::TLDirectionsDocument::CreateInstance(path.c_str(), &m_pDocument);
  if (result != TLU::TLR_OK) m_pDocument = nullptr;
  return result == TLU::TLR_OK;
}

bool CRVTasklineHeader::ParseHeaderOfBuff(const CQVString& text) {
  if (text.empty()) return false;
  TLU::TLDocumentLock lock;
  Drop();
  const TLU::TLResult result = TLU::TLDirectionsDocument::CreateInstanceEx(text.c_str(), &m_pDocument);
  if (result != TLU::TLR_OK) m_pDocument = nullptr;
  return result == TLU::TLR_OK;
}

TLU::TLHeaderInfo* CRVTasklineHeader::GetHeaderInfo() {
  TLU::TLDocumentLock lock;
  // The pointer outlasts the lock taken here, so a caller that goes on to use it needs a lock of
  // its own, as HasHint has.
  return m_pDocument ? m_pDocument->GetHeaderInfo() : nullptr;
}

bool CRVTasklineHeader::HasHint(const char* first, const char* second) {
  TLU::TLDocumentLock lock;
  // GetHeaderInfo takes the lock again while this method holds it, so the lock must allow nesting
  // within one thread.
  TLU::TLHeaderInfo* info = GetHeaderInfo();
  if (!info) return false;
  const int count = info->GetExecutionHintCount();
  for (int index = 0; index < count; ++index) {
    const char* hint = info->GetExecutionHint(index);
    if (!hint) continue;
    // The match is exact, including case. SECOND may be null when a single hint is wanted.
    if (std::strcmp(hint, first) == 0 || (second && std::strcmp(hint, second) == 0)) return true;
  }
  return false;
}

bool CRVTasklineHeader::IsMailboxIn() { return HasHint(CST_HINT_ACQUIRE_MAILBOX.c_str(), nullptr); }

bool CRVTasklineHeader::IsSecure() {
  return HasHint(CST_HINT_DISTRIBUTE_SMTP_SECURE.c_str(), CST_HINT_DISTRIBUTE_IFAX_SECURE.c_str());
}

bool CRVTasklineHeader::Write(const CQVString& path) {
  TLU::TLDocumentLock lock;
  if (!m_pDocument) return false;
  const TLU::TLResult result = m_pDocument->Write(path.c_str());
  if (result == TLU::TLR_OK) return true;
  GetCommonLogger()->LogWrite(1, "CRVTasklineHeader:Write:failed. file = %s, code = %d", path.c_str(),
                              static_cast<int>(result));
  return false;
}

// ParseHeader joins the file name straight onto the result, so a missing final slash is added. An
// empty result means that there is no folder to use.
CQVString CRVTasklineHeader::GetTempPathA() {
  const std::string folder = fd::paths::private_temp_dir();
  if (folder.empty()) return CQVString();
  return CQVString((folder.back() == '/' ? folder : folder + "/").c_str());
}
