// Arbitrary bytes as one file of an import: the turn answers 0, -5 or -9999
// and no temporary file of the turn stays behind.
#include "JTImportTurn.h"

#include <fd/paths.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

class FuzzSteps : public rvuijobtpl::JTImportSteps {
 public:
  explicit FuzzSteps(std::string folder) : m_folder(std::move(folder)) {}
  qvstd::CQVString TempFile() override { return fd::paths::make_temp_file(m_folder, "JT", ".xml").c_str(); }
  NRVResult::ECode Supported(const JobTemplateAttr& attr, const std::vector<qvstd::CQVString>&,
                             bool& supported) override {
    // A stand-in for the device's type check: templates named "other" are
    // for another device.
    supported = !(attr.strName == "other");
    return NRVResult::kSuccess;
  }
  NRVResult::ECode AdjustMachineOID(const qvstd::CQVString& path) override {
    return rvuijobtpl::SetFileMachineOID(path, "1.3.6.1.4.1.99999.2.1.1");
  }

 private:
  std::string m_folder;
};

int CountFiles(const std::string& folder) {
  int n = 0;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (e->d_name[0] != '.') ++n;
    ::closedir(dir);
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = fd::paths::private_temp_dir() + "/";
  static const std::string source = fd::paths::make_temp_file(fd::paths::temp_dir(), "fuzz-import", ".xml");
  fd::paths::write_file_atomic(source, std::string(reinterpret_cast<const char*>(data), size), 0600);
  const int before = CountFiles(folder);
  JobTemplateAttr attr;
  FuzzSteps steps(folder);
  const NRVResult::ECode rc = rvuijobtpl::ImportOneFile(source.c_str(), attr, steps);
  // The input file is written again for the next run: none stays after the last.
  ::unlink(source.c_str());
  if (rc != NRVResult::kSuccess && rc != NRVResult::kNotSupported && rc != -9999) std::abort();
  if (CountFiles(folder) != before) std::abort();
  return 0;
}
