/*
 * Sets up the surroundings of a job-template service test and reads back what the service left
 * there. Test data, a temporary folder and sample documents are prepared here, and property-map
 * values are read as plain strings and numbers. The private-box double answers the service lookup
 * with itself and logs its box calls as text in one list, so a test can check their arguments and
 * their order.
 */
#include "jt_support.h"

#include <rvfnjobtpl/CRVDSTLEAccess.h>
#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVTasklineKey.h>

#include <fd/paths.h>
#include <fd/testsupport.h>

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
namespace K = NRVJobTemplateKey;

namespace jt_test {

// QApplication needs argc and argv to stay valid for its whole life, hence the statics. The
// instance is created on the first call, shared afterwards and never deleted.
QApplication& app() {
  static int argc = 1;
  static char name[] = "rvuijobtpl_test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

void InstallServiceData(const std::string& data_folder) {
  const fs::path to = fs::path(data_folder) / "Plugin" / "DeviceSettingJobTemplate";
  fs::create_directories(to);
  for (const auto& file : fs::directory_iterator(RVUIJOBTPL_TEST_DATA))
    fs::copy_file(file.path(), to / file.path().filename(), fs::copy_options::overwrite_existing);
}

// The old folder is read in the initialiser list, before the body changes TMPDIR.
OwnTemporaryFolder::OwnTemporaryFolder()
    : dir_(std::make_unique<fd::test::TempDir>("jttmp")), saved_(fd::paths::temp_dir()) {
  ::setenv("TMPDIR", dir_->path().c_str(), 1);
}

// This body runs before dir_ is destroyed, so TMPDIR no longer names the fresh folder when that
// goes.
OwnTemporaryFolder::~OwnTemporaryFolder() { ::setenv("TMPDIR", saved_.c_str(), 1); }

int TemporaryTemplates() {
  int n = 0;
  std::error_code ec;
  // With the error code given, a folder that cannot be opened yields an empty range, so the count
  // is 0 instead of an exception.
  for (const auto& entry : fs::directory_iterator(fd::paths::private_temp_dir(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("JT", 0) == 0 && entry.path().extension() == ".xml") ++n;
  }
  return n;
}

std::string Document(const std::string& name, const std::string& lang) {
  std::string text = fd::test::read_text(std::string(FD_SOURCE_DIR) + "/Common/SDK/TLUtil/tests/data/full_header.xml");
  // Only the first match is replaced, and a missing one leaves the text unchanged without an
  // error.
  auto replace = [&text](const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
  };
  replace("<jt:Name>Scan to folder</jt:Name>", "<jt:Name>" + name + "</jt:Name>");
  replace("xml:lang=\"ja\"", lang.empty() ? std::string() : "xml:lang=\"" + lang + "\"");
  return text;
}

std::string Base64(const std::string& text) {
  qvstd::CQVString out;
  CRVDSTLEAccess::encodeBuff(text.c_str(), out);
  return out.c_str();
}

std::string Text(CRVPropertyMap* entry, const char* key) {
  // The preset value survives when the entry is null or has no list or struct, which tells that
  // case from an empty string.
  qvstd::CQVString value = "<missing>";
  if (auto* s = entry ? entry->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::getValueString(s->find(key), value);
  return value.c_str();
}

int Result(CRVPropertyMap* node) { return node ? static_cast<int>(node->getSettingResult()) : -1000; }

// --------------------------------------------------------- private box

IRVServiceProvider* PrivateBoxDouble::GetServiceProvider(const qvstd::CQVString& name) {
  return present && name == "DeviceSettingPrivateBox" ? this : nullptr;
}

NRVResult::ECode PrivateBoxDouble::GetServiceTarget(unsigned int, IRVServiceTargetProvider*& out) {
  // The inner cast moves the pointer to the IRVPrivateBoxTarget base; the outer one only relabels
  // that address. Without the inner cast the pointer would name the start of the object, which has
  // several bases, and calls through it would use the wrong table.
  out = reinterpret_cast<IRVServiceTargetProvider*>(static_cast<IRVPrivateBoxTarget*>(this));
  return NRVResult::kSuccess;
}

NRVResult::ECode PrivateBoxDouble::GetServiceTarget(const qvstd::CQVString&, IRVServiceTargetProvider*& out) {
  out = reinterpret_cast<IRVServiceTargetProvider*>(static_cast<IRVPrivateBoxTarget*>(this));
  return NRVResult::kSuccess;
}

int PrivateBoxDouble::UpdateModifiedJTData(CRVTasklineKey& old_key, CRVTasklineKey& new_key) {
  calls.push_back(std::string("UpdateModifiedJTData:") + old_key.GetIdentifier().c_str() + ">" +
                  new_key.GetIdentifier().c_str());
  return 0;
}
int PrivateBoxDouble::ClearAllLinkJT() {
  calls.push_back("ClearAllLinkJT");
  return 0;
}
int PrivateBoxDouble::ClearLinkJTList(CRVTasklineKeyList& keys) {
  // Only the number of keys is logged, not their identifiers.
  calls.push_back("ClearLinkJTList:" + std::to_string(keys.GetItemCount()));
  return 0;
}
int PrivateBoxDouble::ClearLinkJT(CRVTasklineKey& key) {
  calls.push_back(std::string("ClearLinkJT:") + key.GetIdentifier().c_str());
  return 0;
}
int PrivateBoxDouble::UpdateAll() {
  calls.push_back("UpdateAll");
  return 0;
}
int PrivateBoxDouble::OnDeviceTasklineDeleted(CRVTasklineKey& key) {
  calls.push_back(std::string("OnDeviceTasklineDeleted:") + key.GetIdentifier().c_str());
  return 0;
}

}  // namespace jt_test
