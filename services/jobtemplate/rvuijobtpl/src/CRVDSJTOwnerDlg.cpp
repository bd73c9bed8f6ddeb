/*
 * Lets the user choose one owner, a user ID or a mailbox number, for the selected job-template
 * entries or for a whole list. The decisions are made in m_logic: OnInitDialog feeds it the
 * entries' values and the device's limits, the handlers pass user actions to it, and Apply copies
 * its state into the widgets. While code fills the widgets, m_applying is set so that the
 * resulting events are not taken for user input. OK and Save to Device both go through
 * ValidateAndTake first; OK only reports the choice, while Save to Device also sets the owner on
 * the target.
 */
#include "CRVDSJTOwnerDlg.h"

#include "JTDialogSeam.h"
#include "rvuijobtpl/CRVDSJTService.h"
#include "rvuijobtpl/CRVDSJTServiceTarget.h"
#include "rvuijobtpl/JTServiceCommon.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVCommonUtility.h>
#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommonui/CRVCommonDialog.h>

#include <fd/resource.h>

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <mutex>
#include <string>

using qvstd::CQVString;
using rvuijobtpl::LoadText;
using rvuijobtpl::OwnerDialogLogic;
namespace K = NRVJobTemplateKey;

CQVString JTMailboxOwnerType() {
  // The function module checks mailbox owners against its own text; taking
  // it from the module's resources keeps the two equal.
  static std::once_flag once;
  static CQVString text;
  // The module is loaded a single time, even with several threads calling; later calls return the
  // stored text.
  std::call_once(once, [] {
    // The address of this function tells the loader which module to look beside, so the lookup
    // does not depend on the current directory.
    fd::resource::Handle module = fd::resource::load_beside(reinterpret_cast<const void*>(&JTMailboxOwnerType),
                                                            "rvfnrsjobtpl");
    std::string value;
    if (module && fd::resource::load_string(module, 1, value)) text = value.c_str();
    if (module) fd::resource::free(module);
    // Covers a module that cannot be loaded as well as a missing or empty string 1, so there is a
    // text from this module's own resources to fall back on.
    if (text.empty()) text = LoadText(20375);
  });
  return text;
}

namespace {

// Both directions use UTF-8, so a text taken from an entry, shown and read back stays the same.
QString Q(const CQVString& text) { return QString::fromUtf8(text.c_str()); }
CQVString S(const QString& text) { return text.toUtf8().constData(); }

// A null node, or one that is neither list nor struct, gives an empty string, so a missing owner
// looks like an empty one to the logic.
CQVString StringChild(CRVPropertyMap* node, const char* name) {
  CQVString value;
  if (auto* container = node ? node->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::getValueString(container->find(name), value);
  return value;
}

// Works like StringChild, with 0 for a value that cannot be reached.
std::uint32_t UnsignedChild(CRVPropertyMap* node, const char* name) {
  std::uint32_t value = 0;
  if (auto* container = node ? node->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::getValueNumberUnsigned(container->find(name), value);
  return value;
}

// The string values of the children of the list NAME below NODE; HAS_CHILDREN
// tells whether the list has any child at all.
std::vector<CQVString> StringList(CRVPropertyMap* node, const char* name, bool& has_children) {
  std::vector<CQVString> out;
  has_children = false;
  auto* container = node ? node->getPropertyMapListOrStruct() : nullptr;
  CRVPropertyMap* list = container ? container->find(name) : nullptr;
  auto* items = list ? list->getPropertyMapListOrStruct() : nullptr;
  if (!items) return out;
  // Counts the children before their values are read, so the flag can be true while OUT is shorter
  // or empty: two children of which one is no string give true and one value.
  has_children = items->count() > 0;
  for (unsigned i = 0; i < items->count(); ++i) {
    CQVString value;
    if (CRVPropertyMapService::getValueString((*items)[i], value)) out.push_back(value);
  }
  return out;
}

// TEXT with its first two "%d" replaced by A and B; nothing else is read as
// a format.
CQVString InsertNumbers(const CQVString& text, std::uint32_t a, std::uint32_t b) {
  // The search starts from the beginning each time, which works because inserted digits never
  // contain "%d". "%d to %d" with 1 and 200 becomes "1 to %d" and then "1 to 200". With a single
  // "%d" only A is used, and a text without any comes back unchanged.
  std::string s = text.c_str();
  for (std::uint32_t n : {a, b}) {
    const std::size_t at = s.find("%d");
    if (at == std::string::npos) break;
    s.replace(at, 2, std::to_string(n));
  }
  return s.c_str();
}

}  // namespace

CRVDSJTOwnerDlg::CRVDSJTOwnerDlg(CRVQVStringList* paths, CRVPropertyMap* list, CRVDSJTServiceTarget* target,
                                 int mode, CRVPropertyMap* limitation, int* result, QWidget* parent)
    : QDialog(parent),
      m_paths(paths),
      m_list(list),
      m_target(target),
      m_mode(mode),
      m_limitation(limitation),
      m_result(result),
      m_logic(JTMailboxOwnerType(), LoadText(20382)) {
  // The widgets must exist before OnInitDialog, because it ends in Apply, which writes to them.
  Build();
  OnInitDialog();
}

void CRVDSJTOwnerDlg::Build() {
  setObjectName(QString::number(IDD));
  setWindowTitle(QStringLiteral("Change Task Line Sheet Settings"));
  setFixedSize(420, 250);
  auto place = [](QWidget* w, int id, int x, int y, int width, int height) {
    w->setObjectName(QString::number(id));
    w->setGeometry(x, y, width, height);
  };
  auto* number_label = new QLabel(QStringLiteral("Task Line Sheet No.:"), this);
  place(number_label, kNumberLabel, 16, 14, 150, 20);
  m_numberValue = new QLabel(this);
  place(m_numberValue, kNumberValue, 170, 14, 230, 20);
  auto* name_label = new QLabel(QStringLiteral("Task Line Sheet Name:"), this);
  place(name_label, kNameLabel, 16, 38, 150, 20);
  m_nameValue = new QLabel(this);
  place(m_nameValue, kNameValue, 170, 38, 230, 20);
  auto* group = new QGroupBox(QStringLiteral("Owner"), this);
  place(group, kOwnerGroup, 12, 66, 396, 110);
  m_userRadio = new QRadioButton(QStringLiteral("&User ID:"), this);
  place(m_userRadio, kUserRadio, 28, 94, 130, 24);
  m_userCombo = new QComboBox(this);
  m_userCombo->setEditable(true);
  // Typed text is not added to the list, so an index in the box stays an index into the items that
  // m_logic holds. The mailbox box below needs the same.
  m_userCombo->setInsertPolicy(QComboBox::NoInsert);
  place(m_userCombo, kUserCombo, 170, 94, 220, 26);
  m_mailboxRadio = new QRadioButton(QStringLiteral("Mail&box No.:"), this);
  place(m_mailboxRadio, kMailboxRadio, 28, 134, 130, 24);
  m_mailboxCombo = new QComboBox(this);
  m_mailboxCombo->setEditable(true);
  m_mailboxCombo->setInsertPolicy(QComboBox::NoInsert);
  place(m_mailboxCombo, kMailboxCombo, 170, 134, 220, 26);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  place(m_ok, kOK, 12, 200, 90, 30);
  m_save = new QPushButton(QStringLiteral("Save to Device"), this);
  place(m_save, kSaveToDevice, 110, 200, 110, 30);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  place(cancel, kCancel, 228, 200, 86, 30);
  auto* help = new QPushButton(QStringLiteral("&Help"), this);
  place(help, kHelp, 322, 200, 86, 30);
  for (QPushButton* b : {m_ok, m_save, cancel, help}) b->setAutoDefault(false);
  // The two radio buttons are handled by hand (the Mailbox No. button can
  // refuse), so they are not exclusive by themselves.
  m_userRadio->setAutoExclusive(false);
  m_mailboxRadio->setAutoExclusive(false);

  connect(m_userRadio, &QRadioButton::clicked, this, [this] { OnUserIDChosen(); });
  connect(m_mailboxRadio, &QRadioButton::clicked, this, [this] { OnMailboxChosen(true); });
  connect(m_userCombo, &QComboBox::activated, this, [this](int index) { OnUserIDListChange(index); });
  connect(m_mailboxCombo, &QComboBox::activated, this, [this](int index) { OnMailboxListChange(index); });
  // textEdited fires for typing only, not for text set by code. The text goes straight to the
  // logic without Apply, since setting the text again would move the cursor while the user types.
  connect(m_userCombo->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
    if (!m_applying) m_logic.user.text = S(text);
  });
  connect(m_mailboxCombo->lineEdit(), &QLineEdit::textEdited, this,
          [this](const QString& text) { OnMailboxEdit(text); });
  // Focus can arrive at the box or at the line edit inside it, so both are watched; eventFilter
  // treats the two alike.
  m_userCombo->installEventFilter(this);
  m_userCombo->lineEdit()->installEventFilter(this);
  m_mailboxCombo->installEventFilter(this);
  m_mailboxCombo->lineEdit()->installEventFilter(this);
  connect(m_ok, &QPushButton::clicked, this, [this] { OnOK(); });
  connect(m_save, &QPushButton::clicked, this, [this] { OnSaveToDevice(); });
  connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
}

// In kAllEntries mode these are the direct children of m_list. Otherwise each selected path is
// looked up in the target's current map, and a path that finds no node is left out, so the result
// can be shorter than the selection or empty.
std::vector<CRVPropertyMap*> CRVDSJTOwnerDlg::Entries() const {
  std::vector<CRVPropertyMap*> entries;
  if (m_mode == OwnerDialogLogic::kAllEntries) {
    auto* list = m_list ? m_list->getPropertyMapListOrStruct() : nullptr;
    for (unsigned i = 0; list && i < list->count(); ++i) entries.push_back((*list)[i]);
  } else if (m_paths && m_target) {
    for (unsigned i = 0; i < m_paths->GetItemCount(); ++i) {
      CQVString path;
      m_paths->GetItem(i, path);
      if (CRVPropertyMap* entry = CRVPropertyMapService::getNodeByPath(m_target->GetPropertyMap(), path))
        entries.push_back(entry);
    }
  }
  return entries;
}

void CRVDSJTOwnerDlg::OnInitDialog() {
  std::vector<rvuijobtpl::OwnerEntryInfo> infos;
  for (CRVPropertyMap* entry : Entries()) {
    rvuijobtpl::OwnerEntryInfo info;
    info.ownerType = StringChild(entry, K::kOwnerType);
    info.owner = StringChild(entry, K::kOwner);
    // An entry without a container keeps the default mailboxIn of OwnerEntryInfo.
    if (auto* container = entry->getPropertyMapListOrStruct())
      CRVPropertyMapService::getValueBool(container->find(K::kMailboxIn), info.mailboxIn);
    info.identifier = StringChild(entry, K::kIdentifier);
    info.name = StringChild(entry, K::kName);
    infos.push_back(info);
  }
  rvuijobtpl::OwnerLimits limits;
  // Without a limitation the limits keep their defaults, and present is not set, so the logic can
  // tell "no limits known" from limits of 0.
  if (m_limitation) {
    limits.present = true;
    // StringList needs a place for this flag, but only the mailbox list's flag is passed on to the
    // logic.
    bool has_users = false;
    limits.userIds = StringList(m_limitation, K::kUserIDList, has_users);
    limits.mailboxIds = StringList(m_limitation, K::kMailBoxIDList, limits.mailboxListHasChildren);
    limits.mailboxMin = UnsignedChild(m_limitation, K::kMailBoxIDMin);
    limits.mailboxMax = UnsignedChild(m_limitation, K::kMailBoxIDMax);
    limits.tallyonMode = UnsignedChild(m_limitation, K::kTallyonMode);
  }
  // Init has to come before Apply, which shows the state that Init works out.
  m_logic.Init(infos, m_mode, limits);
  Apply();
}

void CRVDSJTOwnerDlg::Apply() {
  // Changing, disabling or refilling widgets can cause focus changes; eventFilter and the edit
  // handlers ignore events while this is set.
  m_applying = true;
  auto fill = [](QComboBox* box, const rvuijobtpl::OwnerCombo& combo) {
    // The list is refilled only when the number of items differs, so an ordinary redraw after a
    // click leaves it alone.
    if (box->count() != static_cast<int>(combo.items.size())) {
      box->clear();
      for (const CQVString& item : combo.items) box->addItem(Q(item));
    }
    // The order matters: selecting an index also puts that item's text into the edit field, so the
    // logic's own text is set afterwards. A typed value that is in no item is kept this way.
    box->setCurrentIndex(combo.selected);
    box->setEditText(Q(combo.text));
    box->setEnabled(combo.enabled);
  };
  fill(m_userCombo, m_logic.user);
  fill(m_mailboxCombo, m_logic.mailbox);
  m_userRadio->setChecked(m_logic.userChecked);
  m_mailboxRadio->setChecked(m_logic.mailboxChecked);
  m_mailboxRadio->setEnabled(m_logic.mailboxRadioEnabled);
  m_ok->setEnabled(m_logic.actionsEnabled);
  m_save->setEnabled(m_logic.actionsEnabled);
  m_numberValue->setText(Q(m_logic.shownIdentifier));
  m_nameValue->setText(Q(m_logic.shownName));
  m_applying = false;
}

bool CRVDSJTOwnerDlg::eventFilter(QObject* watched, QEvent* event) {
  // Moving the focus into a field chooses the option that belongs to it. The event is only
  // observed and still goes on to QDialog, so normal focus handling is kept.
  if (event->type() == QEvent::FocusIn && !m_applying) {
    if (watched == m_userCombo || watched == m_userCombo->lineEdit()) {
      OnUserIDChosen();
    } else if (watched == m_mailboxCombo || watched == m_mailboxCombo->lineEdit()) {
      // False tells the logic that the focus, and not a click on the radio button, led here.
      OnMailboxChosen(false);
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CRVDSJTOwnerDlg::OnUserIDChosen() {
  m_logic.OnUserIDChosen();
  Apply();
}

// TOUCH_RADIOS is true for a click on the radio button and false for focus in the field. Apply
// follows in both cases, so a choice the logic refuses is also undone on screen, where the click
// has already changed the button.
void CRVDSJTOwnerDlg::OnMailboxChosen(bool touch_radios) {
  m_logic.OnMailboxChosen(touch_radios);
  Apply();
}

void CRVDSJTOwnerDlg::OnUserIDListChange(int selection) {
  m_logic.OnUserIDListChange(selection);
  Apply();
}

void CRVDSJTOwnerDlg::OnMailboxListChange(int selection) {
  m_logic.OnMailboxListChange(selection);
  Apply();
}

// The logic decides which text may stay. The field is rewritten only if that differs from what was
// typed, so accepted typing keeps its cursor position, and m_applying guards the rewrite.
void CRVDSJTOwnerDlg::OnMailboxEdit(const QString& text) {
  if (m_applying) return;
  m_logic.mailbox.text = S(text);
  const CQVString kept = m_logic.OnMailboxEdit(S(text));
  if (Q(kept) != text) {
    m_applying = true;
    m_mailboxCombo->setEditText(Q(kept));
    m_applying = false;
  }
}

// Checks the choice for the button that was pressed, with SAVE telling the two apart. Message 0
// means valid; otherwise the message is shown, m_logic's owner stays unchanged, and false keeps
// the dialog open.
bool CRVDSJTOwnerDlg::ValidateAndTake(bool save) {
  const rvuijobtpl::OwnerValidation v = m_logic.Validate(save);
  if (v.message != 0) {
    CQVString text = LoadText(v.message);
    // Only this message has places for the two range limits; other texts are shown as they were
    // loaded.
    if (v.message == 20398) text = InsertNumbers(text, v.low, v.high);
    CRVCommonDialog(CRVDSJTService::kServiceName, "")
        .ShowMsg(text, CRVCommonDialog::kIconInformation, CRVCommonDialog::kButtonsOK,
                 CRVCommonDialog::kDefaultButton1, LoadText(20353));
    return false;
  }
  m_logic.ownerType = v.ownerType;
  m_logic.owner = v.owner;
  return true;
}

void CRVDSJTOwnerDlg::OnOK() {
  if (!ValidateAndTake(false)) return;
  if (m_result) *m_result = kResultApplicationOnly;
  QDialog::done(kResultApplicationOnly);
}

// The choice is validated before the confirmation appears, so the user is not asked to confirm an
// owner that would be refused. A failed check or a declined confirmation leaves the dialog open
// and the target untouched.
void CRVDSJTOwnerDlg::OnSaveToDevice() {
  if (!ValidateAndTake(true)) return;
  if (!CRVCommonDialog(CRVDSJTService::kServiceName, "")
           .Confirmation4Set(m_target, "", false, LoadText(20332), CRVCommonDialog::kSetConfirmNormal))
    return;
  if (m_target) {
    // Uses the same split by mode as Entries(), so the owner is set on the list or selection whose
    // values the dialog showed. The calls run while the dialog is still open, and the cell below
    // records the button chosen, not the outcome of these calls.
    if (m_mode == OwnerDialogLogic::kAllEntries)
      m_target->SetOwnerOfAll(m_list, m_logic.ownerType, m_logic.owner);
    else if (m_paths)
      m_target->SetOwnerOfSelection(*m_paths, m_logic.ownerType, m_logic.owner);
  }
  if (m_result) *m_result = kResultSaveToDevice;
  QDialog::done(kResultSaveToDevice);
}

// After a declined confirmation m_logic can already hold the new owner, so the result cell, and
// not the stored owner, decides whether the choice counts.
void CRVDSJTOwnerDlg::OnCancel() {
  if (m_result) *m_result = kResultCancelled;
  QDialog::done(QDialog::Rejected);
}

void CRVDSJTOwnerDlg::OnHelp() { CRVCommonUtility::ShowContextHelp("jobserve.chm", 0x50001, "NoNavi", 1, 1); }

int CRVDSJTOwnerDlg::DoModal() {
  // Written before the dialog is shown, so an ending that sets no other result reads as cancelled.
  if (m_result) *m_result = kResultCancelled;
  return rvuijobtpl::RunModal(IDD, *this);
}
