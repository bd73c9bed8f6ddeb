// The driver loaded into a small program of its own: reading its windows,
// typing, clicking through a modal question, commands by id, item views,
// screenshots, and the errors a test sees when it names what is not there.
#include "fd/testsupport.h"
#include "fd/uidriver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>

namespace {

using fd::uidriver::Client;

class UiDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    socket_ = dir_.file("driver");
    program_ = fd::test::Process({FD_UIDRIVER_FIXTURE}, dir_.file("fixture.log"), fd::uidriver::Environment(socket_));
    ASSERT_TRUE(client_.Connect(socket_)) << fd::test::read_text(dir_.file("fixture.log"));
    ASSERT_TRUE(client_.WaitWindow("fixture"));
  }

  QString Status() {
    return client_.Do("describe", {{"window", "fixture"}, {"widget", "status"}}).value("widget")["text"].toString();
  }
  bool StatusBecomes(const QString& want) {
    return Client::WaitFor([&] { return Status() == want; }, std::chrono::seconds(10));
  }

  fd::test::TempDir dir_{"fduidriver"};
  std::string socket_;
  fd::test::Process program_;
  Client client_;
};

TEST_F(UiDriverTest, TypesClicksAndAnswersAModalQuestion) {
  const QJsonObject main = client_.FindWindow("Driver fixture");
  EXPECT_EQ(main.value("class").toString(), "QMainWindow");
  EXPECT_EQ(main.value("name").toString(), "fixture");

  ASSERT_TRUE(client_.Do("set_text", {{"window", "fixture"}, {"widget", "1001"}, {"text", "abc"}})["ok"].toBool());
  EXPECT_TRUE(StatusBecomes("typed abc"));

  // The click opens a modal box; the driver keeps answering while it is open.
  ASSERT_TRUE(client_.Do("click", {{"window", "fixture"}, {"widget", "Ask"}})["ok"].toBool());
  ASSERT_TRUE(client_.WaitWindow("Question"));
  EXPECT_TRUE(client_.FindWindow("Question").value("modal").toBool());
  EXPECT_TRUE(client_.Do("grab", {{"window", "@modal"}, {"file", QString::fromStdString(dir_.file("q.png"))}})["ok"].toBool());
  ASSERT_TRUE(client_.Do("click", {{"window", "@modal"}, {"widget", "Yes"}})["ok"].toBool());
  EXPECT_TRUE(client_.WaitGone("Question"));
  EXPECT_TRUE(StatusBecomes("yes"));
  QFile png(QString::fromStdString(dir_.file("q.png")));
  ASSERT_TRUE(png.open(QIODevice::ReadOnly));
  EXPECT_EQ(png.read(4), QByteArray("\x89PNG", 4));
}

TEST_F(UiDriverTest, RunsCommandsByIdOrTextAndReadsAndSelectsRows) {
  ASSERT_TRUE(client_.Do("trigger", {{"window", "fixture"}, {"id", 4242}})["ok"].toBool());
  EXPECT_TRUE(StatusBecomes("rows 2"));
  client_.Do("set_text", {{"window", "fixture"}, {"widget", "1001"}, {"text", "x"}});
  ASSERT_TRUE(StatusBecomes("typed x"));
  ASSERT_TRUE(client_.Do("trigger", {{"window", "fixture"}, {"text", "Count rows"}})["ok"].toBool());
  EXPECT_TRUE(StatusBecomes("rows 2"));
  QJsonObject offered;
  for (const QJsonValue& a : client_.Do("actions", {{"window", "fixture"}})["actions"].toArray())
    offered.insert(a["text"].toString(), a["enabled"]);
  EXPECT_EQ(offered["Count rows"], QJsonValue(true)) << QJsonDocument(offered).toJson().toStdString();
  EXPECT_EQ(offered["Undo"], QJsonValue(false));

  const QJsonObject view = client_.Do("view", {{"window", "fixture"}, {"widget", "tree"}});
  EXPECT_EQ(view["headers"].toArray(), (QJsonArray{"Name", "Address"}));
  const std::vector<QJsonArray> rows = client_.Rows("fixture", {{"widget", "tree"}});
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[2], (QJsonArray{"north-2", "10.0.0.2"}));

  ASSERT_TRUE(client_.Do("select", {{"window", "fixture"}, {"widget", "tree"},
                                     {"rows", QJsonArray{QJsonArray{"north", "north-2"}, QJsonArray{"south"}}}})["ok"].toBool());
  EXPECT_TRUE(Client::WaitFor([&] {
    QStringList selected;
    for (const QJsonValue& r : client_.Do("view", {{"window", "fixture"}, {"widget", "tree"}})["rows"].toArray())
      if (r["selected"].toBool()) selected << r["path"].toArray().last().toString();
    return selected == QStringList{"north-2", "south"};
  }, std::chrono::seconds(10)));
  // A check box of a row and an entry of a combo box, each clicked where it is shown.
  ASSERT_TRUE(client_.Do("check_rows", {{"window", "fixture"}, {"widget", "tree"}, {"rows", QJsonArray{"south"}}})["ok"].toBool());
  EXPECT_TRUE(StatusBecomes("south checked"));
  ASSERT_TRUE(client_.Do("choose", {{"window", "fixture"}, {"widget", "mode"}, {"text", "slow"}})["ok"].toBool());
  EXPECT_TRUE(StatusBecomes("chose slow"));
  // A row opened as by a double click.
  ASSERT_TRUE(client_.Do("open", {{"window", "fixture"}, {"widget", "tree"}, {"row", "south"}})["ok"].toBool());
  EXPECT_TRUE(StatusBecomes("opened south"));

  // A command chosen from a row's context menu is the one the menu answers.
  ASSERT_TRUE(client_.Do("context_menu", {{"window", "fixture"}, {"widget", "tree"}, {"row", "north"}})["ok"].toBool());
  ASSERT_TRUE(client_.WaitWindow("QMenu"));
  ASSERT_TRUE(client_.Do("trigger", {{"window", "QMenu"}, {"id", 78}})["ok"].toBool());
  EXPECT_TRUE(StatusBecomes("menu 78 north"));
  EXPECT_TRUE(client_.WaitGone("QMenu"));
}

TEST_F(UiDriverTest, NamesWhatIsNotThere) {
  struct Case {
    QJsonObject request;
    const char* error;
  } cases[] = {
      {{{"cmd", "describe"}, {"window", "nowhere"}}, "no window \"nowhere\""},
      {{{"cmd", "click"}, {"window", "fixture"}, {"widget", "Nope"}}, "no control \"Nope\""},
      {{{"cmd", "trigger"}, {"window", "fixture"}, {"id", 1}}, "no such command"},
      {{{"cmd", "click"}, {"window", "fixture"}, {"widget", "status"}}, "not a button"},
      {{{"cmd", "select"}, {"window", "fixture"}, {"widget", "tree"}, {"rows", QJsonArray{"west"}}}, "no row"},
      {{{"cmd", "describe"}, {"window", "@modal"}}, "no modal window"},
      {{{"cmd", "click"}, {"window", "fixture"}, {"widget", "Squeezed"}}, "QPushButton \"Squeezed\" in \"Driver fixture\" has no size"},
      {{{"cmd", "set"}, {"window", "fixture"}, {"widget", "1001"}, {"property", "text"}, {"value", "x"}}, "set is refused"},
      // Only subclasses of QAbstractButton here (push buttons), none of its own class.
      {{{"cmd", "describe"}, {"window", "fixture"}, {"class", "QAbstractButton"}, {"exact", true}},
       "no control of class QAbstractButton"},
  };
  EXPECT_EQ(client_.Do("describe", {{"window", "fixture"}, {"class", "QAbstractButton"}})["widget"].toObject()["class"],
            QJsonValue("QPushButton"));
  for (const Case& c : cases) {
    const QJsonObject answer = client_.Call(c.request);
    EXPECT_FALSE(answer["ok"].toBool()) << c.error;
    EXPECT_TRUE(answer["error"].toString().startsWith(c.error)) << answer["error"].toString().toStdString();
  }
  const QJsonObject stall = client_.Do("stall", {{"reset", true}});
  EXPECT_TRUE(stall["ok"].toBool());
  EXPECT_GE(stall["max_ms"].toDouble(), 0.0);
}

// A socket path longer than a local socket's address holds is refused,
// saying so and naming the path, also to the requests that follow.
TEST(UiDriverClient, ASocketPathTooLongIsRefusedNamingIt) {
  const std::string socket = "/tmp/" + std::string(200, 'd') + "/driver";
  Client client;
  EXPECT_FALSE(client.Connect(socket, std::chrono::seconds(1)));
  const QString error = client.Do("ping").value("error").toString();
  EXPECT_TRUE(error.contains("too long")) << error.toStdString();
  EXPECT_TRUE(error.contains(QString::fromStdString(socket))) << error.toStdString();
}

}  // namespace
