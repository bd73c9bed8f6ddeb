#include "JTImportTurn.h"

#include "rvuijobtpl/JTServiceCommon.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>

#include <rvcommon/CRVTasklineHeader.h>
#include <rvcommon/CRVXMLReader.h>

#include <BlLogging.h>
#include <fd/paths.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

using NRVResult::ECode;
using qvstd::CQVString;

namespace rvuijobtpl {
namespace {

constexpr ECode kUnreadable = NRVResult::ECode(-9999);

// Removes the files it was given when it goes out of scope, except those
// given up before.  A file that a call consumed (read and deleted) must be
// given up at once: its name is free again and may already be another
// program's file of the same temporary folder.
class TurnFiles {
 public:
  TurnFiles() = default;
  TurnFiles(const TurnFiles&) = delete;
  TurnFiles& operator=(const TurnFiles&) = delete;
  ~TurnFiles() {
    for (const std::string& path : m_paths) ::unlink(path.c_str());
  }
  void Add(const CQVString& path) {
    if (!path.empty()) m_paths.emplace_back(path.c_str());
  }
  void GiveUp(const CQVString& path) { std::erase(m_paths, std::string(path.c_str())); }

 private:
  std::vector<std::string> m_paths;
};

// Copies SOURCE over the file DEST made for it (no link followed there).
bool CopyInto(const CQVString& source, const CQVString& dest) {
  std::string content;
  if (!fd::paths::read_file(source.c_str(), content)) return false;
  const int fd = ::open(dest.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n <= 0) {
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0;
}

}  // namespace

ECode SetFileMachineOID(const CQVString& path, const CQVString& oid) {
  CRVTasklineHeader header;
  TLU::TLHeaderInfo* info = header.ParseHeaderOfFile(path) ? header.GetHeaderInfo() : nullptr;
  if (!info) {
    Log().LogWrite(1, "Error: TLE File open failed!");
    return NRVResult::kFailed;
  }
  info->RemoveAllTargetInterpreters();
  info->AddTargetInterpreter(oid.c_str());
  return header.Write(path) ? NRVResult::kSuccess : NRVResult::kFailed;
}

ECode ImportOneFile(const CQVString& source, JobTemplateAttr& attr, JTImportSteps& steps) {
  TurnFiles files;
  const CQVString copy = steps.TempFile();
  if (copy.empty()) return kUnreadable;
  files.Add(copy);
  if (!CopyInto(source, copy)) {
    Log().LogWrite(1, "Couldn't copy file.");
    return kUnreadable;
  }
  std::vector<CQVString> machine_oids;
  {
    // The XML layer refuses a DOCTYPE and reads no entity, so a hostile
    // file is one more unreadable file.  The header is read without the
    // access object taking the copy over: the copy is removed once, below.
    CRVXMLReader reader;
    CRVDSTLEAccess access;
    if (reader.LoadFile(copy) == 0 || access.load_Header(&attr, copy) != NRVResult::kSuccess) {
      Log().LogWrite(1, "Failed to load file %s", copy.c_str());
      return NRVResult::kNotSupported;
    }
    machine_oids = access.GetSupportedMachineOIDs();
  }
  // Encoding reads the copy and deletes it (a copy it cannot read stays and
  // is removed when the turn ends).
  if (!CRVDSTLEAccess::encodeFileToBuff(attr.strInstructionFile, copy)) return kUnreadable;
  files.GiveUp(copy);
  bool supported = false;
  const ECode checked = steps.Supported(attr, machine_oids, supported);
  if (checked != NRVResult::kSuccess) return checked;
  if (!supported) return NRVResult::kNotSupported;
  CQVString second;
  if (!CRVDSTLEAccess::DecodeBuffToFile(attr.strInstructionFile, second)) return kUnreadable;
  files.Add(second);
  if (steps.AdjustMachineOID(second) != NRVResult::kSuccess) return kUnreadable;
  if (!CRVDSTLEAccess::encodeFileToBuff(attr.strInstructionFile, second)) return kUnreadable;
  files.GiveUp(second);
  return NRVResult::kSuccess;
}

}  // namespace rvuijobtpl
