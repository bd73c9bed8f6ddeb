// The new-document wizard with real widgets (offscreen): its pages with and
// without a model list, the common-device entry, the offered templates, the
// checks of Finish, Cancel's question, and a screenshot of each page.
#include "TLESetupWizard.h"

#include "TLESession.h"
#include "dialogs/TLEDialogSupport.h"
#include "flow_fixture.h"

#include <fd/ui.h>
#include <fd/ui_test_seam.h>
#include <fd/testsupport/caption_check.h>
#include <fd/testsupport/user_input.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <memory>

namespace {

// A frame whose flags the test sets and whose model choice can fail.
class WizardFrame : public flowtest::RecordingFrame {
 public:
  // The call is recorded before the answer is given, so a refused choice leaves its "apply" in
  // calls as well.
  bool ApplyModelChoice() override {
    calls.push_back("apply");
    return apply;
  }
  // A null sysoid is recorded like an empty one: both give "services " with nothing after the
  // blank, so a test that expects this text can't tell them apart.
  void LoadSupportedServices(const char* sysoid) override {
    calls.push_back(std::string("services ") + (sysoid ? sysoid : ""));
  }
  // Read at each ApplyModelChoice call, so a test may change it while a wizard is open, as long as
  // it does so before the click on Next.
  bool apply = true;
};

// The wizard gets the addresses of frame_ and flags_, not copies. As members of the fixture they
// outlive the wizard, which is a local of the test body.
class Wizard : public ::testing::Test {
 protected:
  // Both flags are on by default. A test that wants other services must change flags_ before it
  // calls Make.
  void SetUp() override {
    ASSERT_TRUE(TLELoadResourceLibrary());
    flags_.scan = 1;
    flags_.boxRetrieval = 1;
  }
  // Null CHOICES gives a wizard without a device page. A list that is passed must outlive the
  // wizard, so the tests declare it first. The wizard is shown and not executed: control comes
  // back at once and the test drives the pages itself, reading result() afterwards.
  std::unique_ptr<TLESetupWizard> Make(TLEModelChoiceList* choices) {
    auto wizard = std::make_unique<TLESetupWizard>("New", nullptr, &frame_, &flags_, choices);
    wizard->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(wizard.get()));
    return wizard;
  }
  static QAbstractButton* Button(TLESetupWizard& w, QWizard::WizardButton b) { return w.button(b); }
  // Click answers an empty string when it succeeded and otherwise the text of what prevented it. A
  // failed ASSERT leaves only this helper; the calling test runs on.
  static void Next(TLESetupWizard& w) { ASSERT_EQ(fd::test::Click(w.button(QWizard::NextButton)), ""); }
  // Captions are checked before the picture is taken, so a cut text fails the test under the
  // screenshot's name without anyone looking at the image.
  static void Shot(QWidget* widget, const char* name) {
    EXPECT_EQ(fd::test::CutCaptions(widget), std::vector<std::string>{}) << name;
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(QString(FD_TEST_BINARY_DIR) + "/" + name));
  }
  // The kinds come in row order, so a comparison with the result checks the order of the starters
  // as well as their selection.
  static std::vector<int> Kinds(TLESetupWizard& w) {
    std::vector<int> kinds;
    QListWidget* list = w.ChoicePage()->List();
    for (int i = 0; i < list->count(); ++i) kinds.push_back(list->item(i)->data(Qt::UserRole).toInt());
    return kinds;
  }
  // TEXT typed into EDIT in place of what it held, as the user types it.
  static void Enter(QLineEdit* edit, const QString& text) {
    // The click gives the focus, Ctrl+A and Delete empty the edit, then the text is typed. The
    // last comparison matters for overlong texts: if the edit dropped characters, the checks of
    // Finish would be tested with a shorter text than the case names.
    ASSERT_EQ(fd::test::Click(edit), "");
    ASSERT_EQ(fd::test::Key(edit, Qt::Key_A, Qt::ControlModifier), "");
    ASSERT_EQ(fd::test::Key(edit, Qt::Key_Delete), "");
    ASSERT_EQ(fd::test::Type(edit, text), "");
    ASSERT_EQ(edit->text(), text);
  }
  // The starter of KIND clicked on the starter page.
  static void Choose(TLESetupWizard& w, int kind) {
    // If no row has KIND, nothing is clicked and nothing fails here; the caller notices it by a
    // Next that stays disabled.
    QListWidget* list = w.ChoicePage()->List();
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->data(Qt::UserRole).toInt() == kind) {
        ASSERT_EQ(fd::test::ClickRow(list, list->model()->index(i, 0)), "");
      }
  }

  WizardFrame frame_;
  TLEServiceFlags flags_;
};

TEST_F(Wizard, ModelsThenTemplateThenNameAlongTheMainPath) {
  TLEModelChoiceList choices(2);
  choices[0].seriesName = "A Series";
  choices[0].modelIndex = 0;
  choices[1].seriesName = "B Series";
  choices[1].modelIndex = 1;
  auto wizard = Make(&choices);
  TLEDeviceChoice* device = wizard->DevicePage();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(wizard->currentPage(), device);
  EXPECT_FALSE(device->CommonRadio()->isEnabled());
  EXPECT_TRUE(device->ListRadio()->isChecked());
  EXPECT_FALSE(Button(*wizard, QWizard::NextButton)->isEnabled());  // nothing checked
  // Row 1 is "B Series". Its tick alone must enable Next, which was disabled a line earlier.
  ASSERT_EQ(fd::test::ClickCheck(device->List(), device->List()->model()->index(1, 0)), "");
  EXPECT_TRUE(Button(*wizard, QWizard::NextButton)->isEnabled());
  Shot(wizard.get(), "tlui_wizard_models.png");
  Next(*wizard);
  // The ticks arrive in the caller's own list through the pointer given to Make, and they are
  // there once Next has been clicked.
  EXPECT_FALSE(choices[0].selected);
  EXPECT_TRUE(choices[1].selected);
  // The order counts: the model choice is applied first, then the services are loaded.
  EXPECT_EQ(frame_.calls, (std::vector<std::string>{"apply", "services "}));

  EXPECT_EQ(wizard->currentPage(), wizard->ChoicePage());
  EXPECT_EQ(Kinds(*wizard), (std::vector<int>{1, 3, 4, 5}));
  EXPECT_FALSE(Button(*wizard, QWizard::NextButton)->isEnabled());
  EXPECT_TRUE(Button(*wizard, QWizard::BackButton)->isVisible());
  Choose(*wizard, 3);
  // The description is a common first line, string 2151, followed by the starter's own string.
  // That second string is also the name proposed on the next page.
  EXPECT_EQ(wizard->ChoicePage()->Description()->toPlainText().toStdString(),
            TLELoadString(2151) + "\n" + TLELoadString(2157));
  Shot(wizard.get(), "tlui_wizard_templates.png");
  Next(*wizard);

  EXPECT_EQ(wizard->currentPage(), wizard->InfoPage());
  EXPECT_EQ(wizard->InfoPage()->Name()->text().toStdString(), TLELoadString(2157));
  Enter(wizard->InfoPage()->Name(), "Weekly");
  Enter(wizard->InfoPage()->Comment(), "To the office");
  Shot(wizard.get(), "tlui_wizard_name.png");
  ASSERT_EQ(fd::test::Click(wizard->button(QWizard::FinishButton)), "");
  EXPECT_EQ(wizard->result(), QDialog::Accepted);
  EXPECT_EQ(wizard->m_nTemplateKind, 3);
  EXPECT_EQ(wizard->m_strName, "Weekly");
  EXPECT_EQ(wizard->m_strComment, "To the office");
}

TEST_F(Wizard, WithoutModelsItStartsOnTheTemplatesAndOffersTheBoxAloneWithoutScanning) {
  // boxRetrieval keeps the 1 from SetUp, which is why kind 5 remains while 1, 3 and 4 disappear.
  flags_.scan = -1;
  auto wizard = Make(nullptr);
  EXPECT_EQ(wizard->DevicePage(), nullptr);
  EXPECT_EQ(wizard->currentPage(), wizard->ChoicePage());
  EXPECT_FALSE(Button(*wizard, QWizard::BackButton)->isVisible());
  EXPECT_EQ(Kinds(*wizard), std::vector<int>{5});
}

TEST_F(Wizard, TheCommonDeviceEntryAlone) {
  TLEModelChoiceList choices(1);
  choices[0].seriesName = "First";
  // The only model is a first-generation one, so the list has nothing to offer and the common
  // entry is preselected. Next is therefore enabled without a click, the reverse of the test with
  // two series.
  choices[0].firstGeneration = true;
  auto wizard = Make(&choices);
  TLEDeviceChoice* device = wizard->DevicePage();
  EXPECT_TRUE(device->CommonRadio()->isChecked());
  EXPECT_FALSE(device->ListRadio()->isEnabled());
  EXPECT_TRUE(device->CommonBox()->isEnabled());
  EXPECT_FALSE(device->List()->isEnabled());
  EXPECT_TRUE(Button(*wizard, QWizard::NextButton)->isEnabled());
  Next(*wizard);
  EXPECT_TRUE(choices[0].selected);

  // A model choice the adapter refuses ends the wizard as cancelled.
  TLEModelChoiceList again(1);
  again[0].firstGeneration = true;
  frame_.apply = false;
  auto failing = Make(&again);
  // Installed to count message boxes: the refusal must close the wizard without one.
  fd::ui::BoxAnswerer boxes;
  Next(*failing);
  EXPECT_EQ(failing->result(), QDialog::Rejected);
  EXPECT_FALSE(failing->isVisible());
  EXPECT_TRUE(boxes.requests().empty());
}

// Each starter shows its name under a picture of its own; a click on the
// name chooses it.
TEST_F(Wizard, EachStarterShowsItsNameUnderAPictureOfItsOwn) {
  auto wizard = Make(nullptr);
  QListWidget* list = wizard->ChoicePage()->List();
  int count = 0;
  const TLEStarterTemplate* starters = TLEStarterTemplates(&count);
  ASSERT_EQ(list->count(), count);
  QApplication::processEvents();
  // Taken once, before the loop clicks anything, so the selection it moves can't change the pixels
  // counted below.
  const QImage painted = list->viewport()->grab().toImage();
  std::vector<QImage> pictures;
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(starters[i].file);
    QListWidgetItem* item = list->item(i);
    ASSERT_EQ(item->data(Qt::UserRole).toInt(), starters[i].kind);
    EXPECT_EQ(item->text().toStdString(), TLELoadString(starters[i].description));
    // Its own picture: no other starter's, nor a single service's.
    const QImage picture = item->icon().pixmap(48, 48).toImage();
    // Compared with the pictures of the rows before it; over the whole loop that covers each pair
    // once.
    for (const QImage& other : pictures) EXPECT_NE(picture, other);
    pictures.push_back(picture);
    for (unsigned service = 4005; service <= 4011; ++service)
      EXPECT_NE(picture, QIcon(TLELoadPixmap(service)).pixmap(48, 48).toImage()) << service;
    // The name is drawn whole below the picture, inside the item's cell.
    const QRect cell = list->visualItemRect(item);
    const int picture_height = list->iconSize().height();
    // What is left of the cell under the icon: with a cell 100 high at top 10 and an icon 48 high,
    // the label starts at 58 and is 52 high.
    const QRect label(cell.left(), cell.top() + picture_height, cell.width(),
                      cell.height() - picture_height);
    const QFontMetrics metrics(list->font());
    EXPECT_GE(label.height(), metrics.height()) << "no room for the name";
    // The failure is already recorded; the ink count and the click would say nothing about a label
    // without room.
    if (label.height() < metrics.height()) continue;
    int ink = 0;
    // QRect's bottom() and right() are the last row and column inside it, hence <=. The contains()
    // test keeps pixel() within the image when a cell reaches beyond the viewport.
    for (int y = label.top(); y <= label.bottom(); ++y)
      for (int x = label.left(); x <= label.right(); ++x)
        if (painted.rect().contains(x, y) && qGray(painted.pixel(x, y)) < 128) ++ink;
    EXPECT_GT(ink, 0) << "no name drawn below the picture";
    // The text wraps at the cell's width, so it comes out wider only if a single word doesn't fit.
    EXPECT_GE(cell.width(), metrics.boundingRect(cell, Qt::TextWordWrap | Qt::AlignHCenter,
                                                 item->text()).width());
    // The user clicks the name; the starter is chosen.
    ASSERT_EQ(fd::test::Click(list->viewport(), {label.center()}), "");
    EXPECT_EQ(list->currentItem(), item);
    EXPECT_EQ(wizard->ChoicePage()->Description()->toPlainText().toStdString(),
              TLELoadString(2151) + "\n" + TLELoadString(starters[i].description));
  }
  Shot(wizard.get(), "tlui_wizard_starters.png");
}

TEST_F(Wizard, FinishChecksNameAndComment) {
  auto wizard = Make(nullptr);
  Choose(*wizard, 4);
  Next(*wizard);
  // The cases sit on both sides of each limit: names of 32 and 33 characters, comments of 256 and
  // 257. An empty name has a message of its own. The overlong comment goes with a valid name, so
  // that only the comment can be refused.
  const struct {
    std::string name, comment;
    const char* message;
  } cases[] = {
      {"", "", "Enter a name."},
      {std::string(33, 'n'), "", "Enter between 1 and 32 characters."},
      {"Name", std::string(257, 'c'), "Enter between 0 and 256 characters."},
      {std::string(32, 'n'), std::string(256, 'c'), nullptr},
  };
  // All cases use one wizard, so the accepted one must stay last: it closes the window. Each turn
  // has a new BoxAnswerer, whose requests start at none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.size());
    fd::ui::BoxAnswerer boxes;
    Enter(wizard->InfoPage()->Name(), QString::fromStdString(c.name));
    Enter(wizard->InfoPage()->Comment(), QString::fromStdString(c.comment));
    ASSERT_EQ(fd::test::Click(wizard->button(QWizard::FinishButton)), "");
    if (c.message) {
      ASSERT_EQ(boxes.requests().size(), 1u);
      EXPECT_EQ(boxes.requests()[0].text, c.message);
      EXPECT_TRUE(wizard->isVisible());
    } else {
      EXPECT_TRUE(boxes.requests().empty());
      EXPECT_EQ(wizard->result(), QDialog::Accepted);
      EXPECT_EQ(wizard->m_strComment.size(), 256u);
    }
  }
}

TEST_F(Wizard, BackKeepsAnEditedNameAndReplacesTheDefault) {
  auto wizard = Make(nullptr);
  Choose(*wizard, 1);
  Next(*wizard);
  EXPECT_EQ(wizard->InfoPage()->Name()->text().toStdString(), TLELoadString(2155));
  ASSERT_EQ(fd::test::Click(wizard->button(QWizard::BackButton)), "");
  Choose(*wizard, 5);
  Next(*wizard);
  // The name was left untouched, so the new starter's default replaces the one of kind 1. Once
  // "Mine" is typed, a further change of starter must leave it alone.
  EXPECT_EQ(wizard->InfoPage()->Name()->text().toStdString(), TLELoadString(2154));
  Enter(wizard->InfoPage()->Name(), "Mine");
  ASSERT_EQ(fd::test::Click(wizard->button(QWizard::BackButton)), "");
  Choose(*wizard, 4);
  Next(*wizard);
  EXPECT_EQ(wizard->InfoPage()->Name()->text(), "Mine");
}

TEST_F(Wizard, CancelAsksOnEveryPage) {
  TLEModelChoiceList choices(1);
  choices[0].seriesName = "A";
  // A model selected beforehand lets Next leave the first page without a tick.
  choices[0].selected = true;
  auto wizard = Make(&choices);
  // The turns are the device, template and name pages. Answering No must keep the wizard usable,
  // since the same turn then goes on to the next page; the last one has no Next.
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    fd::ui::BoxAnswerer boxes({fd::ui::IDNO});
    ASSERT_EQ(fd::test::Click(wizard->button(QWizard::CancelButton)), "");
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, TLELoadString(1001));
    EXPECT_TRUE(wizard->isVisible());
    if (page == 1) Choose(*wizard, 1);
    if (page < 2) Next(*wizard);
  }
  // The answerers of the loop are gone by now; this one says Yes, and only then does Cancel close
  // the wizard.
  fd::ui::BoxAnswerer boxes({fd::ui::IDYES});
  ASSERT_EQ(fd::test::Click(wizard->button(QWizard::CancelButton)), "");
  EXPECT_FALSE(wizard->isVisible());
  EXPECT_EQ(wizard->result(), QDialog::Rejected);
}

}  // namespace
