/*
 * Provides the three dialogs of the device search: search condition, search method and search
 * result. The condition travels through the registry: the condition dialog only edits a copy, and
 * its caller saves it and hands it to the engine. The result dialog searches on a worker thread,
 * which reports back by a posted message; event() handles it on the dialog's own thread and fills
 * the list. While the worker runs, the controls that touch the engine are disabled, and closing
 * waits for its report. OK in the result dialog passes the checked device to the engine, which
 * adds it.
 */
#include "deviceops/CRVSearchDialogs.h"

#include "deviceops/CRVSearchAddMgr.h"
#include "deviceops/CRVSearchMethodMgr.h"
#include "deviceops/DeviceOpsText.h"

#include <shell/CRVServiceMgr.h>
#include <shell/LogSession.h>

#include <BlLogging.h>
#include <fd/help.h>
#include <fd/ui.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using deviceops::Text;

constexpr const char* kHelpBook = "frame.chm";

QPushButton* Button(QWidget* parent, const char* text, int id) {
  auto* button = new QPushButton(QString::fromUtf8(text), parent);
  button->setObjectName(QString::number(id));
  // Push buttons in a QDialog are auto-default and would take over the Return key when focused.
  // Turning this off leaves Return to the button that is made the default explicitly.
  button->setAutoDefault(false);
  return button;
}

QCheckBox* Check(QWidget* parent, const char* text, int id) {
  auto* box = new QCheckBox(QString::fromUtf8(text), parent);
  box->setObjectName(QString::number(id));
  return box;
}

bool HasMethod(const std::vector<qvstd::CQVString>& methods, const char* name) {
  return std::find(methods.begin(), methods.end(), qvstd::CQVString(name)) != methods.end();
}

}  // namespace

// Tries the topic first and falls back to the book's contents only if the topic has no page. Each
// failed step is logged with the text the caller gives for it.
void OpenFrameHelp(unsigned topic, const char* context_failure, const char* topic_failure) {
  const fd::help::Opened opened = fd::help::open_topic(kHelpBook, topic);
  if (opened == fd::help::Opened::kYes) return;
  BlLogging* log = GetLogSession();
  log->LogWrite(1, "%s", context_failure);
  // A page the system could not open was named to the user already.
  if (opened == fd::help::Opened::kNoPage && fd::help::open_contents(kHelpBook) != fd::help::Opened::kYes)
    log->LogWrite(1, "%s", topic_failure);
}

// ------------------------------------------------------------ condition

qvstd::CQVString CRVSubnetList::Entry(const QString (&fields)[4]) {
  // Gives an empty string unless all four fields hold a number from 0 to 255. The text is built
  // from the parsed numbers, so a field with 007 becomes 7, and the exact comparison in OnAdd
  // finds duplicates written with leading zeros.
  QString text;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    const int value = fields[i].toInt(&ok);
    if (fields[i].isEmpty() || !ok || value < 0 || value > 255) return qvstd::CQVString();
    text += (i ? "." : "") + QString::number(value);
  }
  return text.toStdString().c_str();
}

// Limits the value to 1 to 60, so 0 gives 1 and 75 gives 60. The wide parameter keeps large typed
// numbers from wrapping before they are limited.
int CRVSubnetList::ClampTimeOut(long long seconds) { return static_cast<int>(std::clamp<long long>(seconds, 1, 60)); }

CRVSearchSnmpSetDlg::CRVSearchSnmpSetDlg(QWidget* parent) : QDialog(parent) {
  setObjectName("139");
  setWindowTitle("Search Condition");
  auto* layout = new QVBoxLayout(this);
  auto* add_group = new QGroupBox("Add Subnet", this);
  auto* add_layout = new QGridLayout(add_group);
  auto* address_label = new QLabel("Add a s&ubnet address:", add_group);
  add_layout->addWidget(address_label, 0, 0, 1, 2);
  auto* address = new QWidget(add_group);
  address->setObjectName("1003");
  auto* address_layout = new QHBoxLayout(address);
  address_layout->setContentsMargins(0, 0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    m_fields[i] = new QLineEdit(address);
    m_fields[i]->setMaxLength(3);
    m_fields[i]->setValidator(new QIntValidator(0, 255, m_fields[i]));
    m_fields[i]->setFixedWidth(40);
    if (i) address_layout->addWidget(new QLabel(".", address));
    address_layout->addWidget(m_fields[i]);
    connect(m_fields[i], &QLineEdit::textChanged, this, [this] { OnAddressChanged(); });
  }
  add_layout->addWidget(address, 1, 0);
  address_label->setBuddy(m_fields[0]);
  m_add = Button(add_group, "&Add", 1006);
  m_add->setEnabled(false);
  add_layout->addWidget(m_add, 1, 1);
  auto* list_label = new QLabel("Search the following &subnet addresses:", add_group);
  add_layout->addWidget(list_label, 2, 0, 1, 2);
  m_list = new QListWidget(add_group);
  list_label->setBuddy(m_list);
  m_list->setObjectName("1012");
  add_layout->addWidget(m_list, 3, 0);
  m_delete = Button(add_group, "&Delete", 1005);
  m_delete->setEnabled(false);
  add_layout->addWidget(m_delete, 3, 1, Qt::AlignTop);
  layout->addWidget(add_group);

  auto* time_group = new QGroupBox("Search Time", this);
  auto* time_layout = new QHBoxLayout(time_group);
  auto* timeout_label = new QLabel("Search &timeout:", time_group);
  time_layout->addWidget(timeout_label);
  m_timeout = new QLineEdit(time_group);
  timeout_label->setBuddy(m_timeout);
  m_timeout->setObjectName("1001");
  m_timeout->setAlignment(Qt::AlignRight);
  m_timeout->setFixedWidth(50);
  time_layout->addWidget(m_timeout);
  m_spin = new QSpinBox(time_group);
  m_spin->setObjectName("1000");
  m_spin->setRange(1, 60);
  m_spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
  // The box is only wide enough for its arrows. The number itself is shown and typed in m_timeout,
  // and the two are kept in step by their handlers.
  m_spin->setFixedWidth(20);
  time_layout->addWidget(m_spin);
  time_layout->addWidget(new QLabel("seconds (1-60)", time_group));
  time_layout->addStretch();
  layout->addWidget(time_group);

  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  QPushButton* ok = Button(this, "OK", 1);
  ok->setDefault(true);
  buttons->addWidget(ok);
  QPushButton* cancel = Button(this, "Cancel", 2);
  buttons->addWidget(cancel);
  QPushButton* help = Button(this, "&Help", 1100);
  buttons->addWidget(help);
  layout->addLayout(buttons);

  connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
  connect(m_delete, &QPushButton::clicked, this, [this] { OnDelete(); });
  connect(m_list, &QListWidget::currentRowChanged, this, [this] { m_delete->setEnabled(m_list->count() > 0); });
  // textEdited is emitted for typing only, not for setText, so the handler can correct the text
  // without being called again.
  connect(m_timeout, &QLineEdit::textEdited, this, [this] { OnTimeOutEdited(); });
  connect(m_spin, qOverload<int>(&QSpinBox::valueChanged), this,
          [this](int value) { m_timeout->setText(QString::number(value)); });
  connect(ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(help, &QPushButton::clicked, this, [] {
    OpenFrameHelp(5, "Failed to activate context help for SNMP Set dialog",
                  "Failed to activate topic help: frame.chm for SNMP Set dialog");
  });
}

// Fills the dialog and must be called before it is shown to edit a stored condition. In text order
// a subnet beginning with 100 comes before one beginning with 20.
void CRVSearchSnmpSetDlg::SetCondition(const CRVSearchCondition& condition) {
  m_condition = condition;
  m_list->clear();
  // The stored subnets are shown in text order; added ones go to the end.
  std::vector<qvstd::CQVString> sorted = condition.subnets;
  std::sort(sorted.begin(), sorted.end());
  for (const qvstd::CQVString& subnet : sorted) m_list->addItem(subnet.c_str());
  if (m_list->count() > 0) m_list->setCurrentRow(0);
  m_timeout->setText(QString::number(condition.timeout));
  // The spin box cannot go beyond 60, and its signal would copy the limited value into the text.
  // With a stored timeout of 90 the text therefore keeps 90 while the spin box stands at 60.
  m_spin->blockSignals(true);
  m_spin->setValue(CRVSubnetList::ClampTimeOut(condition.timeout));
  m_spin->blockSignals(false);
  UpdateButtons();
  m_fields[0]->setFocus();
}

void CRVSearchSnmpSetDlg::UpdateButtons() {
  m_delete->setEnabled(m_list->count() > 0);
  const bool full = m_list->count() >= CRVSearchCondition::kMaxSubnets;
  // The four fields share one parent widget, so a full list disables the whole address row, dots
  // included.
  for (QLineEdit* field : m_fields) field->parentWidget()->setEnabled(!full);
  QString fields[4];
  for (int i = 0; i < 4; ++i) fields[i] = m_fields[i]->text();
  const bool complete = !CRVSubnetList::Entry(fields).empty();
  m_add->setEnabled(!full && complete);
  // While the fields hold a complete address, Return adds it instead of pressing OK.
  m_add->setDefault(!full && complete);
}

void CRVSearchSnmpSetDlg::OnAddressChanged() { UpdateButtons(); }

void CRVSearchSnmpSetDlg::OnAdd() {
  QString fields[4];
  for (int i = 0; i < 4; ++i) fields[i] = m_fields[i]->text();
  const qvstd::CQVString entry = CRVSubnetList::Entry(fields);
  // A duplicate, an incomplete address or one beyond the limit is dropped without a message. The
  // fields are cleared in any case.
  if (!entry.empty() && m_list->count() < CRVSearchCondition::kMaxSubnets &&
      m_list->findItems(entry.c_str(), Qt::MatchExactly).isEmpty())
    m_list->addItem(entry.c_str());
  // Each clear() would otherwise emit textChanged and run UpdateButtons on a half-cleared address.
  // One call further down does it for all four.
  for (QLineEdit* field : m_fields) field->blockSignals(true);
  for (QLineEdit* field : m_fields) field->clear();
  for (QLineEdit* field : m_fields) field->blockSignals(false);
  m_list->setCurrentRow(m_list->count() - 1);
  UpdateButtons();
  // With a full list the address fields are disabled and cannot take the focus, so it goes to
  // Delete.
  if (m_list->count() >= CRVSearchCondition::kMaxSubnets)
    m_delete->setFocus();
  else
    m_fields[0]->setFocus();
}

void CRVSearchSnmpSetDlg::OnDelete() {
  const int row = m_list->currentRow();
  if (row < 0) return;
  // takeItem removes the entry from the list but leaves it to the caller to free.
  delete m_list->takeItem(row);
  if (m_list->count() > 0)
    m_list->setCurrentRow(std::max(0, row - 1));
  else
    m_fields[0]->setFocus();
  UpdateButtons();
}

// Runs at every keystroke and corrects the text at once: typing 75 turns into 60, and an emptied
// or unreadable field into 1.
void CRVSearchSnmpSetDlg::OnTimeOutEdited() {
  bool ok = false;
  const long long value = m_timeout->text().toLongLong(&ok);
  const int clamped = CRVSubnetList::ClampTimeOut(ok ? value : 1);
  m_timeout->setText(QString::number(clamped));
  m_spin->blockSignals(true);
  m_spin->setValue(clamped);
  m_spin->blockSignals(false);
}

// The limit here is the 32 bits of the stored field, not 60, so a larger stored timeout that the
// user did not touch is kept. The result is only put into m_condition; saving it is up to the
// caller.
void CRVSearchSnmpSetDlg::accept() {
  bool ok = false;
  const long long value = m_timeout->text().toLongLong(&ok);
  if (!ok || value < 0 || value > 0xFFFFFFFFLL) return;  // not an integer: the dialog stays open
  m_condition.timeout = static_cast<std::uint32_t>(value);
  m_condition.subnets.clear();
  for (int i = 0; i < m_list->count(); ++i) m_condition.subnets.push_back(m_list->item(i)->text().toStdString().c_str());
  QDialog::accept();
}

// ------------------------------------------------------------ method

CRVSearchMethodDlg::CRVSearchMethodDlg(std::vector<qvstd::CQVString>* methods, CRVSearchMethodMgr* engine,
                                       QWidget* parent)
    : QDialog(parent), m_methods(methods), m_engine(engine) {
  setObjectName("138");
  setWindowTitle("Search and Add Device");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Please specify the protocol used for searching.", this));
  auto* row = new QHBoxLayout();
  m_udp = Check(this, "SNM&P (UDP):", 1131);
  row->addWidget(m_udp);
  m_condition = Button(this, "Search &Condition...", 1130);
  row->addWidget(m_condition);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  m_search = Button(this, "&Search", 1);
  m_search->setDefault(true);
  buttons->addWidget(m_search);
  QPushButton* cancel = Button(this, "Cancel", 2);
  buttons->addWidget(cancel);
  QPushButton* help = Button(this, "&Help", 1107);
  buttons->addWidget(help);
  layout->addLayout(buttons);

  // The caller's method list is cut down to what this dialog offers, and the result dialog later
  // searches by that list. Without SNMP over UDP it becomes empty and the box is hidden unchecked,
  // so Search stays disabled.
  if (m_methods && HasMethod(*m_methods, NRVSearchMethodName::kSnmpUdp)) {
    m_methods->assign(1, NRVSearchMethodName::kSnmpUdp);
    m_udp->setChecked(true);
  } else {
    if (m_methods) m_methods->clear();
    m_bUdpChecked = false;
    m_udp->hide();
    m_condition->hide();
  }
  connect(m_udp, &QCheckBox::clicked, this, [this] { OnUdpClicked(); });
  connect(m_condition, &QPushButton::clicked, this, [this] { OnCondition(); });
  connect(m_search, &QPushButton::clicked, this, [this] { accept(); });
  connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(help, &QPushButton::clicked, this, [] {
    OpenFrameHelp(4, "Failed to activate context help for Search Add Method dialog",
                  "Failed to activate topic help: frame.chm for Search Add Method dialog");
  });
  UpdateSearch();
}

void CRVSearchMethodDlg::UpdateSearch() { m_search->setEnabled(m_udp->isChecked()); }

// The member flag leads and the box follows it. Both have to start out equal, or the first click
// would seem to do nothing.
void CRVSearchMethodDlg::OnUdpClicked() {
  m_bUdpChecked = !m_bUdpChecked;
  m_udp->setChecked(m_bUdpChecked);
  m_condition->setEnabled(m_bUdpChecked);
  UpdateSearch();
}

int CRVSearchMethodDlg::RunConditionDialog(CRVSearchSnmpSetDlg& dialog) { return dialog.exec(); }

// The new condition goes only to the registry here. accept() reads it from there, so the engine
// gets it even if this dialog was never opened.
void CRVSearchMethodDlg::OnCondition() {
  CRVSearchSnmpSetDlg dialog(this);
  dialog.SetCondition(CRVSearchCondition::Read());
  if (RunConditionDialog(dialog) == QDialog::Accepted) CRVSearchCondition::Write(dialog.GetCondition());
  UpdateSearch();
}

void CRVSearchMethodDlg::accept() {
  m_search->setEnabled(false);
  const CRVSearchCondition condition = CRVSearchCondition::Read();
  // With no stored subnet the engine keeps the condition it has. The timeout is capped at the
  // largest int, since the engine takes a signed value and a larger one would turn negative.
  if (m_engine && !condition.subnets.empty())
    m_engine->SetUdpCondition(static_cast<int>(std::min<std::uint32_t>(condition.timeout, 0x7FFFFFFF)),
                              condition.subnets);
  // An empty list tells the result dialog that there is nothing to search.
  if (!m_udp->isChecked() && m_methods) m_methods->clear();
  QDialog::accept();
}

// ------------------------------------------------------------ result

CRVSearchResultDlg::CRVSearchResultDlg(CRVSearchMethodMgr* engine, std::vector<qvstd::CQVString>* methods,
                                       QWidget* parent)
    : QDialog(parent), m_engine(engine), m_methods(methods) {
  setObjectName("141");
  setWindowTitle(QString::fromStdString(Text(deviceops::kAddDeviceCaption).c_str()));
  // The caption comes from the text resources; the fixed one stands in if that text is empty.
  if (windowTitle().isEmpty()) setWindowTitle("Add Device");
  setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
  auto* layout = new QGridLayout(this);
  auto* list_label = new QLabel("P&lease select the devices to be added.", this);
  layout->addWidget(list_label, 0, 0);
  m_list = new QTreeWidget(this);
  list_label->setBuddy(m_list);
  m_list->setObjectName("1010");
  m_list->setRootIsDecorated(false);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->header()->setSectionsMovable(true);
  m_list->setHeaderLabels({Text(deviceops::kColumnDeviceType).c_str(), Text(deviceops::kColumnAddress).c_str(),
                           Text(deviceops::kColumnName).c_str(), Text(deviceops::kColumnLocation).c_str()});
  for (int c = 0; c < 4; ++c) {
    m_list->setColumnWidth(c, 140);
    m_list->headerItem()->setTextAlignment(c, Qt::AlignCenter);
  }
  // The list spans the nine rows beside it: five controls in rows 1 to 5, the stretch in row 6 and
  // three buttons in rows 7 to 9. Adding a control on the right means raising the span.
  layout->addWidget(m_list, 1, 0, 9, 1);
  m_abort = Button(this, "Abort", 1016);
  m_condition = Button(this, "Search &Condition...", 1102);
  m_again = Button(this, "Search &Again", 1009);
  m_attributes = Check(this, "&Get the latest attributes from the specified device(s).", 1011);
  m_allServices = Check(this, "Add the de&vice(s) to all services.", 1015);
  m_ok = Button(this, "OK", 1);
  m_ok->setDefault(true);
  m_cancel = Button(this, "Cancel", 2);
  m_help = Button(this, "&Help", 1101);
  int row = 1;
  for (QWidget* w : std::initializer_list<QWidget*>{m_abort, m_condition, m_again, m_attributes, m_allServices})
    layout->addWidget(w, row++, 1);
  layout->setRowStretch(row++, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{m_ok, m_cancel, m_help}) layout->addWidget(w, row++, 1);

  m_abort->hide();
  m_abort->setEnabled(false);
  m_attributes->setChecked(true);
  m_allServices->setChecked(true);
  CRVServiceMgr* services = CRVServiceMgr::GetInstance();
  m_serviceCount = services ? services->GetServiceCount() : 0;
  // With fewer than two services, adding to all of them makes no difference. The box is cleared
  // here, and EnableControls keeps it disabled.
  if (m_serviceCount < 2) m_allServices->setChecked(false);
  EnableControls(false);

  connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) { OnRowChanged(item); });
  connect(m_again, &QPushButton::clicked, this, [this] { OnSearchAgain(); });
  connect(m_condition, &QPushButton::clicked, this, [this] { OnCondition(); });
  connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
  connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
  connect(m_help, &QPushButton::clicked, this, [] {
    OpenFrameHelp(6, "Failed to activate context help for Search Add Result dialog",
                  "Failed to activate topic help: frame.chm for SearchAdd Result dialog");
  });
}

CRVSearchResultDlg::~CRVSearchResultDlg() {
  // The worker posts to this dialog: it ends before the dialog goes.
  m_bCancel = true;
  if (m_worker.joinable()) m_worker.join();
}

// The search starts with the first display, not in the constructor, so its messages reach a
// visible dialog. The flag matters because a window can be shown more than once.
void CRVSearchResultDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (m_bStarted) return;
  m_bStarted = true;
  m_minimum = size();
  StartWorker();
}

void CRVSearchResultDlg::resizeEvent(QResizeEvent* e) {
  // Before the first display m_minimum is not valid and nothing is limited. Afterwards each side
  // is handled alone: with a minimum of 600 by 400, a size of 500 by 450 becomes 600 by 450. The
  // resize brings another event, which then passes the test.
  if (m_minimum.isValid() && (width() < m_minimum.width() || height() < m_minimum.height()))
    resize(std::max(width(), m_minimum.width()), std::max(height(), m_minimum.height()));
  QDialog::resizeEvent(e);
}

void CRVSearchResultDlg::BusyCursor(bool on) {
  if (on) {
    setCursor(Qt::WaitCursor);
    // Child widgets inherit the dialog's cursor unless they have their own, so these two keep the
    // arrow while the rest shows the wait cursor.
    m_cancel->setCursor(Qt::ArrowCursor);
    m_abort->setCursor(Qt::ArrowCursor);
  } else {
    unsetCursor();
  }
}

// Two controls need more than the switch: adding to all services takes at least two services, and
// the condition button takes a search that used UDP. Cancel and Help are left out, so callers set
// them separately.
void CRVSearchResultDlg::EnableControls(bool on) {
  m_list->setEnabled(on);
  m_attributes->setEnabled(on);
  m_allServices->setEnabled(on && m_serviceCount >= 2);
  m_again->setEnabled(on);
  m_condition->setEnabled(on && m_bUdpSearched);
  m_ok->setEnabled(on);
}

void CRVSearchResultDlg::StartWorker() {
  // Assigning to a thread that is still joinable would end the program, so the previous one is
  // joined first.
  if (m_worker.joinable()) m_worker.join();
  // While this is false, reject() only notes the wish to close, and event() carries it out once
  // the worker has reported.
  m_bIdle = false;
  m_cancel->setEnabled(false);
  m_help->setEnabled(false);
  BusyCursor(true);
  m_worker = std::thread([this] { Work(); });
}

// Runs on the worker thread, so it touches no widgets. Each way out posts exactly one message as
// its last step, and event() relies on that to end the waiting state.
void CRVSearchResultDlg::Work() {
  if (m_engine == nullptr) {
    fd::ui::post_message(this, kSearchNothing);
    return;
  }
  m_engine->ClearDeviceAnswered();
  bool succeeded = false;
  // The loop runs over a copy of the method list. Without a list the copy is empty and the run
  // ends with kSearchNothing.
  for (const qvstd::CQVString& name : m_methods ? *m_methods : std::vector<qvstd::CQVString>{}) {
    if (m_bCancel) {
      fd::ui::post_message(this, kSearchCancelled);
      return;
    }
    if (name != NRVSearchMethodName::kSnmpUdp) continue;
    m_bUdpSearched = true;
    // Every address is asked at once; the devices are still taken address
    // by address, the broadcast's first.
    m_engine->StartFinds(m_engine->GetUdpAddressList());
    for (const qvstd::CQVString& address : m_engine->GetUdpAddressList()) {
      if (m_bCancel) {
        // The finds for all addresses are already under way, so those not yet collected have to be
        // dropped before the thread ends.
        m_engine->DropStartedFinds();
        fd::ui::post_message(this, kSearchCancelled);
        return;
      }
      if (m_engine->SearchSnmp(address) == 0) succeeded = true;
    }
  }
  // One address that was searched without error is enough, but a device must also have answered.
  // Whether any of those devices is new is decided later in FillList.
  fd::ui::post_message(this, succeeded && m_engine->IsDeviceAnswered() ? kSearchAnswered : kSearchNothing);
}

bool CRVSearchResultDlg::event(QEvent* e) {
  fd::ui::MessageEvent* message = fd::ui::MessageEvent::from(e);
  if (message == nullptr) return QDialog::event(e);
  // Posting is the worker's last step, so this wait is short. After it the engine is used by this
  // thread alone.
  if (m_worker.joinable()) m_worker.join();
  switch (message->message()) {
    case kSearchAnswered:
      m_bIdle = true;
      BusyCursor(false);
      m_cancel->setEnabled(true);
      m_help->setEnabled(true);
      // The user asked to close while the search was running; reject() could only set the flag, so
      // the dialog closes now instead of showing the results.
      if (m_bCancel) {
        QDialog::reject();
        return true;
      }
      FillList();
      m_condition->setFocus();
      return true;
    case kSearchNothing:
      if (m_bCancel) {
        m_bIdle = true;
        QDialog::reject();
        return true;
      }
      BusyCursor(false);
      ShowSearchMessage(true, Text(deviceops::kDeviceNotFound), fd::ui::MB_ICONERROR);
      m_bIdle = true;
      m_cancel->setEnabled(true);
      m_help->setEnabled(true);
      EnableControls(true);
      m_condition->setFocus();
      return true;
    case kSearchCancelled:
      m_bIdle = true;
      QDialog::reject();
      return true;
    default:
      return QDialog::event(e);
  }
}

void CRVSearchResultDlg::FillList() {
  // Everything is enabled first and then narrowed down, so Search Again and the condition button
  // remain usable even if no new device was found.
  EnableControls(true);
  m_lastChecked = nullptr;
  if (m_engine == nullptr || m_engine->GetFoundTargets().empty()) {
    ShowSearchMessage(true, Text(deviceops::kNoNewDevice), fd::ui::MB_ICONINFORMATION);
    m_allServices->setEnabled(false);
    m_attributes->setEnabled(false);
    m_ok->setEnabled(false);
    return;
  }
  // Setting up a row changes its items, and each change would call OnRowChanged on a partly filled
  // list.
  m_list->blockSignals(true);
  for (CRVSearchTarget* found : m_engine->GetFoundTargets()) {
    auto* item = new QTreeWidgetItem(m_list, QStringList{found->GetDeviceTypeName().c_str(), found->GetAddress().c_str(),
                                                         found->GetDeviceName().c_str(),
                                                         found->GetDeviceLocation().c_str()});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // The row carries a plain pointer to the engine's target, which accept() reads back. The list
    // therefore has to be cleared whenever the engine's results are.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(found)));
  }
  m_list->blockSignals(false);
  // OK waits until a row is checked, which OnRowChanged notices.
  m_ok->setEnabled(false);
}

// Makes the check boxes act like radio buttons. With row 3 checked and row 1 newly checked, the
// loop finds that row 1 is not the last one, unchecks row 3 and remembers row 1. The signals are
// blocked because unchecking would call this handler again.
void CRVSearchResultDlg::OnRowChanged(QTreeWidgetItem*) {
  m_list->blockSignals(true);
  bool any = false;
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = m_list->topLevelItem(i);
    if (row->checkState(0) != Qt::Checked) continue;
    if (row != m_lastChecked) {
      if (m_lastChecked) m_lastChecked->setCheckState(0, Qt::Unchecked);
      m_lastChecked = row;
    }
  }
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) any = any || m_list->topLevelItem(i)->checkState(0) == Qt::Checked;
  // The user cleared the only checked row, so nothing may be remembered and OK is disabled.
  if (!any) m_lastChecked = nullptr;
  m_list->blockSignals(false);
  m_ok->setEnabled(any);
}

// The button is enabled only after the worker has been joined, so the engine's results can be
// cleared here without disturbing a search.
void CRVSearchResultDlg::OnSearchAgain() {
  EnableControls(false);
  if (m_engine) m_engine->ClearResults();
  m_list->clear();
  // clear() deletes the row items, so the remembered pointer has to go with them.
  m_lastChecked = nullptr;
  StartWorker();
}

int CRVSearchResultDlg::RunConditionDialog(CRVSearchSnmpSetDlg& dialog) { return dialog.exec(); }

// Unlike the method dialog, this hands the condition to the engine even if its subnet list is
// empty. It is also saved for later, and the old results are dropped before the new search begins.
void CRVSearchResultDlg::OnCondition() {
  CRVSearchSnmpSetDlg dialog(this);
  dialog.SetCondition(CRVSearchCondition::Read());
  if (RunConditionDialog(dialog) != QDialog::Accepted) return;
  const CRVSearchCondition condition = dialog.GetCondition();
  if (m_engine)
    m_engine->SetUdpCondition(static_cast<int>(std::min<std::uint32_t>(condition.timeout, 0x7FFFFFFF)),
                              condition.subnets);
  CRVSearchCondition::Write(condition);
  if (m_engine) m_engine->ClearResults();
  m_list->clear();
  m_lastChecked = nullptr;
  EnableControls(false);
  StartWorker();
}

void CRVSearchResultDlg::accept() {
  // The two choices are stored before any exit, so they are also set when there is nothing to add.
  m_bGetAttributes = m_attributes->isChecked();
  m_bAllServices = m_allServices->isChecked();
  if (m_engine == nullptr || m_engine->GetFoundTargets().empty()) {
    QDialog::accept();
    return;
  }
  for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = m_list->topLevelItem(i);
    auto* found = static_cast<CRVSearchTarget*>(row->data(0, Qt::UserRole).value<void*>());
    // Unchecked rows are deselected explicitly; otherwise a device chosen in an earlier attempt
    // that kept the dialog open would be added too.
    if (row->checkState(0) == Qt::Checked)
      m_engine->SelectTarget(found);
    else
      m_engine->DeselectTarget(found);
  }
  m_engine->SetAddToAllServices(m_bAllServices);
  m_engine->SetReadLatestAttributes(m_bGetAttributes);
  // The adding runs within this call and not on the worker, so the controls are locked until it
  // returns.
  EnableControls(false);
  m_cancel->setEnabled(false);
  BusyCursor(true);
  m_bAdding = true;
  const long rc = m_engine->AddSelectedTargets();
  m_bAdding = false;
  BusyCursor(false);
  // If the user cancelled or a duplicate turned up, the dialog stays open for another choice, and
  // the duplicate mark is cleared so that it does not affect the next attempt. Other results close
  // the dialog.
  if (rc == NRVResult::kCancelled || m_engine->IsDuplicateFound()) {
    m_engine->ClearDuplicateFound();
    EnableControls(true);
    m_cancel->setEnabled(true);
    // EnableControls has just switched OK on regardless of the rows, so it is set again by whether
    // one is checked.
    m_ok->setEnabled(m_lastChecked != nullptr);
    return;
  }
  QDialog::accept();
}

// Escape and the window's close button reach this even while Cancel is disabled. During a search
// only the flag is raised, which the worker checks between addresses; the dialog closes when its
// message arrives.
void CRVSearchResultDlg::reject() {
  m_bCancel = true;
  if (m_bIdle) QDialog::reject();
}
