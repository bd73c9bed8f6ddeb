// The service target without a device: status translation, the language
// check, menus, the command guards and the upgrade of older stored data.
#include "jt_support.h"

#include "CRVDSJTSaveDlg.h"

#include <rvuijobtpl/CRVDSJTServiceTarget.h>

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVDefaultPropertyMgr.h>
#include <rvcommon/CRVMenuItem.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVSimpleAdjustContext.h>

#include <fd/ui_test_seam.h>
#include <fd/testsupport/user_input.h>

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <fd/testsupport/caption_check.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace K = NRVJobTemplateKey;
using namespace jt_test;

namespace {

// Root with a list of COUNT entries (named with "#n") and the limitation.
CRVPropertyMapListOrStruct* MakeMap(unsigned count, const std::string& document = {}) {
  // The tree is linked from raw pointers and only its root is returned. Each caller either hands
  // the root to SetPropertyMap or holds it in a unique_ptr; the nodes below go with it.
  auto* root = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root");
  auto* list = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kJobTemplateList);
  root->append(list);
  for (unsigned i = 0; i < count; ++i) {
    auto* entry = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, K::kJobTemplate);
    // These fields start out empty, so the upgrade test can tell values filled in from the
    // document from values left alone.
    for (const char* key : {K::kIdentifier, K::kName, K::kDescription, K::kOwnerType, K::kOwner,
                            K::kCreationDateTime, K::kModifiedDateTime, K::kRelationID})
      entry->append(new CRVPropertyMapString(key, ""));
    // The text is stored unchecked and is the same in every entry, which lets a test plant a
    // broken document.
    entry->append(new CRVPropertyMapString(K::kInstructionFile, document.c_str()));
    entry->append(new CRVPropertyMapBool(K::kMailboxIn, false));
    list->append(entry);
  }
  auto* limitation = new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, K::kLimitation);
  auto* oids = new CRVPropertyMapListOrStruct(CRVPropertyMap::List, K::kSupportOIDList);
  oids->append(new CRVPropertyMapString(K::kMachineOId, "1.3.6.1.4.1.99999.2.1"));
  limitation->append(oids);
  limitation->append(new CRVPropertyMapString(K::kDeviceModel, "s-model"));
  limitation->append(new CRVPropertyMapBool(K::kScannerOption, false));
  root->append(limitation);
  return root;
}

std::string EntryPath(CRVDSJTServiceTarget& target, unsigned index) {
  // The path is copied into the std::string before the temporary it points into is gone.
  return Entry(&target, index)->getFullPath().c_str();
}

}  // namespace

TEST(JTTarget, StatusesBecomeCodesAndSettingResults) {
  CRVDSJTServiceTarget target;
  // The last column is the setting result expected on the node; 0 there means that the node is not
  // touched.
  const struct {
    int status, code, result;
  } cases[] = {
      {0, 0, 0},     {1, -12, 0},   {6, -62, 16},  {7, -61, 17},  {8, -64, 11},  {9, -65, 7},  {10, -66, 5},
      {11, -63, 24}, {12, -67, 12}, {13, -68, 9},  {17, -71, 26}, {18, -73, 27}, {25, -84, 44}, {2, -1, 3},
      {14, -1, 3},
  };
  for (const auto& c : cases) {
    // Each status gets a fresh node, so a result written for one row cannot pass for the result of
    // the next.
    CRVPropertyMapString node("n", "");
    const int untouched = Result(&node);
    EXPECT_EQ(target.TranslateStatus(static_cast<IRVFunctionTarget::EFunctionStatus>(c.status), &node), c.code)
        << c.status;
    // Status 1 returns -12 but must leave the node's initial result, which is why that value was
    // read before the call. Status 6 returns -62 and writes 16.
    EXPECT_EQ(Result(&node), c.result ? c.result : untouched) << c.status;
  }
}

TEST(JTTarget, LanguageFollowsTheLocale) {
  CRVDSJTServiceTarget target;
  // The rule is not simply "same language as the locale": ja_JP takes "en" and refuses "ja", and
  // zh_HK takes "zh-TW" but not "zh-CN".
  const struct {
    const char* locale;
    const char* lang;
    bool editable;
  } cases[] = {
      {"C", "", true},           {"C", "en", true},           {"C", "en-US", true},  {"C", "ja", false},
      {"en_US.UTF-8", "EN", false}, {"zh_CN.UTF-8", "zh-CN", true}, {"zh_CN.UTF-8", "en", false},
      {"ko_KR.UTF-8", "ko-KR", true}, {"zh_TW.UTF-8", "zh-TW", true}, {"zh_HK.UTF-8", "zh-TW", true},
      {"zh_HK.UTF-8", "zh-CN", false}, {"ja_JP.UTF-8", "en", true},  {"ja_JP.UTF-8", "ja", false},
  };
  const char* kept = std::getenv("LC_ALL");
  // The pointer from getenv may become invalid with the next setenv, so the value is copied now;
  // later the pointer only tells whether the variable was set.
  const std::string saved = kept ? kept : "";
  for (const auto& c : cases) {
    ::setenv("LC_ALL", c.locale, 1);
    // An ASSERT here would leave the function on failure and skip the restoring below.
    EXPECT_EQ(target.IsLanguageEditable(c.lang), c.editable) << c.locale << " " << c.lang;
  }
  // The environment belongs to the whole process, so later tests would see a changed locale. A
  // variable that was not set is removed again, not set to empty.
  if (kept) ::setenv("LC_ALL", saved.c_str(), 1);
  else ::unsetenv("LC_ALL");
}

TEST(JTTarget, MenusOfTheListAndOfEntries) {
  CRVDSJTServiceTarget target;
  target.SetPropertyMap(MakeMap(2));
  // Menus are requested by path, so the full paths of the list and of both entries are taken from
  // the tree just set.
  const std::string list = target.GetJobTemplateList()->getFullPath().c_str();
  const std::string first = EntryPath(target, 0), second = EntryPath(target, 1);
  const struct {
    const char* what;
    std::vector<std::string> paths;
    int code;
    std::vector<int> ids;  // 0 = separator; negative = disabled
  } cases[] = {
      {"list", {list}, 0, {30201, 30203, -30204, 30205, 30206, 0, 30207}},
      {"list twice", {list, list}, -12, {}},
      {"one entry", {first}, 0, {30202, 30203, 30205, 30206, 0, 30208}},
      {"two entries", {first, second}, 0, {30203, 30205, 30206}},
  };
  for (const auto& c : cases) {
    CRVQVStringList paths;
    for (const auto& p : c.paths) paths.Append(p.c_str());
    CRVMenuItemList menu;
    // The old item must vanish in every row, even for "list twice", where the call returns -12 and
    // the menu ends up empty. The service's own GetSTContextMenu differs: it keeps the menu when
    // it returns -12.
    menu.Append(CRVMenuItem(1, "old", true, false, false, CRVMenuItem::MenuNoCheck));
    EXPECT_EQ(target.GetContextMenu(paths, menu), c.code) << c.what;
    std::vector<int> ids;
    for (unsigned i = 0; i < menu.GetItemCount(); ++i) {
      const CRVMenuItem* item = menu.GetItem(i);
      // Folds each item into one number for the table: an enabled 30203 stays 30203, a disabled
      // 30204 becomes -30204.
      ids.push_back(item->IsSeperator() ? 0 : (item->IsEnable() ? item->GetID() : -item->GetID()));
    }
    EXPECT_EQ(ids, c.ids) << c.what;
  }
  // The lambda returns the caption by value, since its menu ends with it; the temporary lives
  // until the comparison is finished.
  EXPECT_STREQ(([&] {
                 CRVQVStringList paths;
                 paths.Append(first.c_str());
                 CRVMenuItemList menu;
                 target.GetContextMenu(paths, menu);
                 return menu.GetItem(0)->GetCaption();
               })()
                   .c_str(),
               "Edit &Task Line Sheet...");

  // Copy is off when every selected entry is marked deleted; a path outside
  // the list leaves the menu alone.
  Entry(&target, 0)->setState(CRVPropertyMap::Deleted);
  // The fields get the mark as well as the entry, as MarkDeleted in the world tests does it.
  for (unsigned i = 0; i < Entry(&target, 0)->getPropertyMapListOrStruct()->count(); ++i)
    (*Entry(&target, 0)->getPropertyMapListOrStruct())[i]->setState(CRVPropertyMap::Deleted);
  CRVQVStringList deleted;
  deleted.Append(first.c_str());
  CRVMenuItemList menu;
  ASSERT_EQ(target.GetContextMenu(deleted, menu), NRVResult::kSuccess);
  // Position 1 is command 30203, as in the "one entry" row: the item stays in its place and is
  // only disabled.
  EXPECT_FALSE(menu.GetItem(1)->IsEnable());
  CRVQVStringList outside;
  outside.Append("Root/Limitation");
  CRVMenuItemList kept;
  kept.Append(CRVMenuItem(1, "old", true, false, false, CRVMenuItem::MenuNoCheck));
  // A path outside the list is not an error, and here the old item survives, unlike in the rows
  // above.
  EXPECT_EQ(target.GetContextMenu(outside, kept), NRVResult::kSuccess);
  EXPECT_EQ(kept.GetItemCount(), 1u);
}

TEST(JTTarget, CommandGuards) {
  // Qt widgets cannot be created without an application object, so it is made before any command
  // runs.
  app();
  CRVDSJTServiceTarget target;
  target.SetPropertyMap(MakeMap(1));
  const std::string list = target.GetJobTemplateList()->getFullPath().c_str();
  const std::string entry = EntryPath(target, 0);
  // Passes the selection the way the frame's commands do, as the address of a path list in a long.
  // The list lives only for the duration of the call.
  auto run = [&](unsigned command, std::vector<std::string> selected) {
    CRVQVStringList paths;
    for (const auto& p : selected) paths.Append(p.c_str());
    return static_cast<int>(target.OnCommand(command, reinterpret_cast<long>(&paths)));
  };
  EXPECT_EQ(target.OnCommand(30201, 0), NRVResult::kFailed);
  // The map holds a single entry, so this path leads nowhere and the command is refused.
  EXPECT_EQ(run(30201, {"Root/JobTemplateList/JobTemplate#9"}), -1);  // no such node
  EXPECT_EQ(run(30201, {list, list}), -1);
  // 30201 wants the list itself, selected once, and 30202 exactly one entry; anything else gives
  // -1. An unknown command is ignored with 0.
  EXPECT_EQ(run(30201, {entry}), -1);
  EXPECT_EQ(run(30202, {entry, entry}), -1);
  EXPECT_EQ(run(30202, {list}), -1);
  EXPECT_EQ(run(99, {list}), 0);
  // An entry whose document is not Base64 is never opened.
  EXPECT_EQ(run(60002, {entry}), -9999);
}

TEST(JTTarget, OlderStoredDataGetRelationIDs) {
  const std::string document = Base64(Document());
  for (const char* version : {"2.1.0", "", "2.2.0", "3.0"}) {
    CRVDSJTServiceTarget target;
    CRVPropertyMapListOrStruct* map = MakeMap(2, document);
    // The target only works on the map during the call and does not keep it, so the test has to
    // free it.
    std::unique_ptr<CRVPropertyMap> owned(map);
    CRVSimpleAdjustContext context;
    context.SetOperation(CRVSimpleAdjustContext::kUpgradeStoredData);
    context.SetFileVersion(version);
    CRVDeviceTypeDefault defaults;
    ASSERT_EQ(target.AdjustPropertyMap(&defaults, map, &context), NRVResult::kSuccess) << version;
    // Compares character by character: "2.1.0" and the empty version come before "2.2.0", while
    // "2.2.0" itself and "3.0" do not. This is enough as long as each part of a version has one
    // digit.
    const bool old = std::string(version) < "2.2.0";
    // The second entry is checked, so an upgrade that stops after the first one is noticed.
    CRVPropertyMap* entry = (*map->find(K::kJobTemplateList)->getPropertyMapListOrStruct())[1];
    EXPECT_EQ(Text(entry, K::kRelationID), old ? "0123456789ABCDEF0123456789ABCDEF" : "") << version;
    EXPECT_EQ(Text(entry, K::kName), old ? "Scan to folder" : "") << version;
  }
  // Another operation or a broken document.
  CRVDSJTServiceTarget target;
  std::unique_ptr<CRVPropertyMap> map(MakeMap(1, "not a document"));
  CRVSimpleAdjustContext context;
  context.SetFileVersion("2.1.0");
  CRVDeviceTypeDefault defaults;
  // The operation is not set to the upgrade yet, so the broken document is not looked at and the
  // call succeeds.
  EXPECT_EQ(target.AdjustPropertyMap(&defaults, map.get(), &context), NRVResult::kSuccess);
  context.SetOperation(CRVSimpleAdjustContext::kUpgradeStoredData);
  // Same map and same context as before; only the operation has changed, and now the unreadable
  // document makes the call fail.
  EXPECT_EQ(target.AdjustPropertyMap(&defaults, map.get(), &context), NRVResult::kFailed);
  EXPECT_EQ(target.AdjustPropertyMap(nullptr, map.get(), &context), NRVResult::kFailed);
  // A root without a template list cannot be upgraded either.
  std::unique_ptr<CRVPropertyMap> root(new CRVPropertyMapListOrStruct(CRVPropertyMap::Structure, "Root"));
  EXPECT_EQ(target.AdjustPropertyMap(&defaults, root.get(), &context), NRVResult::kFailed);
}

TEST(JTTarget, UpgradeLeavesTheSupportedTypesAlone) {
  CRVDSJTServiceTarget target;
  std::unique_ptr<CRVPropertyMapListOrStruct> map(MakeMap(0));
  CRVPropertyMap* oids = map->find(K::kLimitation)->getPropertyMapListOrStruct()->find(K::kSupportOIDList);
  // The refusal holds for the OID list alone; the limitation node that contains it may be
  // upgraded.
  EXPECT_EQ(target.IsUpgradable(oids), NRVResult::kNotUpgradable);
  EXPECT_EQ(target.IsUpgradable(map->find(K::kLimitation)), NRVResult::kSuccess);
  // The target takes over the tree here, hence release(); the unique_ptr must not free it a second
  // time.
  target.SetPropertyMap(map.release());
  qvstd::CQVString path;
  EXPECT_EQ(target.GetLimitationPath(path), NRVResult::kSuccess);
  EXPECT_STREQ(path.c_str(), "Root/Limitation");
}

// The keys of the shown dialog: Return presses the default OK, or the
// button Tab moved the focus to; Escape cancels.
TEST(JTSaveDialog, ReturnPressesTheDefaultOrFocusedButtonAndEscapeCancels) {
  app();
  JobTemplateAttr attr;
  attr.strName = "Weekly scan";
  // Return on the default button gives mode 2 without a question. One Tab further the save
  // confirmation comes first: Yes ends with mode 1, No leaves the dialog open with mode 0. Two
  // Tabs reach a button that ends with 0.
  const struct {
    int tabs;  // presses of Tab before the key
    int key;
    int confirmation;  // answer of the save confirmation, when asked
    int mode;
    bool ended;
    std::size_t asked;
  } cases[] = {
      {0, Qt::Key_Return, fd::ui::IDYES, 2, true, 0},  {0, Qt::Key_Enter, fd::ui::IDYES, 2, true, 0},
      {1, Qt::Key_Return, fd::ui::IDYES, 1, true, 1},  {1, Qt::Key_Return, fd::ui::IDNO, 0, false, 1},
      {2, Qt::Key_Return, fd::ui::IDYES, 0, true, 0},  {0, Qt::Key_Escape, fd::ui::IDYES, 0, true, 0},
      {1, Qt::Key_Escape, fd::ui::IDYES, 0, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tabs << " tabs, key " << std::hex << c.key);
    // No row expects 9, so a value left unwritten by the dialog shows up as a failure.
    int mode = 9;
    CRVDSJTSaveDlg dialog(nullptr, mode, attr);
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    dialog.activateWindow();
    // Keyboard focus needs an active window; keys sent earlier could miss the button that the row
    // means.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // The answerer must be in place before the key is pressed, because the confirmation would
    // otherwise wait for a user. In rows that ask nothing its answer stays unused.
    fd::ui::BoxAnswerer confirm({c.confirmation});
    // Key returns an empty text when the key was delivered, otherwise the reason, which the
    // assertion then prints.
    for (int i = 0; i < c.tabs; ++i) ASSERT_EQ(fd::test::Key(&dialog, Qt::Key_Tab), "");
    ASSERT_EQ(fd::test::Key(&dialog, c.key), "");
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(dialog.isVisible(), !c.ended);
    EXPECT_EQ(confirm.requests().size(), c.asked);
    // After No the dialog is still open and is hidden here, so that it cannot hold the focus in
    // the next row.
    dialog.hide();
  }
}

TEST(JTSaveDialog, FieldsButtonsAndScreenshot) {
  app();
  // An empty owner has two texts: "Saved to device." while there is no identifier yet, "Not
  // Specified" once there is one.
  const struct {
    const char* identifier;
    const char* owner;
    const char* number_shown;
    const char* owner_shown;
  } cases[] = {
      {"", "", "Assigned by device.", "Saved to device."},
      {"jt7", "", "jt7", "Not Specified"},
      {"jt7", "alice", "jt7", "alice"},
  };
  for (const auto& c : cases) {
    JobTemplateAttr attr;
    attr.strIdentifier = c.identifier;
    attr.strOwner = c.owner;
    attr.strName = "Weekly scan";
    attr.strCreationTime = "2026/12/01 10:00:00";
    attr.strModificationTime = "2026/12/02 11:00:00";
    int mode = 9;
    CRVDSJTSaveDlg dialog(nullptr, mode, attr);
    // The constructor already replaces the 9 by 0, the same value that Escape leaves.
    EXPECT_EQ(mode, 0);
    // The labels are found by object name, which is the control id written in decimal.
    auto text = [&dialog](int id) { return dialog.findChild<QLabel*>(QString::number(id))->text().toStdString(); };
    EXPECT_EQ(text(30309), c.number_shown);
    EXPECT_EQ(text(30307), c.owner_shown);
    EXPECT_EQ(text(30308), "Weekly scan");
    EXPECT_EQ(text(30306), "2026/12/01 10:00:00");
    EXPECT_EQ(text(30311), "2026/12/02 11:00:00");
  }

  JobTemplateAttr attr;
  attr.strName = "Weekly scan";
  // The same three outcomes by mouse: "1053" gives mode 2, "4" asks and gives 1 or stays open with
  // 0, "1054" gives 0.
  const struct {
    const char* button;
    int confirmation;  // answer of the save confirmation
    int mode;
    bool ended;
  } buttons[] = {
      {"1053", fd::ui::IDYES, 2, true},
      {"1054", fd::ui::IDYES, 0, true},
      {"4", fd::ui::IDNO, 0, false},
      {"4", fd::ui::IDYES, 1, true},
  };
  for (const auto& b : buttons) {
    int mode = 9;
    CRVDSJTSaveDlg dialog(nullptr, mode, attr);
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    fd::ui::BoxAnswerer confirm({b.confirmation});
    dialog.findChild<QAbstractButton*>(b.button)->click();
    EXPECT_EQ(mode, b.mode) << b.button;
    EXPECT_EQ(dialog.isVisible(), !b.ended) << b.button;
    // Only the row answered with No leaves the dialog on the screen after the click, so the
    // captions and the picture are taken there.
    if (std::string(b.button) == "4" && !b.ended) {
      EXPECT_EQ(fd::test::CutCaptions(&dialog), std::vector<std::string>{}) << "save dialog";
      const QImage shot = dialog.grab().toImage();
      EXPECT_GT(shot.width(), 200);
      shot.save(QString::fromStdString(std::string(FD_TEST_BINARY_DIR) + "/rvuijobtpl_save_dialog_unit.png"));
    }
    dialog.hide();
  }
}
