/*
 * Installs the build into a private prefix, runs the installed program offscreen and drives it
 * over a socket from login to exit. Starting a Frame changes the environment of the test process
 * itself, and the Frame keeps a reference to its Installation, which must therefore outlive it.
 * LogIn() comes first and Quit() last, with screenshots between them. The other functions prepare
 * simulated devices; their accounts come from the same installed defaults file as the login
 * password, so both sides agree.
 */
#include "e2e_support.h"

#include <QJsonDocument>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>
#include <map>
#include <stdexcept>

namespace fs = std::filesystem;

namespace fd::e2e {

Installation::Installation(const std::string& root) : prefix_(root + "/prefix") {
  std::string out;
  // The build tree's own machine settings folder must not receive the
  // installation's records: without FLEETDESK_ETC they go below the prefix.
  const int rc = fd::test::run({"/usr/bin/env", "-u", "FLEETDESK_ETC", FD_CMAKE_COMMAND, "--install", FD_BUILD_DIR,
                                "--prefix", prefix_},
                               &out);
  if (rc != 0) throw std::runtime_error("cmake --install failed:\n" + out);
}

// Reads the file anew on each call and takes the first line that starts with NAME and "=". The "="
// keeps a name from matching a longer one that begins alike. For "A.B" the line "A.B=c=d" gives
// "c=d"; without a match the result is empty.
std::string Installation::secret_default(const std::string& name) const {
  std::istringstream lines(fd::test::read_text(share() + "/secret-defaults.ini"));
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  return {};
}

// The folders and the environment must be ready before the process starts, since the child
// inherits them at that moment.
Frame::Frame(const Installation& installation, const std::string& home) : installation_(installation), home_(home) {
  for (const char* sub : {"config", "data", "run", "tmp"}) fs::create_directories(home + "/" + sub);
  // The XDG rules want the runtime folder to be accessible to its owner only.
  fs::permissions(home + "/run", fs::perms::owner_all);
  // What the installed program finds by itself must come from the
  // installation, not from the build tree the test program runs in.
  for (const char* name : {"FLEETDESK_LIBDIR", "FLEETDESK_SHAREDIR", "FLEETDESK_SERVICEDIR"}) unsetenv(name);
  setenv("FLEETDESK_ETC", installation.etc().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
  // The program's private temporary files stay in the home too: the one
  // temporary folder of the user is shared with every other test run here,
  // some of which check that nothing of theirs is left in it.
  setenv("TMPDIR", (home + "/tmp").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string socket = home + "/run/uidriver";
  process_ = std::make_unique<fd::test::Process>(std::vector<std::string>{installation.prefix() + "/bin/tleframe"},
                                                 home + "/tleframe.log", uidriver::Environment(socket));
  // A failed connection is not reported here; LogIn() checks for it and adds the program's log.
  ui_.Connect(socket);
}

// Members go in reverse order, so the driver's client is destroyed before the process it talks to.
Frame::~Frame() = default;

std::string Frame::Scene() {
  std::string scene = "windows: " + QJsonDocument(ui_.Windows()).toJson(QJsonDocument::Compact).toStdString();
  // Without a modal window the answer is not ok, and the scene is just the list of windows.
  const QJsonObject modal = ui_.Do("widgets", {{"window", "@modal"}});
  if (modal.value("ok").toBool()) {
    scene += "\nthe modal window shows:";
    for (const QJsonValue& w : modal.value("widgets").toArray())
      if (!w.toObject().value("text").toString().isEmpty())
        scene += " [" + w.toObject().value("text").toString().toStdString() + "]";
  }
  return scene;
}

// An unreadable log gives an empty text, so that building a failure message cannot itself throw.
std::string Frame::log() const {
  try {
    return fd::test::read_text(home_ + "/tleframe.log");
  } catch (...) {
    return {};
  }
}

bool Frame::LogIn(std::string* why) {
  if (!ui_.Connected()) {
    *why = "the driver did not answer (" + ui_.ConnectError() + "): " + log();
    return false;
  }
  if (!ui_.WaitWindow("231")) {
    *why = "no login window";
    return false;
  }
  Shot("231", "00-login");
  const QString password = QString::fromStdString(installation_.secret_default("Shell.LoginPassword"));
  ui_.Do("set_text", {{"window", "231"}, {"widget", "1103"}, {"text", password}});
  ui_.Do("click", {{"window", "231"}, {"widget", "OK"}});
  if (!ui_.WaitWindow("CMainFrame")) {
    *why = "no main window after the login; " + Scene();
    return false;
  }
  return true;
}

bool Frame::Shot(const QString& window, const std::string& name) {
  fs::create_directories(ShotFolder());
  return ui_.Do("grab", {{"window", window}, {"file", QString::fromStdString(ShotFolder() + "/" + name + ".png")}})
      .value("ok")
      .toBool();
}

bool Frame::Quit(std::string* why) {
  ui_.Do("close", {{"window", "CMainFrame"}});
  // The exit question: do not save the job status; then confirm that the
  // changes go unsaved.
  bool answered = false;
  // Polled until the program has ended or 30 seconds are over. The confirmation is looked for
  // first because it follows the exit question. That question is marked as answered only when the
  // click succeeded, so a failed click is tried again.
  ui_.WaitFor([&] {
    if (!ui_.FindWindow("QMessageBox").isEmpty()) {
      ui_.Do("click", {{"window", "QMessageBox"}, {"widget", "Yes"}});
    } else if (!answered && !ui_.FindWindow("229").isEmpty()) {
      answered = ui_.Do("click", {{"window", "229"}, {"widget", "No"}}).value("ok").toBool();
    }
    return !process_->running();
  }, std::chrono::seconds(30));
  // A status of -2 stands for a program still running; only then is the scene added, as an ended
  // one has no windows to ask about.
  const int status = process_->wait(std::chrono::seconds(1));
  if (status == 0) return true;
  *why = "tleframe " + (status == -2 ? std::string("did not end") : "ended with " + std::to_string(status)) + "; " +
         (status == -2 ? Scene() : std::string()) + "\n" + log();
  return false;
}

std::string ShotFolder() {
  // readlink() adds no terminating null; the zeroed buffer and the byte held back below supply it.
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return "e2e";
  return fs::path(self).parent_path().string() + "/e2e";
}

void ServeInstallation(fd::test::DeviceSimulator& management, const Installation& installation) {
  management.add_user(installation.secret_default("Target.BLSAccountName"),
                      installation.secret_default("Target.BLSPassword"));
  management.add_user(installation.secret_default("Target.AccountName"), installation.secret_default("Target.Password"));
  management.seed(R"({"StatusConfig": {"objects": [
      {"name": "urn:tarnwelby:names:vxm:1.0:management:AccountConfiguration",
       "attributes": [{"name": "TallyonMode", "value": "Off"}]}]}})");
}

std::string KcmiDeviceRecords(const Installation& installation, const std::string& scratch,
                              const std::string& overlay, std::string* why) {
  // Keyed by the numbers of the OID, because text order would put 1.3.10 before 1.3.9.
  std::map<std::vector<int>, std::string> lines;
  auto take = [&](const std::string& text) {
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<int> arcs;
      // Only the part before the first "|" is the OID: "1.3.6|4|x" gives 1, 3, 6.
      std::istringstream oid(line.substr(0, line.find('|')));
      for (std::string arc; std::getline(oid, arc, '.');) arcs.push_back(std::stoi(arc));
      // Replaces an earlier line of the same OID, so the order of the take() calls decides which
      // source wins.
      lines[arcs] = line;
    }
  };
  for (const char* source : {"/printmgmt/plugins/kcmi/tests/data/kcmi_mfp.data",
                             "/printmgmt/plugins/vendor/qvcmi/tests/data/qvcmi_device.data"}) {
    const std::string out = scratch + "/part.snmprec";
    // Both sources are converted into the same file, so each result is read before the next round
    // overwrites it.
    if (fd::test::run({fd::test::find_program("python3"), FD_SOURCE_DIR "/platform/snmp/tests/peer/simdata.py",
                       installation.share() + "/mibcatalog.txt", std::string(FD_SOURCE_DIR) + source, out},
                      why) != 0)
      return {};
    take(fd::test::read_text(out));
  }
  // Taken last so that the overlay wins over both converted sources.
  take(overlay);
  std::string merged;
  for (const auto& [arcs, line] : lines) merged += line + "\n";
  return merged;
}

}  // namespace fd::e2e
