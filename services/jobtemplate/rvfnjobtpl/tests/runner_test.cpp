// The editor runner against a stand-in editor library started from a
// folder of its own, under the offscreen platform.
#include "Module.h"
#include "standin/standin_calls.h"
#include "support.h"

#include <rvfnjobtpl/CRVDSTLEDITRunner.h>

#include <fd/dynlib.h>
#include <fd/paths.h>

#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// Qt allows one QApplication per process, so the cases share this one. It keeps references to argc
// and argv, which is why they are static, and it is not deleted at the end.
QApplication& app() {
  static int argc = 1;
  static char name[] = "rvfnjobtpl_test";
  static char* argv[] = {name, nullptr};
  static QApplication* instance = new QApplication(argc, argv);
  return *instance;
}

class Runner : public ::testing::Test {
 protected:
  void SetUp() override {
    app();
    ASSERT_TRUE(rvfnjobtpl::detail::StartModule(RVFN_STANDIN));
    // This handle has to reach the same loaded library that the runner calls; a second copy would
    // have counters of its own.
    standin_ = fd::dynlib::open_in(RVFN_STANDIN, "tlui");
    script_ = fd::dynlib::function<StandinScriptFn>(standin_, "standin_script");
    calls_ = fd::dynlib::function<StandinCallsFn>(standin_, "standin_calls");
    ASSERT_TRUE(script_ && calls_);
  }
  void TearDown() override {
    fd::dynlib::close(standin_);
    // Back to the module's own folder.
    rvfnjobtpl::detail::StartModule(fd::dynlib::module_folder(static_cast<const void*>(CSTR_RVFNJOBTPL)));
  }

  fd::dynlib::Handle standin_ = nullptr;
  StandinScriptFn script_ = nullptr;
  StandinCallsFn calls_ = nullptr;
};

}  // namespace

TEST_F(Runner, EditorResults) {
  // The runner needs a visible window as the editor's owner and gives -10 without one.
  // processEvents lets Qt carry out the showing before the runner looks for it.
  QWidget owner;
  owner.show();
  owner.activateWindow();
  QApplication::processEvents();
  const struct {
    int init;
    const char* holds;
    bool nothing;
    const char* document;
    int result;
    const char* edited;
  } cases[] = {
      {0, "<jt:JobTemplate/>", false, "<old/>", 0, "<jt:JobTemplate/>"},
      {0, "<new/>", false, "", 0, "<new/>"},
      {20, "<x/>", false, "<old/>", -19, ""},
      {10, "<x/>", false, "<old/>", -2, ""},
      {50, "<x/>", false, "<old/>", -1, ""},
      {0, "", true, "<old/>", -1, ""},   // the editor holds no document (1502)
      {0, "", false, "<old/>", -1, ""},  // an empty document (size 1)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.init) + c.holds);
    // Also starts the counters anew: each pass expects exactly one init call.
    script_(c.init, c.holds, c.nothing);
    JobTemplateAttr attr;
    attr.strDeviceType = rvfn_test::kSysOid;
    // The old text in edited shows that a failed or empty run clears it and does not leave a
    // former result behind.
    qvstd::CQVString document = c.document, edited = "stale";
    CRVDSTLEDITRunner runner;
    EXPECT_EQ(runner.StartEditorProcess(&attr, document, edited), c.result);
    EXPECT_STREQ(edited.c_str(), c.edited);
    const StandinCalls& calls = *calls_();
    EXPECT_EQ(calls.init, 1);
    // The editor is ended once in each case, also when its init reported a failure.
    EXPECT_EQ(calls.term, 1);
    EXPECT_TRUE(calls.owner_given);
    EXPECT_EQ(calls.sysoid, rvfn_test::kSysOid);
    EXPECT_EQ(calls.model_code, "15");
    // An empty document opens a new one: a null text, never an empty one.
    EXPECT_EQ(calls.xml_null, std::string(c.document).empty());
    EXPECT_EQ(calls.xml, c.document);
    // Fetching takes two calls, the first for the size and the second for the text. With no
    // document, or a size of 1 for the terminating NUL alone, the second is left out; after a
    // failed init there is none.
    EXPECT_EQ(calls.get_xml, c.init == 0 ? (c.nothing || !*c.holds ? 1 : 2) : 0);
  }
}

TEST_F(Runner, NoOwnerWindowOrNoEditor) {
  script_(0, "<x/>", false);
  JobTemplateAttr attr;
  qvstd::CQVString document, edited;
  CRVDSTLEDITRunner runner;
  EXPECT_EQ(runner.StartEditorProcess(&attr, document, edited), -10);
  // The missing window is noticed before the editor is touched.
  EXPECT_EQ(calls_()->init, 0);

  QWidget owner;
  // With a window shown, the failures below can come only from the module's start-up.
  owner.show();
  QApplication::processEvents();
  // A module whose start-up failed (no resource library, or no editor
  // beside it) has no editor to run.
  EXPECT_FALSE(rvfnjobtpl::detail::StartModule(RVFN_NORES));
  EXPECT_EQ(runner.StartEditorProcess(&attr, document, edited), -10);
  EXPECT_FALSE(rvfnjobtpl::detail::StartModule(RVFN_NOEDITOR));
  EXPECT_EQ(runner.StartEditorProcess(&attr, document, edited), -10);
  EXPECT_EQ(calls_()->init, 0);
}

TEST_F(Runner, TemporaryFolder) {
  CRVDSTLEDITRunner runner;
  const char* first = runner.GetSystemTempPath();
  // Copied into a string, so the later comparisons do not depend on how long the runner keeps its
  // buffer.
  const std::string folder = first;
  EXPECT_EQ(folder, fd::paths::private_temp_dir() + "/");
  EXPECT_STREQ(runner.GetSystemTempPath(), folder.c_str());
  CRVDSTLEDITRunner copy(runner);
  EXPECT_STREQ(copy.GetSystemTempPath(), folder.c_str());
}

// The real editor, started with the module from the module's own folder,
// opened offscreen on a template: its window is captured and closed without
// saving, which the runner reports as cancelled.
TEST(RunnerWithTheEditor, OpensTheTemplateAndIsClosed) {
  app();
  ASSERT_TRUE(rvfnjobtpl::detail::StartModule(
      fd::dynlib::module_folder(static_cast<const void*>(CSTR_RVFNJOBTPL))));
  QWidget owner;
  owner.resize(200, 100);
  owner.show();
  QApplication::processEvents();

  QImage shot;
  bool owner_disabled = false;
  // A named std::function, so the lambda can queue itself again. It refers to local variables,
  // which stay alive because the runner does not return before the editor is closed.
  std::function<void()> look;
  int tries = 0;
  look = [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window == &owner || !window->isVisible()) continue;
      // Read while the editor is still open, as the owner is enabled again once it has closed.
      owner_disabled = !owner.isEnabled();
      shot = window->grab().toImage();
      shot.save(QString::fromStdString(std::string(FD_TEST_BINARY_DIR) + "/rvfnjobtpl_editor.png"));
      window->close();
      return;
    }
    // Looks again every 50 ms until 400 tries are used up, about 20 seconds, to give the editor
    // time to appear.
    if (++tries < 400) QTimer::singleShot(50, look);
  };
  // Has to be queued before the editor starts: the call below blocks, and the timer fires from the
  // event loop running inside it.
  QTimer::singleShot(0, look);

  JobTemplateAttr attr;
  qvstd::CQVString document =
      fd::test::read_text(std::string(FD_SOURCE_DIR) + "/editor/tlui/tests/data/frame/scan_to_mail.xml").c_str();
  qvstd::CQVString edited = "stale";
  CRVDSTLEDITRunner runner;
  EXPECT_EQ(runner.StartEditorProcess(&attr, document, edited), NRVResult::kCancelled);
  EXPECT_STREQ(edited.c_str(), "");
  EXPECT_TRUE(owner_disabled);
  EXPECT_TRUE(owner.isEnabled());
  ASSERT_FALSE(shot.isNull());
  EXPECT_GT(shot.width(), 100);
}
