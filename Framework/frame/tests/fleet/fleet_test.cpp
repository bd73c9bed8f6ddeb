// A fleet of a thousand devices with the installed product: tleframe from an
// installation of this build in a private prefix, driven through its own
// windows, against 1 000 simulated devices of a model plug-in on four /24
// subnets of a network namespace of the test's own (snmpsim, four
// processes) and one device simulator answering the management service on
// every address.  The search with the four subnets in its condition must
// offer every device once with its identity; a device added from that list
// comes with its templates; the service's settings exported with that one
// device, repeated for every address and imported put all 1 000 devices in
// the service; reading the attributes of all of them (Select All, Get
// Attributes) asks every device and leaves every row complete; ten devices
// show the templates their device holds; the same ten retrieve their
// templates one device at a time; Save Current Job Status saves the 1 000.
// The time of each step, the largest delay of the program's GUI thread in
// each and its peak memory are printed for the record.
#include "e2e_support.h"
#include "netns_agents.h"

#include <fd/devicesim.h>
#include <fd/testsupport.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace netns = fd::test::netns;
using fd::uidriver::Client;

namespace {

constexpr int kSubnets = 4;
constexpr int kPerSubnet = 250;
constexpr int kDevices = kSubnets * kPerSubnet;
// "Opalis 3320", served by a model plug-in of the installation.
constexpr const char* kSysObjectId = "1.3.6.1.4.1.253.8.62.1.20.4.22";

std::string Json(const QJsonValue& value) {
  return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString()
                         : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

// The records of one fleet device, its own values left as placeholders: the
// model plug-ins' test devices (converted with the installed MIB catalogue)
// under the scenario's identity overlay, in OID order as snmpsim wants them.
std::string RecordsTemplate(const fd::e2e::Installation& installation, const std::string& scratch) {
  // The serial number is made of the MAC address: unique per device too.
  std::string overlay = fd::test::read_text(std::string(E2E_DATA_DIR) + "/kcmi_overlay.snmprec");
  for (std::size_t at; (at = overlay.find("@SERIAL@")) != std::string::npos;) overlay.replace(at, 8, "@MAC@");
  std::string why;
  return fd::e2e::KcmiDeviceRecords(installation, scratch, overlay, &why);
}

// The peak resident memory (VmHWM, kB) of the running program PROGRAM; -1
// when it is not running.
long PeakMemoryKb(const std::string& program) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path() / "exe", ignored) != fs::path(program)) continue;
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

class Fleet : public ::testing::Test {
 protected:
  Client& ui() { return frame_->ui(); }
  bool Ok(const QJsonObject& answer) {
    EXPECT_TRUE(answer.value("ok").toBool()) << Json(answer);
    return answer.value("ok").toBool();
  }
  // The GUI thread's largest delay since the last reading (ms; -1 when the
  // driver does not answer).
  int Stall() {
    const int ms = static_cast<int>(ui().Do("stall", {{"reset", true}}).value("max_ms").toDouble(-1));
    worst_stall_ = std::max(worst_stall_, ms);
    return ms;
  }
  // Seconds since the last call (since the fixture was made, the first time).
  double Lap() {
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - lap_).count();
    lap_ = now;
    return seconds;
  }

  // Selects the tree row at PATH below the service (empty: the service).
  bool SelectInTree(QJsonArray path) {
    QJsonArray full{"Task Line Editor", "Settings", "Job Template"};
    for (const QJsonValue& step : path) full.append(step);
    return Ok(ui().Do("select", {{"window", "CMainFrame"}, {"class", "CRVLeftView"}, {"rows", QJsonArray{full}}}));
  }
  // The texts of the labels of the open modal window.
  std::string ModalText() {
    std::string text;
    for (const QJsonValue& w : ui().Do("widgets", {{"window", "@modal"}})["widgets"].toArray())
      if (w["class"] == "QLabel") text += w["text"].toString().toStdString() + "\n";
    return text;
  }
  // Answers the open file dialog with PATH through its own name field and
  // its BUTTON ("Save" or "Open").
  // The name is typed and Return pressed, which presses BUTTON, the
  // dialog's default: typing the name of a file that exists opens the list
  // of completions, which takes the first Return (as it would take a click
  // on the button), so Return again while the dialog is open.
  bool AnswerFileDialog(const std::string& path, const QString& button) {
    if (!ui().WaitWindow("QFileDialog")) return false;
    if (!Ok(ui().Do("describe", {{"window", "QFileDialog"}, {"widget", button}}))) return false;
    if (!Ok(ui().Do("set_text", {{"window", "QFileDialog"}, {"widget", "fileNameEdit"},
                                 {"text", QString::fromStdString(path)}})))
      return false;
    return Client::WaitFor(
        [&] {
          if (ui().FindWindow("QFileDialog").isEmpty()) return true;
          ui().Do("key", {{"window", "QFileDialog"}, {"key", "Return"}});
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          return false;
        },
        std::chrono::seconds(10));
  }
  // Waits for a message box holding TEXT and closes it with OK.
  bool ConfirmMessage(const std::string& text, std::chrono::milliseconds timeout = std::chrono::minutes(2)) {
    return Client::WaitFor(
        [&] {
          return ui().Do("describe", {{"window", "@modal"}})["widget"].toObject()["class"] == "QMessageBox" &&
                 ModalText().find(text) != std::string::npos &&
                 ui().Do("click", {{"window", "@modal"}, {"widget", "OK"}})["ok"].toBool();
        },
        timeout);
  }
  // Answers the question of Get Attributes from Device (window 110) with OK,
  // then closes every report that follows while the reading runs on its
  // progress window (1110 for one device, 30018 for several); true once no
  // modal window is left and a report came, its name and texts in *REPORT
  // (its picture saved as SHOT when that is not empty).
  bool ConfirmGetAndCloseReports(std::string* report, const std::string& shot, std::chrono::milliseconds timeout) {
    if (!ui().WaitWindow("110") || !Ok(ui().Do("click", {{"window", "110"}, {"widget", "OK"}}))) return false;
    report->clear();
    return Client::WaitFor([&] {
      const QJsonObject modal = ui().Do("describe", {{"window", "@modal"}});
      const QString name = modal["widget"].toObject()["name"].toString();
      if (!modal["ok"].toBool()) return !report->empty();
      if (name == "110" || name == "1110" || name == QString::number(30018)) return false;
      if (report->empty()) {
        *report = name.toStdString() + ": " + ModalText();
        if (!shot.empty()) frame_->Shot("@modal", shot);
      }
      for (const char* button : {"OK", "Close"})
        if (ui().Do("click", {{"window", "@modal"}, {"widget", button}})["ok"].toBool()) break;
      return false;
    }, timeout);
  }
  // How often the program's log says LINE (0 when there is no log).
  int LogCount(const std::string& line) {
    int count = 0;
    std::error_code ignored;
    for (fs::recursive_directory_iterator it(frame_->home(), ignored), end; it != end; it.increment(ignored)) {
      if (it->path().extension() != ".log" || it->path().filename() == "tleframe.log") continue;
      const std::string text = fd::test::read_text(it->path().string());
      for (std::size_t at = 0; (at = text.find(line, at)) != std::string::npos; at += line.size()) ++count;
    }
    return count;
  }

  // The largest delay of the GUI thread until now is kept in worst_stall_.

  fd::test::TempDir root_{"fdfleet"};
  std::unique_ptr<fd::e2e::Installation> installation_;
  std::unique_ptr<fd::e2e::Frame> frame_;
  int worst_stall_ = -1;
  std::chrono::steady_clock::time_point lap_ = std::chrono::steady_clock::now();
};

TEST_F(Fleet, AThousandDevices) {
  FD_TEST_IN_OWN_NETWORK_NAMESPACE();
  if (fd::test::find_program("snmpsimd").empty()) GTEST_SKIP() << "snmpsim is not installed";
  installation_ = std::make_unique<fd::e2e::Installation>(root_.path());
  const std::string community = installation_->secret_default("StandardDevice.ReadCommunity");
  ASSERT_FALSE(community.empty());
  const std::string records = RecordsTemplate(*installation_, root_.path());
  ASSERT_FALSE(records.empty());

  // Device N at 127.0.<1 + N / 250>.<1 + N % 250>, named fleetN.
  std::vector<netns::Device> devices;
  for (int i = 0; i < kDevices; ++i) {
    char mac[13];
    std::snprintf(mac, sizeof mac, "00005E03%04X", i);
    devices.push_back({"127.0." + std::to_string(1 + i / kPerSubnet) + "." + std::to_string(1 + i % kPerSubnet),
                       kSysObjectId, "fleet" + std::to_string(i), "hall " + std::to_string(i / kPerSubnet), mac});
  }
  netns::SimAgents agents(devices, community, 161, {.records = records, .processes = 4});
  ASSERT_TRUE(agents.ready()) << agents.why();
  // The management service of every device: one simulator on all addresses,
  // with the installation's accounts, accounting off, two templates.
  fd::test::DeviceSimulator management({.host = "0.0.0.0", .port = 80});
  fd::e2e::ServeInstallation(management, *installation_);
  management.seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document_size": 2048, "owner": {"type": "UserID", "id": "admin"}},
      {"id": "jt0002", "document_size": 2048, "owner": {"type": "UserID", "id": "admin"}}], "next_id": 3},
      "User": {"users": [{"id": "admin"}]}})");

  frame_ = std::make_unique<fd::e2e::Frame>(*installation_, root_.file("home"));
  std::string why;
  ASSERT_TRUE(frame_->LogIn(&why)) << why << "\n" << frame_->log();
  if (ui().WaitWindow("277", std::chrono::seconds(5))) {
    ui().Do("check", {{"window", "277"}, {"widget", "1125"}, {"checked", true}});
    ui().Do("click", {{"window", "277"}, {"widget", "No"}});
    ASSERT_TRUE(ui().WaitGone("277"));
  }
  ASSERT_TRUE(ui().WaitWindow("CMainFrame"));
  const QJsonObject tree{{"window", "CMainFrame"}, {"class", "CRVLeftView"}};
  for (const QJsonArray& path : {QJsonArray{"Task Line Editor", "Settings"},
                                 QJsonArray{"Task Line Editor", "Settings", "Job Template"}}) {
    QJsonObject request = tree;
    request.insert("rows", QJsonArray{path});
    ASSERT_TRUE(Ok(ui().Do("select", request)));
  }
  Stall();
  const double start_time = Lap();

  // The search: the four subnets in the condition, a time-out of ten
  // seconds (a subnet's search ends once every host answered or was
  // refused; under load a second is too short for 250 devices a subnet).
  ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 32783}})["ok"].toBool(); },
                              std::chrono::seconds(5)));
  ASSERT_TRUE(ui().WaitWindow("138")) << frame_->Scene();
  ASSERT_TRUE(Ok(ui().Do("click", {{"window", "138"}, {"widget", "1130"}})));
  ASSERT_TRUE(ui().WaitWindow("139")) << frame_->Scene();
  for (int s = 1; s <= kSubnets; ++s) {
    const QString octets[4] = {"127", "0", QString::number(s), "255"};
    for (int i = 0; i < 4; ++i)
      ASSERT_TRUE(Ok(ui().Do("set_text", {{"window", "139"}, {"class", "QLineEdit"}, {"index", i}, {"text", octets[i]}})));
    ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("click", {{"window", "139"}, {"widget", "1006"}})["ok"].toBool(); },
                                std::chrono::seconds(5)));
    ASSERT_TRUE(Client::WaitFor([&] { return static_cast<int>(ui().Rows("139", {{"widget", "1012"}}).size()) == s; }));
  }
  ASSERT_TRUE(Ok(ui().Do("set_text", {{"window", "139"}, {"widget", "1001"}, {"text", "10"}})));
  frame_->Shot("139", "fleet-01-condition");
  ASSERT_TRUE(Ok(ui().Do("click", {{"window", "139"}, {"widget", "OK"}})));
  ASSERT_TRUE(ui().WaitGone("139"));
  ASSERT_TRUE(Ok(ui().Do("click", {{"window", "138"}, {"widget", "1"}})));
  ASSERT_TRUE(ui().WaitWindow("141")) << frame_->Scene();
  std::vector<QJsonArray> rows;
  Client::WaitFor([&] { return static_cast<int>((rows = ui().Rows("141", {{"widget", "1010"}})).size()) >= kDevices; },
                  std::chrono::minutes(5));
  const int search_stall = Stall();
  const double search_time = Lap();
  frame_->Shot("141", "fleet-02-search-result");
  ASSERT_EQ(static_cast<int>(rows.size()), kDevices) << frame_->Scene();
  // Every device once, with its model, address, name and location.
  std::set<std::string> addresses, names;
  int complete = 0;
  for (const QJsonArray& row : rows) {
    addresses.insert(row[1].toString().toStdString());
    names.insert(row[2].toString().toStdString());
    complete += row[0].toString() == "Opalis 3320" && row[3].toString().startsWith("hall ");
  }
  EXPECT_EQ(static_cast<int>(addresses.size()), kDevices);
  EXPECT_EQ(static_cast<int>(names.size()), kDevices);
  EXPECT_EQ(complete, kDevices);

  // One device added from the list with its attributes: its templates come
  // from the management service.
  ASSERT_TRUE(Ok(ui().Do("check_rows", {{"window", "141"}, {"widget", "1010"}, {"rows", QJsonArray{"127.0.4.250"}},
                                        {"column", 1}, {"checked", true}})));
  ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("click", {{"window", "141"}, {"widget", "1"}})["ok"].toBool(); },
                              std::chrono::seconds(5)));
  ASSERT_TRUE(Client::WaitFor([&] { return !ui().FindWindow("292").isEmpty(); })) << frame_->Scene();
  ASSERT_TRUE(Ok(ui().Do("click", {{"window", "292"}, {"widget", "Yes"}})));
  // The reports, each closed, until the result dialog is gone.
  ASSERT_TRUE(Client::WaitFor([&] {
    if (ui().FindWindow("141").isEmpty()) return true;
    const QJsonObject modal = ui().Do("describe", {{"window", "@modal"}});
    const QString name = modal.value("widget").toObject().value("name").toString();
    if (name != "141" && !name.isEmpty())
      for (const char* button : {"OK", "Close"})
        if (ui().Do("click", {{"window", "@modal"}, {"widget", button}})["ok"].toBool()) break;
    return false;
  }, std::chrono::minutes(2))) << frame_->Scene();
  int lists = 0;
  for (const auto& r : management.requests()) lists += r.path == "/vxm/Management/JobTemplate" && r.status == 200;
  EXPECT_GE(lists, 1);
  {
    // The first device under the service, by its tree label.
    QString device;
    for (const QJsonValue& row : ui().Do("view", tree)["rows"].toArray()) {
      const QJsonArray path = row["path"].toArray();
      if (path.size() == 4 && path[2] == "Job Template") {
        device = path[3].toString();
        break;
      }
    }
    QJsonObject request = tree;
    request.insert("rows", QJsonArray{QJsonArray{"Task Line Editor", "Settings", "Job Template", device, "Task Line Sheet List"}});
    Ok(ui().Do("select", request));
  }
  EXPECT_TRUE(Client::WaitFor([&] { return ui().Rows("CMainFrame", {{"class", "CRVRightView"}}).size() == 2u; },
                              std::chrono::seconds(10)))
      << Json(ui().Do("view", {{"window", "CMainFrame"}, {"class", "CRVRightView"}}));
  frame_->Shot("CMainFrame", "fleet-03-templates");
  const int add_stall = Stall();
  const double add_time = Lap();

  // Every device into the service: the service's settings exported with the
  // one device, its entry repeated for each address of the fleet, the file
  // imported (Import Device Settings, added to the existing device).
  const std::string one = root_.file("one.mb1"), fleet = root_.file("fleet.mb1");
  ASSERT_TRUE(SelectInTree({}));
  ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 32772}})["ok"].toBool(); },
                              std::chrono::seconds(5)));
  ASSERT_TRUE(AnswerFileDialog(one, "Save")) << frame_->Scene();
  ASSERT_TRUE(ConfirmMessage("Device settings exported successfully.")) << frame_->Scene();
  std::string settings = fd::test::read_text(one);
  const std::size_t first = settings.find("<Target>"), last = settings.rfind("</Target>");
  ASSERT_TRUE(first != std::string::npos && last != std::string::npos) << settings;
  const std::string entry = settings.substr(first, last + 9 - first);
  const std::string added = ">" + devices.back().host + "<";
  ASSERT_NE(entry.find(added), std::string::npos) << entry;
  std::string entries;
  for (const netns::Device& device : devices) {
    std::string copy = entry;
    for (std::size_t at = 0; (at = copy.find(added, at)) != std::string::npos; at += device.host.size() + 2)
      copy.replace(at, added.size(), ">" + device.host + "<");
    entries += copy;
  }
  settings.replace(first, last + 9 - first, entries);
  fd::test::write_text(fleet, settings);
  ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 32771}})["ok"].toBool(); },
                              std::chrono::seconds(5)));
  ASSERT_TRUE(AnswerFileDialog(fleet, "Open")) << frame_->Scene();
  ASSERT_TRUE(ui().WaitWindow("181")) << frame_->Scene();
  ASSERT_TRUE(Ok(ui().Do("click", {{"window", "181"}, {"widget", "OK"}})));
  ASSERT_TRUE(ConfirmMessage("Device settings imported successfully.", std::chrono::minutes(5))) << frame_->Scene();
  const int import_stall = Stall();
  const double import_time = Lap();

  // The service's list: every device once.
  const QJsonObject list{{"class", "CRVRightView"}};
  ASSERT_TRUE(SelectInTree({}));
  std::vector<QJsonArray> shown;
  EXPECT_TRUE(Client::WaitFor([&] { return (shown = ui().Rows("CMainFrame", list)).size() == std::size_t{kDevices}; },
                              std::chrono::minutes(1)))
      << shown.size() << " rows";
  frame_->Shot("CMainFrame", "fleet-04-imported");

  // All attributes read from the devices (Select All, Get Attributes): the
  // devices now hold a third template, so what the list shows afterwards
  // comes from them, not from the imported file.
  const QByteArray named =
      QByteArray::fromStdString(fd::test::read_text(std::string(FD_SOURCE_DIR) + "/editor/tlui/tests/data/frame/scan_to_mail.xml"));
  management.seed(R"({"JobTemplate": {"templates": [
      {"id": "jt0001", "document_size": 2048, "owner": {"type": "UserID", "id": "admin"}},
      {"id": "jt0002", "document_size": 2048, "owner": {"type": "UserID", "id": "admin"}},
      {"id": "jt0003", "document": ")" + named.toBase64().toStdString() +
                  R"(", "owner": {"type": "UserID", "id": "admin"}}], "next_id": 4}})");
  management.clear_requests();
  ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 32793}})["ok"].toBool(); },
                              std::chrono::seconds(5)));
  ASSERT_TRUE(Client::WaitFor([&] {
    const QJsonArray rows = ui().Do("view", {{"window", "CMainFrame"}, {"class", "CRVRightView"}})["rows"].toArray();
    return rows.size() == kDevices &&
           std::all_of(rows.begin(), rows.end(), [](const QJsonValue& row) { return row["selected"].toBool(); });
  })) << "Select All did not select every row";
  ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 40000}})["ok"].toBool(); },
                              std::chrono::seconds(5)));
  std::string report;
  ASSERT_TRUE(ConfirmGetAndCloseReports(&report, "fleet-05-read-report", std::chrono::minutes(10))) << frame_->Scene();
  EXPECT_NE(report.find("retrieved"), std::string::npos) << report;
  const int read_stall = Stall();
  const double read_time = Lap();
  std::map<std::string, int> listed;  // answered template listings by device address
  for (const auto& r : management.requests())
    if (r.path == "/vxm/Management/JobTemplate" && r.status == 200) {
      const std::string host = r.header("Host");
      ++listed[host.substr(0, host.find(':'))];
    }
  EXPECT_EQ(listed.size(), std::size_t{kDevices}) << report;

  // Nothing lost: every device still in the list, each row complete.
  ASSERT_TRUE(SelectInTree({}));
  EXPECT_TRUE(Client::WaitFor([&] { return (shown = ui().Rows("CMainFrame", list)).size() == std::size_t{kDevices}; },
                              std::chrono::minutes(1)))
      << shown.size() << " rows";
  // Each row: status, number of templates (3), device type, software
  // version and address, the addresses all distinct.
  std::set<std::string> rows_read;
  int complete_rows = 0;
  for (const QJsonArray& row : shown) {
    rows_read.insert(row[4].toString().toStdString());
    complete_rows += row.size() == 5 && !row[0].toString().isEmpty() && row[1] == "3" && row[2] == "Opalis 3320" &&
                     !row[3].toString().isEmpty();
  }
  EXPECT_EQ(rows_read.size(), std::size_t{kDevices});
  EXPECT_EQ(complete_rows, kDevices) << Json(ui().Do("view", {{"window", "CMainFrame"}, {"class", "CRVRightView"}})["headers"])
                                     << " " << (shown.empty() ? std::string() : Json(shown.front()));
  frame_->Shot("CMainFrame", "fleet-06-read");

  // The templates of ten devices, one of every hundred, each as its device
  // answered the reading: the three templates it holds now.
  std::map<std::string, QString> labels;  // device address -> its label in the tree
  for (const QJsonValue& row : ui().Do("view", tree)["rows"].toArray()) {
    const QJsonArray path = row["path"].toArray();
    if (path.size() != 4 || path[2] != "Job Template") continue;
    const QString label = path[3].toString();
    const qsizetype at = label.indexOf(QLatin1String("127.0."));
    if (at < 0) continue;
    qsizetype end = at;
    while (end < label.size() && (label[end].isDigit() || label[end] == '.')) ++end;
    labels[label.mid(at, end - at).toStdString()] = label;
  }
  EXPECT_EQ(labels.size(), std::size_t{kDevices});
  int ten = 0;
  for (int i = 0; i < kDevices; i += kDevices / 10) {
    const std::string& address = devices[static_cast<std::size_t>(i)].host;
    EXPECT_GE(listed[address], 1) << address << " was not asked for its templates";
    ASSERT_TRUE(labels.count(address)) << address;
    ASSERT_TRUE(SelectInTree({labels[address], "Task Line Sheet List"}));
    std::vector<QJsonArray> templates;
    const bool three = Client::WaitFor([&] {
      templates = ui().Rows("CMainFrame", list);
      return templates.size() == 3u && std::any_of(templates.begin(), templates.end(), [](const QJsonArray& row) {
               return std::any_of(row.begin(), row.end(), [](const QJsonValue& cell) { return cell == "Monthly report"; });
             });
    }, std::chrono::seconds(10));
    EXPECT_TRUE(three) << address << ": " << Json(ui().Do("view", {{"window", "CMainFrame"}, {"class", "CRVRightView"}}));
    ten += three;
    if (i == 0) frame_->Shot("CMainFrame", "fleet-07-templates-read");
  }
  EXPECT_EQ(ten, 10);
  Stall();
  Lap();

  // Retrieve Job Templates of one device at a time (Get Attributes from
  // Device on its tree row: the service's one-device command) for the same
  // ten devices, with the whole fleet in the service; each is reported as
  // retrieved.
  int retrieved = 0;
  for (int i = 0; i < kDevices; i += kDevices / 10) {
    const std::string& address = devices[static_cast<std::size_t>(i)].host;
    ASSERT_TRUE(SelectInTree({labels[address]}));
    ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 40000}})["ok"].toBool(); },
                                std::chrono::seconds(5)));
    std::string retrieval;
    ASSERT_TRUE(ConfirmGetAndCloseReports(&retrieval, i == 0 ? "fleet-08-retrieve-report" : "", std::chrono::minutes(2)))
        << address << ": " << frame_->Scene();
    EXPECT_NE(retrieval.find("retrieved"), std::string::npos) << address << ": " << retrieval;
    retrieved += retrieval.find("retrieved") != std::string::npos;
  }
  const int retrieve_stall = Stall();
  const double retrieve_time = Lap();

  // Save Current Job Status (File menu, Ctrl+S) with the 1 000 devices: it
  // returns at once, the frame takes no input under the save's own window
  // (296) until the files are saved in the background.
  const int saves = LogCount("successfully save data files");
  bool save_seen = false;
  ASSERT_TRUE(Client::WaitFor([&] { return ui().Do("trigger", {{"window", "CMainFrame"}, {"id", 32820}})["ok"].toBool(); },
                              std::chrono::seconds(5)));
  // The save has begun once its window is up, the frame is disabled or the
  // log already says it ended; it has ended once the window is gone and the
  // frame takes input again.
  EXPECT_TRUE(Client::WaitFor([&] {
    save_seen = save_seen || !ui().FindWindow("296").isEmpty() ||
                !ui().Do("describe", {{"window", "CMainFrame"}})["widget"].toObject()["enabled"].toBool(true) ||
                LogCount("successfully save data files") > saves;
    return save_seen && ui().FindWindow("296").isEmpty() &&
           ui().Do("describe", {{"window", "CMainFrame"}})["widget"].toObject()["enabled"].toBool();
  }, std::chrono::minutes(2))) << "the save did not begin or end: " << frame_->Scene();
  const int save_stall = Stall();
  const double save_time = Lap();
  EXPECT_EQ(LogCount("Finalization: kFinalizeModeTemp"), 0) << "the save failed";

  const long peak = PeakMemoryKb(installation_->prefix() + "/bin/tleframe");
  std::printf("fleet: %zu devices offered by the search, %zu listed after the import, %zu read, %d retrieved one "
              "by one; seconds taken: start %.0f, search %.0f, one added %.0f, import %.0f, read %.0f, retrieve %.0f, "
              "save %.1f; largest GUI-thread delay (target under 100 ms): %d ms searching, %d ms adding one, %d ms "
              "importing, %d ms reading, %d ms retrieving, %d ms saving, %d ms over the run; peak memory of tleframe "
              "%ld MB\n",
              rows.size(), shown.size(), listed.size(), retrieved, start_time, search_time, add_time, import_time,
              read_time, retrieve_time, save_time, search_stall, add_stall, import_stall, read_stall, retrieve_stall,
              save_stall, worst_stall_, peak / 1024);
  EXPECT_TRUE(frame_->Quit(&why)) << why;
}

}  // namespace
