#include "scenario_transfer.h"

#include <fd/testsupport.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using fd::uidriver::Client;

namespace fd::e2e {
namespace {

const QJsonObject kTree{{"window", "CMainFrame"}, {"class", "CRVLeftView"}};
const QJsonObject kList{{"window", "CMainFrame"}, {"class", "CRVRightView"}};
const QJsonArray kService{"Task Line Editor", "Settings", "Job Template"};

std::string Json(const QJsonValue& value) {
  return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact).toStdString()
                         : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact).toStdString();
}

QJsonObject With(QJsonObject request, const QJsonObject& fields) {
  for (auto it = fields.begin(); it != fields.end(); ++it) request.insert(it.key(), it.value());
  return request;
}

bool Ok(const QJsonObject& answer) {
  EXPECT_TRUE(answer.value("ok").toBool()) << Json(answer);
  return answer.value("ok").toBool();
}

// Repeats a queued action until the driver takes it (a control may be
// enabled only once the program caught up).
bool Retry(Client& ui, const QString& cmd, const QJsonObject& fields) {
  return Client::WaitFor([&] { return ui.Do(cmd, fields).value("ok").toBool(); }, std::chrono::seconds(10));
}

// The open modal window once it is of class CLS with the title TITLE (or a
// title ending in " - " TITLE, as the service names itself first): its texts
// (labels and edits), one per line, after a screenshot SHOT. Empty (with a
// failure) when it does not come.
std::string Modal(Frame& frame, const QString& cls, const QString& title, const std::string& shot) {
  std::string texts;
  const bool seen = Client::WaitFor([&] {
    const QJsonObject modal = frame.ui().Do("widgets", {{"window", "@modal"}});
    const QJsonObject window = modal.value("window").toObject();
    const QString shown = window.value("title").toString();
    if (!modal.value("ok").toBool() || window.value("class").toString() != cls ||
        (shown != title && !shown.endsWith(" - " + title)))
      return false;
    texts.clear();
    for (const QJsonValue& w : modal.value("widgets").toArray())
      if (w["class"].toString() == "QLabel" || w["class"].toString().contains("Edit"))
        texts += w["text"].toString().toStdString() + "\n";
    return true;
  }, std::chrono::seconds(60));
  EXPECT_TRUE(seen) << "no " << cls.toStdString() << " \"" << title.toStdString() << "\"; " << frame.Scene();
  if (!seen) return {};
  frame.Shot("@modal", shot);
  return texts;
}

// Answers the modal message box titled TITLE with BUTTON; its texts.
std::string Answer(Frame& frame, const QString& title, const QString& button, const std::string& shot) {
  const std::string texts = Modal(frame, "QMessageBox", title, shot);
  if (!texts.empty()) Ok(frame.ui().Do("click", {{"window", "@modal"}, {"widget", button}}));
  return texts;
}

// Chooses PATH in the file dialog titled TITLE as the user does: types it
// and presses Return, which presses the dialog's BUTTON ("Save", "Open").
// Typing the name of a file that exists opens the list of completions,
// which takes the first Return (as it would take a click on the button):
// Return again while the dialog is open.
void ChooseFile(Frame& frame, const QString& title, const std::string& path, const QString& button,
                const std::string& shot) {
  if (Modal(frame, "QFileDialog", title, shot).empty()) return;
  Ok(frame.ui().Do("describe", {{"window", "@modal"}, {"widget", button}}));
  Ok(frame.ui().Do("set_text", {{"window", "@modal"}, {"widget", "fileNameEdit"}, {"text", QString::fromStdString(path)}}));
  EXPECT_TRUE(Client::WaitFor([&] {
    if (frame.ui().Do("describe", {{"window", "@modal"}})["widget"].toObject()["class"].toString() != "QFileDialog")
      return true;
    frame.ui().Do("key", {{"window", "@modal"}, {"key", "Return"}});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return false;
  }, std::chrono::seconds(10))) << frame.Scene();
}

// Runs command ID from the context menu of ROW in VIEW (a path in the tree,
// a text of COLUMN in the list).
void FromContextMenu(Frame& frame, const QJsonObject& view, const QJsonValue& row, int column, int id,
                     const std::string& shot) {
  Ok(frame.ui().Do("context_menu", With(view, {{"row", row}, {"column", column}})));
  ASSERT_TRUE(frame.ui().WaitWindow("QMenu")) << frame.Scene();
  frame.Shot("QMenu", shot);
  ASSERT_TRUE(Retry(frame.ui(), "trigger", {{"window", "QMenu"}, {"id", id}})) << frame.Scene();
}

// The tree's rows below the job-template service (their paths, from the
// device on).
std::vector<QJsonArray> ServiceRows(Frame& frame) {
  std::vector<QJsonArray> rows;
  for (const QJsonValue& row : frame.ui().Do("view", kTree)["rows"].toArray()) {
    const QJsonArray path = row["path"].toArray();
    if (path.size() <= 3 || path[2] != "Job Template") continue;
    QJsonArray tail;
    for (qsizetype i = 3; i < path.size(); ++i) tail.append(path[i]);
    rows.push_back(tail);
  }
  return rows;
}

bool Select(Frame& frame, const QJsonArray& path) {
  return Ok(frame.ui().Do("select", With(kTree, {{"rows", QJsonArray{path}}})));
}

// The row and column of the list view showing TEXT; row -1 when none.
std::pair<int, int> ListCell(Frame& frame, const QString& text) {
  const std::vector<QJsonArray> rows = frame.ui().Rows("CMainFrame", {{"class", "CRVRightView"}});
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c)
      if (rows[r][c].toString() == text) return {static_cast<int>(r), c};
  return {-1, -1};
}

// The service's list of devices: each row's values by column heading; the
// status of the last operation on the device apart, in *STATUS.
std::vector<std::map<QString, QString>> DeviceRows(Frame& frame, std::vector<QString>* status = nullptr) {
  const QJsonObject view = frame.ui().Do("view", kList);
  const QJsonArray headers = view["headers"].toArray();
  std::vector<std::map<QString, QString>> rows;
  for (const QJsonValue& row : view["rows"].toArray()) {
    std::map<QString, QString> values;
    const QJsonArray cells = row["cells"].toArray();
    for (qsizetype c = 0; c < cells.size() && c < headers.size(); ++c) {
      if (headers[c].toString() != "Status") values[headers[c].toString()] = cells[c].toString();
      else if (status) status->push_back(cells[c].toString());
    }
    rows.push_back(values);
  }
  return rows;
}

// The job templates a device simulator holds: each one's document.
std::vector<std::string> Documents(fd::test::DeviceSimulator& device) {
  std::vector<std::string> documents;
  const QJsonArray templates =
      QJsonDocument::fromJson(QByteArray::fromStdString(device.value("JobTemplate.templates"))).array();
  for (const QJsonValue& t : templates)
    documents.push_back(QByteArray::fromBase64(t["document"].toString().toLatin1()).toStdString());
  return documents;
}

// The text of every element LOCAL (any prefix) in XML, a CDATA section
// unwrapped; empty for an empty element.
std::vector<std::string> Elements(const std::string& xml, const std::string& local) {
  std::vector<std::string> values;
  const QRegularExpression element(
      QString::fromStdString("<((?:[\\w.-]+:)?" + local + ")(?:\\s[^>]*?)?(?:/>|>(.*?)</\\1>)"),
      QRegularExpression::DotMatchesEverythingOption);
  for (auto it = element.globalMatch(QString::fromStdString(xml)); it.hasNext();) {
    QString value = it.next().captured(2).trimmed();
    if (value.startsWith("<![CDATA[") && value.endsWith("]]>")) value = value.mid(9, value.size() - 12);
    values.push_back(value.toStdString());
  }
  return values;
}

// Whether DEVICE holds a template named NAME (meant for TYPE only, when
// TYPE is given).
bool HoldsTemplate(fd::test::DeviceSimulator& device, const QString& name, const std::string& type = {}) {
  for (const std::string& document : Documents(device)) {
    const std::vector<std::string> names = Elements(document, "Name");
    const std::vector<std::string> oids = Elements(document, "MachineOID");
    if (!names.empty() && names.front() == name.toStdString() && (type.empty() || oids == std::vector<std::string>{type}))
      return true;
  }
  return false;
}

// The communication settings dialog of the device at PATH: the values of
// its account, community and port edits; the dialog is left with CANCEL.
std::map<std::string, std::string> ComSettings(Frame& frame, const QJsonArray& path, const std::string& shot) {
  std::map<std::string, std::string> values;
  Select(frame, path);
  EXPECT_TRUE(Retry(frame.ui(), "trigger", {{"window", "CMainFrame"}, {"id", 32833}})) << frame.Scene();
  if (!frame.ui().WaitWindow("251")) {
    ADD_FAILURE() << "no communication settings; " << frame.Scene();
    return values;
  }
  frame.Shot("251", shot);
  for (const char* id : {"1068", "1069", "1082", "1083", "1084", "1085"})
    values[id] = frame.ui().Do("describe", {{"window", "251"}, {"widget", id}})
                     .value("widget").toObject().value("text").toString().toStdString();
  Ok(frame.ui().Do("click", {{"window", "251"}, {"widget", "2"}}));
  EXPECT_TRUE(frame.ui().WaitGone("251"));
  return values;
}

}  // namespace

void CarryTemplate(TransferScene& scene) {
  Frame& frame = *scene.frame;
  Client& ui = frame.ui();
  std::vector<QJsonArray> devices;
  for (const QJsonArray& row : ServiceRows(frame))
    if (row.size() == 1) devices.push_back(row);
  ASSERT_EQ(devices.size(), 2u) << Json(ui.Do("view", kTree));
  const QString second_device = devices[0][0] == scene.first_device ? devices[1][0].toString() : devices[0][0].toString();
  auto template_list = [&](const QString& device) {
    return QJsonArray{kService[0], kService[1], kService[2], device, "Task Line Sheet List"};
  };

  // Each template's own export command, from its row in the first device's
  // list; passwords are left out of the file: the user is told and agrees.
  std::vector<std::string> files;
  for (std::size_t i = 0; i < scene.templates.size(); ++i) {
    const QString& name = scene.templates[i];
    const std::string shots = "05" + std::string(1, static_cast<char>('a' + i));
    Select(frame, template_list(scene.first_device));
    std::pair<int, int> cell;
    ASSERT_TRUE(Client::WaitFor([&] { return (cell = ListCell(frame, name)).first >= 0; })) << Json(ui.Do("view", kList));
    FromContextMenu(frame, kList, name, cell.second, 30208, shots + "-template-menu");
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    Answer(frame, "Task Line Sheet - Export", "Yes", shots + "-export-question");
    files.push_back(scene.scratch + "/template-" + std::to_string(i + 1) + ".xml");
    ChooseFile(frame, "Task Line Sheet - Export", files.back(), "Save", shots + "-export-file");
    const std::string exported = Answer(frame, "Export Result", "OK", shots + "-exported");
    EXPECT_NE(exported.find("Task Line Sheet exported successfully."), std::string::npos) << exported;
    ASSERT_TRUE(fs::exists(files.back())) << frame.Scene();

    // The file: the template under its name, meant for the first device's
    // type, with every password and passcode empty and no secret of the
    // template or of the installation in it.
    const std::string text = fd::test::read_text(files.back());
    // The header's name comes first (a mail destination's display name is a
    // Name too, written empty by the editor).
    const std::vector<std::string> names = Elements(text, "Name");
    ASSERT_FALSE(names.empty()) << text;
    EXPECT_EQ(names.front(), name.toStdString());
    EXPECT_EQ(Elements(text, "MachineOID"), std::vector<std::string>{scene.device_type});
    for (const char* element : {"Password", "Passcode"})
      for (const std::string& value : Elements(text, element)) EXPECT_EQ(value, "") << element << " in " << name.toStdString();
    std::vector<std::string> secrets = scene.template_secrets;
    for (const char* secret : {"Target.Password", "Target.BLSPassword", "StandardDevice.ReadCommunity",
                               "StandardDevice.WriteCommunity", "Shell.LoginPassword"})
      secrets.push_back(scene.installation.secret_default(secret));
    for (const std::string& secret : secrets) {
      ASSERT_FALSE(secret.empty());
      EXPECT_EQ(text.find(secret), std::string::npos) << "a secret is in the exported " << name.toStdString();
    }
  }
  // The first template is carried as its last edit left it.
  EXPECT_EQ(Elements(fd::test::read_text(files.front()), scene.edited.first), std::vector<std::string>{scene.edited.second});
  // The template with passwords had them: their elements are there, empty.
  EXPECT_FALSE(Elements(fd::test::read_text(files.back()), "Password").empty()) << fd::test::read_text(files.back());

  // Both files imported on the second device at once and saved to it.
  const std::size_t before = Documents(scene.second).size();
  FromContextMenu(frame, kTree, template_list(second_device), 0, 30207, "05c-list-menu");
  ASSERT_FALSE(testing::Test::HasFatalFailure());
  Answer(frame, "Task Line Sheet - Import", "Yes", "05c-import-question");
  std::string chosen;
  for (const std::string& file : files) chosen += (chosen.empty() ? "\"" : " \"") + file + "\"";
  ChooseFile(frame, "Task Line Sheet - Import", chosen, "Open", "05c-import-files");
  ASSERT_TRUE(ui.WaitWindow("30004")) << frame.Scene();
  frame.Shot("30004", "05c-import-dialog");
  Ok(ui.Do("click", {{"window", "30004"}, {"widget", "1002"}}));
  // Saving to the device is confirmed.
  Client::WaitFor([&] {
    const QJsonObject modal = ui.Do("describe", {{"window", "@modal"}});
    return modal.value("widget").toObject().value("class").toString() == "QMessageBox";
  }, std::chrono::seconds(30));
  frame.Shot("@modal", "05c-save-confirmation");
  Ok(ui.Do("click", {{"window", "@modal"}, {"widget", "Yes"}}));
  const std::string imported = Answer(frame, "Import Result", "OK", "05c-imported");
  EXPECT_NE(imported.find("Task Line Sheet imported successfully."), std::string::npos) << imported << frame.log();

  // Both devices hold the templates; the second one received each as a new
  // template, meant for the devices' type and without its passwords.
  for (const QString& name : scene.templates) {
    EXPECT_TRUE(HoldsTemplate(scene.first, name)) << name.toStdString();
    EXPECT_TRUE(HoldsTemplate(scene.second, name, scene.device_type)) << name.toStdString() << ": "
                                                                       << scene.second.value("JobTemplate.templates");
  }
  EXPECT_EQ(Documents(scene.second).size(), before + scene.templates.size());
  bool edited_version = false;
  for (const std::string& document : Documents(scene.second)) {
    const std::vector<std::string> names = Elements(document, "Name");
    edited_version |= !names.empty() && names.front() == scene.templates.front().toStdString() &&
                      Elements(document, scene.edited.first) == std::vector<std::string>{scene.edited.second};
  }
  EXPECT_TRUE(edited_version) << scene.second.value("JobTemplate.templates");
  for (const std::string& document : Documents(scene.second))
    for (const std::string& secret : scene.template_secrets) EXPECT_EQ(document.find(secret), std::string::npos);
  std::size_t adds = 0;
  for (const auto& r : scene.second.requests())
    adds += r.status == 200 && r.body.find("AddJobTemplate") != std::string::npos;
  EXPECT_EQ(adds, scene.templates.size());
  Select(frame, template_list(second_device));
  for (const QString& name : scene.templates)
    EXPECT_TRUE(Client::WaitFor([&] { return ListCell(frame, name).first >= 0; }, std::chrono::seconds(10)))
        << name.toStdString() << ": " << Json(ui.Do("view", kList));
  frame.Shot("CMainFrame", "05d-second-device-templates");

  // Nothing of the exports and the import is left in the program's private
  // temporary folder.
  const std::string private_temp = frame.home() + "/tmp/fleetdesk-tmp-" + std::to_string(::getuid());
  ASSERT_TRUE(fs::is_directory(private_temp)) << "the program used another temporary folder";
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(private_temp))
    if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
  EXPECT_TRUE(left.empty()) << left.front();
}

void CarrySettings(TransferScene& scene) {
  Client& ui = scene.frame->ui();
  std::vector<QJsonArray> devices;
  for (const QJsonArray& row : ServiceRows(*scene.frame))
    if (row.size() == 1) devices.push_back(QJsonArray{kService[0], kService[1], kService[2], row[0]});
  ASSERT_EQ(devices.size(), 2u);
  const QJsonArray& second = devices[0][3] == scene.first_device ? devices[1] : devices[0];

  // The second device gets an account and communities of its own (those
  // its simulators accept).
  Select(*scene.frame, second);
  ASSERT_TRUE(Retry(ui, "trigger", {{"window", "CMainFrame"}, {"id", 32833}})) << scene.frame->Scene();
  ASSERT_TRUE(ui.WaitWindow("251")) << scene.frame->Scene();
  const std::map<std::string, std::string> typed = {
      {"1068", scene.installation.secret_default("Target.AccountName")},
      {"1069", scene.installation.secret_default("Target.Password")},
      {"1070", scene.installation.secret_default("Target.Password")},
      {"1082", scene.installation.secret_default("StandardDevice.ReadCommunity")},
      {"1083", scene.installation.secret_default("StandardDevice.WriteCommunity")}};
  Ok(ui.Do("check", {{"window", "251"}, {"widget", "1168"}, {"checked", true}}));
  for (const auto& [id, value] : typed)
    Ok(ui.Do("set_text", {{"window", "251"}, {"widget", QString::fromStdString(id)}, {"text", QString::fromStdString(value)}}));
  scene.frame->Shot("251", "06a-communication-settings");
  Ok(ui.Do("click", {{"window", "251"}, {"widget", "1"}}));
  ASSERT_TRUE(ui.WaitGone("251")) << scene.frame->Scene();

  // What the first installation shows: the devices in the tree, the
  // service's list, each device's templates and communication settings.
  Select(*scene.frame, kService);
  std::vector<std::map<QString, QString>> listed;
  ASSERT_TRUE(Client::WaitFor([&] { return (listed = DeviceRows(*scene.frame)).size() == 2; }));
  EXPECT_EQ(listed[0].size(), 4u) << Json(ui.Do("view", kList));
  const std::vector<QJsonArray> tree = ServiceRows(*scene.frame);
  std::map<QString, std::map<std::string, std::string>> settings;
  for (std::size_t i = 0; i < devices.size(); ++i)
    settings[devices[i][3].toString()] = ComSettings(*scene.frame, devices[i], "06b-settings-before-" + std::to_string(i + 1));
  EXPECT_EQ(settings[second[3].toString()]["1082"], typed.at("1082"));
  EXPECT_EQ(settings[second[3].toString()]["1068"], typed.at("1068"));

  // The service's settings exported from the service.
  Select(*scene.frame, kService);
  ASSERT_TRUE(Retry(ui, "trigger", {{"window", "CMainFrame"}, {"id", 32772}})) << scene.frame->Scene();
  const std::string file = scene.scratch + "/job-template-settings.mb1";
  ChooseFile(*scene.frame, "Export Device Settings", file, "Save", "06c-export-file");
  const std::string exported = Answer(*scene.frame, "Export Device Settings", "OK", "06d-exported");
  EXPECT_NE(exported.find("Device settings exported successfully."), std::string::npos) << exported;
  ASSERT_TRUE(fs::exists(file)) << scene.frame->Scene();
  const std::string text = fd::test::read_text(file);
  std::vector<std::string> addresses = Elements(text, "Address");
  std::sort(addresses.begin(), addresses.end());
  EXPECT_EQ(addresses, (std::vector<std::string>{scene.first_address, scene.second_address}));

  // A fresh installation: the same programs, new settings and data folders.
  std::string why;
  ASSERT_TRUE(scene.frame->Quit(&why)) << why;
  scene.frame = std::make_unique<Frame>(scene.installation, scene.scratch + "/fresh-home");
  Frame& fresh = *scene.frame;
  ASSERT_TRUE(fresh.LogIn(&why)) << why << "\n" << fresh.log();
  if (fresh.ui().WaitWindow("277", std::chrono::seconds(5))) {
    fresh.ui().Do("check", {{"window", "277"}, {"widget", "1125"}, {"checked", true}});
    fresh.ui().Do("click", {{"window", "277"}, {"widget", "No"}});
    ASSERT_TRUE(fresh.ui().WaitGone("277"));
  }
  EXPECT_TRUE(ServiceRows(fresh).empty()) << "the fresh installation already manages devices";
  fresh.Shot("CMainFrame", "06e-fresh-main");

  Select(fresh, {kService[0], kService[1]});
  Select(fresh, kService);
  ASSERT_TRUE(Retry(fresh.ui(), "trigger", {{"window", "CMainFrame"}, {"id", 32771}})) << fresh.Scene();
  ChooseFile(fresh, "Import Device Settings", file, "Open", "06f-import-file");
  const std::string imported = Answer(fresh, "Import Device Settings", "OK", "06g-imported");
  EXPECT_NE(imported.find("Device settings imported successfully."), std::string::npos) << imported << fresh.log();

  // Every device with its label and its templates, the service's list
  // with every value, and each device's communication settings.
  EXPECT_TRUE(Client::WaitFor([&] { return ServiceRows(fresh) == tree; }, std::chrono::seconds(10)))
      << Json(fresh.ui().Do("view", kTree));
  Select(fresh, kService);
  std::vector<QString> status;
  EXPECT_TRUE(Client::WaitFor([&] { return status.clear(), DeviceRows(fresh, &status) == listed; }, std::chrono::seconds(10)))
      << Json(fresh.ui().Do("view", kList));
  EXPECT_EQ(status, (std::vector<QString>{"Imported", "Imported"}));
  fresh.Shot("CMainFrame", "06h-fresh-devices");
  for (std::size_t i = 0; i < devices.size(); ++i)
    EXPECT_EQ(ComSettings(fresh, devices[i], "06i-settings-after-" + std::to_string(i + 1)), settings[devices[i][3].toString()])
        << devices[i][3].toString().toStdString();
  Select(fresh, QJsonArray{kService[0], kService[1], kService[2], second[3], "Task Line Sheet List"});
  for (const QString& name : scene.templates)
    EXPECT_TRUE(Client::WaitFor([&] { return ListCell(fresh, name).first >= 0; }, std::chrono::seconds(10)))
        << name.toStdString() << ": " << Json(fresh.ui().Do("view", kList));
  fresh.Shot("CMainFrame", "06j-fresh-templates");
}

}  // namespace fd::e2e
