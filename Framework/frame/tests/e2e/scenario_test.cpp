// The administrator's day with the installed product: tleframe from an
// installation of this build in a private prefix, driven through its own
// windows, against simulated devices in a network namespace of the test's
// own: the login, the search of the devices' subnet, two devices added to
// the job-template service (their templates read over the management
// service), a device's templates in the list, the owner of one changed on
// the device, the template edited in the editor for the device's model and
// saved back to it.  Each step checks what the
// peers recorded and leaves screenshots of the windows it opened in e2e/
// beside this program.
#include "e2e_support.h"
#include "netns_agents.h"
#include "scenario_transfer.h"

#include <fd/devicesim.h>
#include <fd/testsupport.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using fd::uidriver::Client;

namespace {

// One simulated device: an snmpsim agent of its own on HOST:161 serving
// RECORDS to the read and the write community alike, its writable values
// kept for later reads (so a SET shows at the agent), and, for the devices
// with the management service, a device simulator on HOST:80.
class Device {
 public:
  Device(const std::string& host, const std::string& records, const std::vector<std::string>& communities)
      : dir_("fde2edev"), host_(host) {
    const std::string data = dir_.file("data"), cache = dir_.file("cache");
    fs::create_directories(data);
    fs::create_directories(cache);
    for (const std::string& c : communities) fd::test::write_text(data + "/" + c + ".snmprec", records);
    const std::string simd = fd::test::find_program("snmpsimd");
    std::string python = fd::test::read_text(simd);
    python = python.rfind("#!", 0) == 0 ? python.substr(2, python.find('\n') - 2) : "python3";
    agent_ = fd::test::Process({python, "-c", kLauncher, simd, "--data-dir=" + data, "--cache-dir=" + cache,
                                "--variation-modules-dir=/usr/share/snmpsim/variation",
                                "--logging-method=file:" + dir_.file("sim.log"),
                                "--agent-udpv4-endpoint=" + host + ":161"},
                               dir_.file("sim.out"));
    for (int i = 0; i < 150 && !up_; ++i) {
      up_ = Get(communities.front(), "1.3.6.1.2.1.1.2.0").find("OID") != std::string::npos;
      if (!up_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  bool up() const { return up_; }
  std::string why() const { return fd::test::read_text(dir_.file("sim.out")); }
  const std::string& host() const { return host_; }

  // What the agent answers now for OID (snmpget's output line).
  std::string Get(const std::string& community, const std::string& oid) const {
    std::string out;
    fd::test::run({fd::test::find_program("snmpget"), "-m", "", "-v2c", "-c", community, "-t", "0.3", "-r", "0",
                   "-On", host_ + ":161", oid},
                  &out);
    return out;
  }

  // The requests the agent answered so far.
  int Requests() const {
    std::string log;
    try {
      log = fd::test::read_text(dir_.file("sim.log"));
    } catch (...) {
      return 0;
    }
    int n = 0;
    for (std::size_t at = log.find("Request var-binds"); at != std::string::npos; at = log.find("Request var-binds", at + 1))
      ++n;
    return n;
  }

  // The device's management service.
  fd::test::DeviceSimulator& Management() {
    if (!management_)
      management_ = std::make_unique<fd::test::DeviceSimulator>(
          fd::test::DeviceSimulatorOptions{.host = host_, .port = 80});
    return *management_;
  }

 private:
  // snmpsim refuses to run as root without dropping to another user, which
  // the namespace's single mapped user cannot; nothing here needs it.
  static constexpr const char* kLauncher =
      "import sys; from snmpsim import daemon; daemon.dropPrivileges = lambda user, group: None; "
      "sys.argv = sys.argv[1:]; exec(compile(open(sys.argv[0]).read(), sys.argv[0], 'exec'))";

  fd::test::TempDir dir_;
  std::string host_;
  fd::test::Process agent_;
  bool up_ = false;
  std::unique_ptr<fd::test::DeviceSimulator> management_;
};

// What a simulated device answers, filled into its data file.
struct SimulatedDevice {
  std::string host;
  std::string kind;  // "standard": data/standard.snmprec; "kcmi": the KCMI and QVCMI plug-ins' test data
  std::string oid;   // sysObjectID (the KCMI-family devices)
  std::string name, location, mac, serial;
};

std::string Fill(std::string text, const SimulatedDevice& d) {
  for (const auto& [key, value] : {std::pair{"@OID@", d.oid}, {"@NAME@", d.name}, {"@LOCATION@", d.location},
                                   {"@MAC@", d.mac}, {"@SERIAL@", d.serial}})
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, std::string(key).size(), value);
  return text;
}

// The snmpsim records of D: the standard printer's file, or the KCMI
// device of the KCMI plug-in's tests with the QVCMI device's variables
// (converted with the installed MIB catalogue) and the device's own
// identity on top.
std::string Records(const SimulatedDevice& d, const fd::e2e::Installation& installation, const std::string& scratch) {
  const std::string data = E2E_DATA_DIR;
  if (d.kind == "standard") return Fill(fd::test::read_text(data + "/standard.snmprec"), d);
  std::string why;
  const std::string records = fd::e2e::KcmiDeviceRecords(
      installation, scratch, Fill(fd::test::read_text(data + "/kcmi_overlay.snmprec"), d), &why);
  if (records.empty()) throw std::runtime_error("simdata.py failed: " + why);
  return records;
}

std::string Json(const QJsonValue& value) {
  return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString()
                         : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

// The templates the device's management service replaced so far.
int TemplateWrites(fd::test::DeviceSimulator& device) {
  int writes = 0;
  for (const auto& r : device.requests())
    writes += r.path == "/vxm/Management/JobTemplate" && r.body.find("SetJobTemplate") != std::string::npos &&
              r.status == 200;
  return writes;
}

// The text a "describe" answer shows for its control.
QString Shown(const QJsonObject& answer) { return answer.value("widget").toObject().value("text").toString(); }

class AdministratorsDay : public ::testing::Test {
 protected:
  // Waits for WINDOW and saves its screenshot as SHOT.
  void Opened(const QString& window, const std::string& shot) {
    ASSERT_TRUE(ui().WaitWindow(window)) << "no window " << window.toStdString() << "; windows: " << Json(ui().Windows());
    frame_->Shot(window, shot);
  }
  bool Ok(const QJsonObject& answer) {
    EXPECT_TRUE(answer.value("ok").toBool()) << Json(answer);
    return answer.value("ok").toBool();
  }
  Client& ui() { return frame_->ui(); }

  // The text of the modal window BOX describes (its labels and edits, a
  // line each), after saving its screenshot as SHOT; the window is then
  // closed with its OK or Close button.
  std::string ReadAndClose(const QJsonObject& box, const std::string& shot) {
    std::string text;
    for (const QJsonValue& w : box["widgets"].toArray())
      if (w["class"].toString() == "QLabel" || w["class"].toString().contains("Edit")) text += w["text"].toString().toStdString() + "\n";
    frame_->Shot("@modal", shot);
    for (const char* button : {"OK", "Close"})
      if (ui().Do("click", {{"window", "@modal"}, {"widget", button}})["ok"].toBool()) break;
    return text;
  }

  // Reads and closes (OK) each window that opens over WINDOW (message
  // boxes, reports) until WINDOW is gone; their texts in order, a
  // screenshot of each as SHOTS-<n>.
  std::vector<std::string> AnswerBoxesUntilGone(const QString& window, const std::string& shots) {
    std::vector<std::string> texts;
    Client::WaitFor([&] {
      if (ui().FindWindow(window).isEmpty()) return true;
      const QJsonObject box = ui().Do("widgets", {{"window", "@modal"}});
      if (!box["ok"].toBool() || box.value("window").toObject().value("name").toString() == window) return false;
      const QString name = box.value("window").toObject().value("name").toString();
      texts.push_back(ReadAndClose(box, shots + "-" + std::to_string(texts.size() + 1)));
      Client::WaitFor([&] { return ui().Do("describe", {{"window", "@modal"}}).value("widget").toObject().value("name").toString() != name ||
                                   name.isEmpty(); }, std::chrono::seconds(5));
      return false;
    }, std::chrono::seconds(90));
    return texts;
  }

  // Presses DIALOG's "Save to Device" BUTTON, answers the question Yes and
  // reads the reports until none comes: the first says the template went to
  // the device. Screenshots: the question as QUESTION, the reports as
  // REPORTS-<n>.
  void SaveToDevice(const QString& dialog, const QString& button, const std::string& question,
                    const std::string& reports) {
    Ok(ui().Do("click", {{"window", dialog}, {"widget", button}}));
    ASSERT_TRUE(Client::WaitFor([&] { return !ui().FindWindow("QMessageBox").isEmpty(); }, std::chrono::seconds(10)))
        << frame_->Scene();
    frame_->Shot("QMessageBox", question);
    Ok(ui().Do("click", {{"window", "QMessageBox"}, {"widget", "Yes"}}));
    ASSERT_TRUE(ui().WaitGone(dialog)) << frame_->Scene();
    const std::vector<std::string> boxes = AnswerBoxesUntilQuiet(reports);
    ASSERT_FALSE(boxes.empty()) << frame_->Scene();
    EXPECT_NE(boxes.front().find("Task Line Sheet is saved to device."), std::string::npos) << boxes.front();
  }

  // Reads and closes (OK) the message boxes and reports that open one
  // after another until none has come for a while; their texts in order, a
  // screenshot of each as SHOTS-<n>.
  std::vector<std::string> AnswerBoxesUntilQuiet(const std::string& shots) {
    std::vector<std::string> texts;
    auto quiet_since = std::chrono::steady_clock::now();
    Client::WaitFor([&] {
      const QJsonObject box = ui().Do("widgets", {{"window", "@modal"}});
      if (!box["ok"].toBool()) return std::chrono::steady_clock::now() - quiet_since > std::chrono::seconds(3);
      texts.push_back(ReadAndClose(box, shots + "-" + std::to_string(texts.size() + 1)));
      Client::WaitFor([&] { return !ui().Do("describe", {{"window", "@modal"}})["ok"].toBool(); }, std::chrono::seconds(5));
      quiet_since = std::chrono::steady_clock::now();
      return false;
    }, std::chrono::seconds(60));
    return texts;
  }

  fd::test::TempDir root_{"fde2e"};
  std::unique_ptr<fd::e2e::Installation> installation_;
  std::unique_ptr<fd::e2e::Frame> frame_;
};

TEST_F(AdministratorsDay, InstalledProgramThroughItsWindows) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  // The screenshots of this run only.
  fs::remove_all(fd::e2e::ShotFolder());
  installation_ = std::make_unique<fd::e2e::Installation>(root_.path());
  const std::string read = installation_->secret_default("StandardDevice.ReadCommunity");
  const std::string write = installation_->secret_default("StandardDevice.WriteCommunity");

  // 1. The devices: a printer of the standard MIBs, and devices of each
  // model plug-in of the KCMI family, the first two of them also serving
  // the management service.
  const std::vector<SimulatedDevice> devices_wanted = {
      {"127.0.20.11", "standard", "", "std-printer", "first floor", "0000AA000011", ""},
      {"127.0.20.21", "kcmi", "1.3.6.1.4.1.253.8.62.1.20.4.22", "opalis-first", "second floor", "0000AA000021", "200021"},
      {"127.0.20.22", "kcmi", "1.3.6.1.4.1.253.8.62.1.20.4.22", "opalis-second", "third floor", "0000AA000022", "200022"},
      {"127.0.20.23", "kcmi", "1.3.6.1.4.1.253.8.62.1.20.4.19", "opalis-third", "basement", "0000AA000023", "200023"},
      {"127.0.20.24", "kcmi", "1.3.6.1.4.1.253.8.62.1.30.2.1", "welby-fourth", "fourth floor", "0000AA000024", "200024"},
  };
  std::vector<std::unique_ptr<Device>> devices;
  for (const SimulatedDevice& wanted : devices_wanted) {
    devices.push_back(std::make_unique<Device>(wanted.host, Records(wanted, *installation_, root_.path()),
                                               std::vector<std::string>{read, write}));
    ASSERT_TRUE(devices.back()->up()) << wanted.host << ": " << devices.back()->why();
  }
  for (int i : {1, 2}) {
    fd::e2e::ServeInstallation(devices[i]->Management(), *installation_);
  }
  // The first device holds two templates of the administrator's, the
  // second one with passwords (a file share's and a fax box's).
  {
    const QByteArray document =
        QByteArray::fromStdString(fd::test::read_text(std::string(FD_SOURCE_DIR) + "/editor/tlui/tests/data/frame/scan_to_mail.xml"));
    const QByteArray with_passwords = QByteArray::fromStdString(fd::test::read_text(std::string(E2E_DATA_DIR) + "/scan_to_share.xml"));
    devices[1]->Management().seed(R"({"JobTemplate": {"templates": [{"id": "jt0001", "document": ")" +
                                  document.toBase64().toStdString() +
                                  R"(", "owner": {"type": "UserID", "id": "admin"}}, {"id": "jt0002", "document": ")" +
                                  with_passwords.toBase64().toStdString() +
                                  R"(", "owner": {"type": "UserID", "id": "admin"}}], "next_id": 3},
        "User": {"users": [{"id": "admin"}, {"id": "clerk"}]}})");
  }

  frame_ = std::make_unique<fd::e2e::Frame>(*installation_, root_.file("home"));
  std::string why;
  ASSERT_TRUE(frame_->LogIn(&why)) << why << "\n" << frame_->log();
  // The first start offers the help; not now, and not again.
  if (ui().WaitWindow("277", std::chrono::seconds(5))) {
    frame_->Shot("277", "01-show-help");
    ui().Do("check", {{"window", "277"}, {"widget", "1125"}, {"checked", true}});
    ui().Do("click", {{"window", "277"}, {"widget", "No"}});
    ASSERT_TRUE(ui().WaitGone("277"));
  }
  Opened("CMainFrame", "01-main");
  const QJsonObject tree{{"window", "CMainFrame"}, {"class", "CRVLeftView"}};
  const QJsonArray service{"Task Line Editor", "Settings", "Job Template"};
  {
    const auto rows = ui().Rows("CMainFrame", tree);
    ASSERT_EQ(rows.size(), 3u) << Json(ui().Do("view", tree));
  }

  // 2. The search over the devices' subnet from the service: every device of
  // a model plug-in answers with its identity (the standard printer gives no
  // Ethernet address and is not offered); one is added per round.
  auto select_tree = [&](const QJsonArray& path) {
    QJsonObject request = tree;
    request.insert("rows", QJsonArray{path});
    return Ok(ui().Do("select", request));
  };
  std::map<std::string, std::vector<std::string>> found;  // address: type, name, location
  auto search_and_add = [&](const std::string& address, const std::string& shots) {
    select_tree(QJsonArray{"Task Line Editor", "Settings"});
    select_tree(service);
    ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 32783}})["ok"].toBool(); },
                                std::chrono::seconds(5)));
    Opened("138", shots + "-search-method");
    Ok(ui().Do("click", {{"window", "138"}, {"widget", "1130"}}));
    Opened("139", shots + "-search-condition");
    if (ui().Rows("139", {{"widget", "1012"}}).empty()) {
      const char* subnet[] = {"127", "0", "20", "255"};
      for (int i = 0; i < 4; ++i)
        Ok(ui().Do("set_text", {{"window", "139"}, {"class", "QLineEdit"}, {"index", i}, {"text", subnet[i]}}));
      ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("click", {{"window", "139"}, {"widget", "1006"}})["ok"].toBool(); },
                                  std::chrono::seconds(5)));
      Ok(ui().Do("set_text", {{"window", "139"}, {"widget", "1001"}, {"text", "2"}}));
      ASSERT_TRUE(Client::WaitFor([&] { return ui().Rows("139", {{"widget", "1012"}}).size() == 1; }));
    }
    EXPECT_EQ(ui().Rows("139", {{"widget", "1012"}}).front(), (QJsonArray{"127.0.20.255"}));
    Ok(ui().Do("click", {{"window", "139"}, {"widget", "OK"}}));
    ASSERT_TRUE(ui().WaitGone("139"));
    Ok(ui().Do("click", {{"window", "138"}, {"widget", "1"}}));
    Opened("141", shots + "-search-running");
    ASSERT_TRUE(Client::WaitFor([&] { return !ui().Rows("141", {{"widget", "1010"}}).empty(); })) << frame_->Scene();
    frame_->Shot("141", shots + "-search-result");
    found.clear();
    for (const QJsonArray& row : ui().Rows("141", {{"widget", "1010"}}))
      found[row[1].toString().toStdString()] = {row[0].toString().toStdString(), row[2].toString().toStdString(),
                                                row[3].toString().toStdString()};
    EXPECT_EQ(found.count("127.0.20.11"), 0u);
    EXPECT_EQ(found.count(address), 1u) << Json(ui().Do("view", {{"window", "141"}, {"widget", "1010"}}));
    Ok(ui().Do("check_rows", {{"window", "141"}, {"widget", "1010"}, {"rows", QJsonArray{QString::fromStdString(address)}},
                              {"column", 1}, {"checked", true}}));
    ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("click", {{"window", "141"}, {"widget", "1"}})["ok"].toBool(); },
                                std::chrono::seconds(5)));
    // The attributes are read from the device: yes.
    ASSERT_TRUE(Client::WaitFor([&] { return !ui().FindWindow("292").isEmpty(); })) << frame_->Scene();
    frame_->Shot("292", shots + "-read-question");
    Ok(ui().Do("click", {{"window", "292"}, {"widget", "Yes"}}));
    // The reports: each box is read and closed until the dialog is gone;
    // the last one names the added device.
    const std::vector<std::string> boxes = AnswerBoxesUntilGone("141", shots + "-report");
    ASSERT_FALSE(boxes.empty()) << frame_->Scene();
    EXPECT_NE(boxes.back().find(address), std::string::npos) << boxes.back();
  };
  search_and_add("127.0.20.21", "02a");
  ASSERT_FALSE(HasFatalFailure());
  // The standard printer was asked too (and left out: it names no Ethernet address).
  EXPECT_GT(devices[0]->Requests(), 0);
  EXPECT_EQ(found["127.0.20.21"], (std::vector<std::string>{"Opalis 3320", "opalis-first", "second floor"}));
  EXPECT_EQ(found["127.0.20.22"], (std::vector<std::string>{"Opalis 3320", "opalis-second", "third floor"}));
  EXPECT_EQ(found["127.0.20.23"], (std::vector<std::string>{"Opalis 3340", "opalis-third", "basement"}));
  EXPECT_EQ(found["127.0.20.24"], (std::vector<std::string>{"Welby 1027", "welby-fourth", "fourth floor"}));
  search_and_add("127.0.20.22", "02b");
  ASSERT_FALSE(HasFatalFailure());
  // A device already in the service is not offered again.
  EXPECT_EQ(found.count("127.0.20.21"), 0u);
  // Adding read the devices' settings through their management service.
  for (int i : {1, 2}) {
    int lists = 0;
    for (const auto& r : devices[i]->Management().requests()) lists += r.path == "/vxm/Management/JobTemplate" && r.status == 200;
    EXPECT_GE(lists, 1) << devices_wanted[i].host;
  }
  // Both devices are under the service, each with its template list.
  frame_->Shot("CMainFrame", "02c-main-with-devices");
  int devices_listed = 0, template_lists = 0;
  QString first_device;  // the tree label of the device at 127.0.20.21 (its device type first)
  for (const QJsonValue& row : ui().Do("view", tree)["rows"].toArray()) {
    const QJsonArray path = row["path"].toArray();
    if (path.size() == 4 && path[2] == "Job Template") {
      ++devices_listed;
      if (path[3].toString().startsWith("Opalis 3320") && path[3].toString().contains("127.0.20.21"))
        first_device = path[3].toString();
    }
    if (path.size() == 5 && path[4] == "Task Line Sheet List") ++template_lists;
  }
  EXPECT_EQ(devices_listed, 2) << Json(ui().Do("view", tree));
  EXPECT_FALSE(first_device.isEmpty()) << Json(ui().Do("view", tree));
  EXPECT_EQ(template_lists, 2);
  EXPECT_EQ(ui().Rows("CMainFrame", {{"class", "CRVRightView"}}).size(), 2u);

  // 3. The first device's templates, read from it when it was added, in the
  // list: its one template with its name.
  {
    QJsonObject request = tree;
    request.insert("rows", QJsonArray{QJsonArray{"Task Line Editor", "Settings", "Job Template", first_device, "Task Line Sheet List"}});
    Ok(ui().Do("select", request));
  }
  ASSERT_TRUE(Client::WaitFor([&] {
    for (const QJsonArray& row : ui().Rows("CMainFrame", {{"class", "CRVRightView"}}))
      for (const QJsonValue& cell : row)
        if (cell.toString() == "Monthly report") return true;
    return false;
  }, std::chrono::seconds(10))) << Json(ui().Do("view", {{"window", "CMainFrame"}, {"class", "CRVRightView"}}));
  frame_->Shot("CMainFrame", "03-template-list");

  // 3. A writable attribute of the device changed through the service's
  // settings command: the owner of its template becomes another user of the
  // device, written to the device at once ("Save to Device").
  {
    const QJsonObject list{{"window", "CMainFrame"}, {"class", "CRVRightView"}};
    QJsonObject request = list;
    request.insert("row", "Monthly report");
    request.insert("column", 2);
    Ok(ui().Do("context_menu", request));
    ASSERT_TRUE(ui().WaitWindow("QMenu")) << frame_->Scene();
    frame_->Shot("QMenu", "03a-template-menu");
    ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "QMenu"}, {"id", 30206}})["ok"].toBool(); },
                                std::chrono::seconds(5)));
    Opened("30001", "03b-owner");
    EXPECT_EQ(Shown(ui().Do("describe", {{"window", "30001"}, {"widget", "1048"}})), "admin");
    Ok(ui().Do("choose", {{"window", "30001"}, {"widget", "1048"}, {"text", "clerk"}}));
    ASSERT_TRUE(Client::WaitFor([&] { return Shown(ui().Do("describe", {{"window", "30001"}, {"widget", "1048"}})) == "clerk"; },
                                std::chrono::seconds(5)));
    ASSERT_NO_FATAL_FAILURE(SaveToDevice("30001", "3", "03c-owner-question", "03d-report"));
    // The device's copy has the new owner, and so has the list.
    EXPECT_EQ(TemplateWrites(devices[1]->Management()), 1);
    EXPECT_EQ(devices[1]->Management().value("JobTemplate.templates.0.owner.id"), "\"clerk\"");
    ASSERT_TRUE(Client::WaitFor([&] {
      for (const QJsonArray& row : ui().Rows("CMainFrame", list))
        if (row[2] == "Monthly report") return row[5] == "clerk";
      return false;
    }, std::chrono::seconds(10))) << Json(ui().Do("view", list));
    frame_->Shot("CMainFrame", "03e-owner-changed");
  }

  // 4. The template edited in the editor the service starts for the
  // device's model (an "Opalis 3320", whose model has no fax): the editor
  // offers print after the scan but not fax; the resolution is changed, the
  // template saved back to the device, whose copy then has the new value.
  {
    const int writes_before = TemplateWrites(devices[1]->Management());
    QJsonObject request{{"window", "CMainFrame"}, {"class", "CRVRightView"}, {"row", "Monthly report"}, {"column", 2}};
    Ok(ui().Do("open", request));
    ASSERT_TRUE(ui().WaitWindow("TLEFrame", std::chrono::seconds(20))) << frame_->Scene() << "\n" << frame_->log();
    frame_->Shot("TLEFrame", "04a-editor");
    // The flow's second item is the scan.
    Ok(ui().Do("focus", {{"window", "TLEFrame"}, {"class", "QAbstractButton"}, {"exact", true}, {"index", 1}}));
    const QJsonObject settings{{"window", "TLEFrame"}, {"widget", "1006"}};
    ASSERT_TRUE(Client::WaitFor([&] {
      for (const QJsonArray& row : ui().Rows("TLEFrame", settings))
        if (row[0] == "Resolution") return true;
      return false;
    }, std::chrono::seconds(10))) << Json(ui().Do("view", settings));
    std::map<QString, bool> offered;
    for (const QJsonValue& a : ui().Do("actions", {{"window", "TLEFrame"}})["actions"].toArray())
      offered[a["name"].toString()] = a["enabled"].toBool();
    EXPECT_TRUE(offered.at("32796")) << "Insert > Print after the scan";
    EXPECT_FALSE(offered.at("32797")) << "Insert > Fax: the model has no fax";
    EXPECT_FALSE(offered.at("32798")) << "Insert > Internet Fax";
    frame_->Shot("TLEFrame", "04b-editor-scan");
    QJsonObject row = settings;
    row.insert("rows", QJsonArray{"Resolution"});
    Ok(ui().Do("select", row));
    const QJsonObject editor{{"window", "TLEFrame"}, {"class", "QComboBox"}};
    ASSERT_TRUE(Client::WaitFor([&] { return Shown(ui().Do("describe", editor)) == "300x300/dpi"; },
                                std::chrono::seconds(10)))
        << Json(ui().Do("describe", editor));
    Ok(ui().Do("choose", QJsonObject{{"window", "TLEFrame"}, {"class", "QComboBox"}, {"text", "600x600/dpi"}}));
    // Leaving the row takes the value.
    row.insert("rows", QJsonArray{"Color Mode"});
    Ok(ui().Do("select", row));
    Client::WaitFor([&] { return Shown(ui().Do("describe", editor)) != "600x600/dpi"; },
                    std::chrono::seconds(5));
    frame_->Shot("TLEFrame", "04c-editor-changed");
    Ok(ui().Do("trigger", {{"window", "TLEFrame"}, {"id", 32790}}));
    // The editor closes; the Save dialog shows the template, which goes to the device.
    Opened("30002", "04d-save");
    EXPECT_EQ(Shown(ui().Do("describe", {{"window", "30002"}, {"widget", "30309"}})), "jt0001");
    EXPECT_TRUE(ui().FindWindow("TLEFrame").isEmpty());
    ASSERT_NO_FATAL_FAILURE(SaveToDevice("30002", "4", "04e-save-question", "04f-report"));

    // The device holds the new version under the same number.
    EXPECT_EQ(TemplateWrites(devices[1]->Management()), writes_before + 1);
    EXPECT_EQ(devices[1]->Management().value("JobTemplate.templates.0.id"), "\"jt0001\"");
    const std::string stored = devices[1]->Management().value("JobTemplate.templates.0.document");
    const QByteArray document = QByteArray::fromBase64(QByteArray::fromStdString(stored.substr(1, stored.size() - 2)));
    EXPECT_TRUE(document.contains("600x600/dpi")) << document.toStdString();
    EXPECT_FALSE(document.contains("300x300/dpi"));
    EXPECT_TRUE(document.contains("Monthly report"));
    frame_->Shot("CMainFrame", "04g-template-list");
  }

  // 5-6. The template carried to the second device through a file; the
  // service's settings carried into a fresh installation.
  {
    fd::e2e::TransferScene scene{*installation_, frame_, root_.path(), devices[1]->Management(), devices[2]->Management(),
                                 first_device, devices_wanted[1].host, devices_wanted[2].host, devices_wanted[1].oid,
                                 {"Monthly report", "Scan to share"}, {"Share-Secret-9", "Box-Passcode-7391"},
                                 {"Resolution", "600x600/dpi"}};
    fd::e2e::CarryTemplate(scene);
    ASSERT_FALSE(HasFatalFailure());
    fd::e2e::CarrySettings(scene);
    ASSERT_FALSE(HasFatalFailure());
  }

  EXPECT_TRUE(frame_->Quit(&why)) << why;
}

}  // namespace
