/*
 * Runs one job-template operation over a series of items behind a modal progress dialog.
 * JTTargetItems turns an item index into a device or template entry, makes the service call for it
 * and writes the results of the checks before a run. The dialog builds those items in its
 * constructors, hands them to a JTProgressRun and, in DoModal, lets that run work on a worker
 * thread. The run reports back through the show and position callbacks, which pass widget changes
 * to the GUI thread. A caller that changes owners must set m_strOwnerType and m_strOwner before
 * DoModal, as no constructor takes them.
 */
#include "CRVDSJTProgressDlg.h"

#include "rvuijobtpl/CRVDSJTServiceTarget.h"
#include "rvuijobtpl/IRVPrivateBoxTarget.h"
#include "rvuijobtpl/JTServiceCommon.h"

#include <rvfnjobtpl/JobTemplateKeys.h>

#include <rvcommon/CRVPropertyMap.h>
#include <rvcommon/CRVPropertyMapService.h>
#include <rvcommon/CRVQVStringList.h>
#include <rvcommon/CRVServiceTargetList.h>

#include <BlLogging.h>
#include <fd/ui.h>

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <vector>

using qvstd::CQVString;
using rvuijobtpl::JTProgressItems;
using rvuijobtpl::JTProgressRun;
namespace K = NRVJobTemplateKey;

namespace {

// Setting results written by the checks before an owner run.
constexpr int kResultLimitationUnreadable = 27;
constexpr int kResultNoManagementService = 44;
constexpr int kResultNoScanner = 26;

// Gives an empty identifier for a null entry or one without a child container, so labelling an
// item cannot fail on it.
CQVString IdentifierOf(CRVPropertyMap* entry) {
  CQVString id;
  if (auto* container = entry ? entry->getPropertyMapListOrStruct() : nullptr)
    CRVPropertyMapService::getValueString(container->find(K::kIdentifier), id);
  return id;
}

CQVString LabelOf(CRVDSJTServiceTarget* target) {
  CQVString type_name, address;
  if (target) target->GetTypeNameAndAddress(type_name, address);
  return rvuijobtpl::FormatTargetLabel(type_name, address);
}

}  // namespace

// The items of a run over the service target's objects.
class JTTargetItems : public JTProgressItems {
 public:
  // The dialog's constructors fill these in three ways: targets alone for a run over devices,
  // paths with a target, or a list with a target. The methods below tell the cases apart by which
  // pointers are null. The pointers are borrowed and must stay valid until the run has ended.
  JTTargetItems(CRVDSJTProgressDlg* dialog, int operation, CRVServiceTargetList* targets, CRVQVStringList* paths,
                CRVPropertyMap* list, CRVDSJTServiceTarget* target)
      : m_dialog(dialog), m_operation(operation), m_targets(targets), m_paths(paths), m_list(list), m_target(target) {}

  // Copies the child pointers, not the entries, so that indexes stay fixed while the live list
  // shrinks. With A, B, C and A removed, index 1 of the live list would be C, while the copy still
  // gives B. Only m_list is copied, and from here on Count and EntryAt use the copy alone, even if
  // it is empty.
  void Snapshot() override {
    m_copy.clear();
    m_snapshot = true;
    CRVPropertyMapListOrStruct* list = m_list ? m_list->getPropertyMapListOrStruct() : nullptr;
    if (!list) return;
    for (unsigned i = 0; i < list->count(); ++i) m_copy.push_back((*list)[i]);
  }

  // The sources are tried in the same order as in EntryAt (copy, paths, list), so that a count and
  // the indexes below it refer to the same items. The device list comes last.
  int Count() override {
    if (m_snapshot) return static_cast<int>(m_copy.size());
    if (m_paths) return static_cast<int>(m_paths->GetItemCount());
    if (m_list) {
      CRVPropertyMapListOrStruct* list = m_list->getPropertyMapListOrStruct();
      return list ? static_cast<int>(list->count()) : 0;
    }
    return m_targets ? static_cast<int>(m_targets->GetItemCount()) : 0;
  }

  CQVString Label(int index) override {
    // Only a run over devices names its items by type and address; the other runs show the
    // template's identifier.
    if (m_targets && !m_paths && !m_list) return LabelOf(TargetAt(index));
    return IdentifierOf(EntryAt(index));
  }

  int Call(int index, bool last) override {
    switch (m_operation) {
      case rvuijobtpl::kGetAll: {
        CRVDSJTServiceTarget* target = TargetAt(index);
        if (!target) return NRVResult::kFailed;
        const int rc = target->GetAllJobTemplate();
        // The private box is refreshed only after a successful read. Its update has no influence
        // on the item's result.
        if (rc == NRVResult::kSuccess) {
          if (IRVPrivateBoxTarget* box = target->GetPrivateBoxTarget()) {
            rvuijobtpl::Log().LogWrite(16, "Call PrivateBox UpdateAll.");
            box->UpdateAll();
          }
        }
        return rc;
      }
      case rvuijobtpl::kSaveAll: {
        CRVDSJTServiceTarget* target = TargetAt(index);
        return target ? target->SaveJobTemplatesToDevice(nullptr) : NRVResult::kFailed;
      }
      case rvuijobtpl::kDeleteAll: {
        CRVDSJTServiceTarget* target = TargetAt(index);
        // The option is read from the dialog at each call, so the public member's value at that
        // time counts.
        return target ? target->DeleteAllJobTemplate(m_dialog->m_nOptionForItems) : NRVResult::kFailed;
      }
      case rvuijobtpl::kDeleteSelected:
      case rvuijobtpl::kDeleteListed:
        return m_target ? m_target->DeleteOneJobTemplate(EntryAt(index), m_dialog->m_nOptionForItems)
                        : NRVResult::kFailed;
      case rvuijobtpl::kOwnerSelected:
      case rvuijobtpl::kOwnerListed: {
        CRVPropertyMap* entry = EntryAt(index);
        if (!m_target) return NRVResult::kFailed;
        // This is the only operation that passes on whether the item is the last one. Owner type
        // and owner come from the dialog's public members.
        return m_target->SetOneJobTemplateOwner(entry, m_dialog->m_nOptionForItems, m_dialog->m_strOwnerType,
                                                m_dialog->m_strOwner, nullptr, last);
      }
      default:
        return NRVResult::kFailed;
    }
  }

  int CheckLimitation() override {
    if (!m_target) return NRVResult::kFailed;
    CRVPropertyMap* limitation = nullptr;
    const int rc = m_target->GetOwnerLimitation(limitation);
    // Only the return code matters here; the limitation itself is dropped. Codes -63 and -84 also
    // leave a setting result (27 and 44) for the user interface, while other codes are returned
    // without a mark.
    if (rc == 0) return 0;
    // Operation 7 marks the list it works on, operation 6 the map's root.
    CRVPropertyMap* marked = m_operation == rvuijobtpl::kOwnerListed ? m_list : m_target->GetPropertyMap();
    if (rc == -63) rvuijobtpl::SetResult(marked, kResultLimitationUnreadable);
    if (rc == -84) rvuijobtpl::SetResult(marked, kResultNoManagementService);
    return rc;
  }

  int CheckScanner() override {
    if (!m_target) return NRVResult::kFailed;
    const int rc = m_target->CheckScannerOption();
    // Unlike the limitation check, this marks the map's root for every operation, list runs
    // included.
    if (rc == -71) rvuijobtpl::SetResult(m_target->GetPropertyMap(), kResultNoScanner);
    return rc;
  }

  // A run over devices has no single target, so this is always false there and only the dialog's
  // own Cancel request can apply.
  bool CancelMarked() override {
    return m_target && m_target->GetCancelMark() == CRVDSJTServiceTarget::kCancelMarkAbort;
  }

 private:
  CRVDSJTServiceTarget* TargetAt(int index) {
    if (!m_targets) return nullptr;
    // An element of another target type gives null, which Call turns into kFailed for that item.
    // The index is not checked here and must be below Count().
    return dynamic_cast<CRVDSJTServiceTarget*>((*m_targets)[static_cast<unsigned>(index)]);
  }

  CRVPropertyMap* EntryAt(int index) {
    if (m_snapshot)
      return index >= 0 && index < static_cast<int>(m_copy.size()) ? m_copy[static_cast<std::size_t>(index)]
                                                                      : nullptr;
    // A path is resolved anew at each call against the target's current map, so no entry pointer
    // is kept between items.
    if (m_paths) {
      CQVString path;
      if (!m_target || !m_paths->GetItem(static_cast<unsigned>(index), path)) return nullptr;
      return CRVPropertyMapService::getNodeByPath(m_target->GetPropertyMap(), path);
    }
    CRVPropertyMapListOrStruct* list = m_list ? m_list->getPropertyMapListOrStruct() : nullptr;
    return list ? (*list)[static_cast<unsigned>(index)] : nullptr;
  }

  // The dialog owns this object through m_items, so the back pointer stays valid as long as the
  // object lives.
  CRVDSJTProgressDlg* m_dialog;
  int m_operation;
  CRVServiceTargetList* m_targets;
  CRVQVStringList* m_paths;
  CRVPropertyMap* m_list;
  CRVDSJTServiceTarget* m_target;
  bool m_snapshot = false;
  std::vector<CRVPropertyMap*> m_copy;
};

CRVDSJTProgressDlg::CRVDSJTProgressDlg(CRVServiceTargetList* targets, int operation, QWidget* parent)
    : CRVDSJTProgressDlg(targets, operation, 0, parent) {}

CRVDSJTProgressDlg::CRVDSJTProgressDlg(CRVServiceTargetList* targets, int operation, int option, QWidget* parent)
    : QDialog(parent), m_nOptionForItems(option), m_nOperation(operation) {
  // m_strTargetLabel stays empty for device runs, since there each item supplies its own device
  // label.
  m_items = std::make_unique<JTTargetItems>(this, operation, targets, nullptr, nullptr, nullptr);
  Build();
}

CRVDSJTProgressDlg::CRVDSJTProgressDlg(CRVQVStringList* paths, int operation, int option,
                                       CRVDSJTServiceTarget* target, QWidget* parent)
    : QDialog(parent), m_nOptionForItems(option), m_nOperation(operation) {
  m_items = std::make_unique<JTTargetItems>(this, operation, nullptr, paths, nullptr, target);
  m_strTargetLabel = LabelOf(target);
  Build();
}

CRVDSJTProgressDlg::CRVDSJTProgressDlg(CRVPropertyMap* list, int operation, int option,
                                       CRVDSJTServiceTarget* target, QWidget* parent)
    : QDialog(parent), m_nOptionForItems(option), m_nOperation(operation) {
  m_items = std::make_unique<JTTargetItems>(this, operation, nullptr, nullptr, list, target);
  m_strTargetLabel = LabelOf(target);
  Build();
}

CRVDSJTProgressDlg::CRVDSJTProgressDlg(std::unique_ptr<JTProgressItems> items, int operation, int option,
                                       const CQVString& label, QWidget* parent)
    : QDialog(parent), m_nOptionForItems(option), m_nOperation(operation), m_items(std::move(items)),
      m_strTargetLabel(label) {
  Build();
}

CRVDSJTProgressDlg::~CRVDSJTProgressDlg() = default;

// Must come last in each constructor, because the run is built on *m_items. The header declares
// m_run after m_items, so the run is also destroyed before the items it works on.
void CRVDSJTProgressDlg::Build() {
  setObjectName(QString::number(IDD));
  // A pop-up with a modal frame and neither caption bar nor system menu.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setModal(true);
  QFont font("Tahoma");
  font.setPointSize(9);
  setFont(font);
  setFixedSize(370, 170);
  m_message = new QLabel(QStringLiteral("Retrieving attributes..."), this);
  m_message->setObjectName(QString::number(kMessageText));
  m_message->setGeometry(12, 12, 346, 20);
  m_progressText = new QLabel(QStringLiteral("Static"), this);
  m_progressText->setObjectName(QString::number(kProgressText));
  m_progressText->setGeometry(12, 40, 346, 36);
  m_progressText->setWordWrap(true);
  m_progressText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_progress = new QProgressBar(this);
  m_progress->setObjectName(QString::number(kProgressBar));
  m_progress->setGeometry(12, 86, 346, 22);
  m_progress->setTextVisible(false);
  m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
  m_cancel->setObjectName(QString::number(kCancelButton));
  m_cancel->setGeometry(268, 128, 90, 28);
  // Qt makes push buttons in a dialog auto-default, and Enter would then press Cancel. Turning it
  // off keeps Enter without effect unless the code adds another default button.
  m_cancel->setAutoDefault(false);
  QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancelButton(); });
  m_run = std::make_unique<JTProgressRun>(m_nOperation, m_nOptionForItems, *m_items);
  m_run->show = [this](bool target, const CQVString& label, int percent) { ShowProgress(target, label, percent); };
  // Called from the worker, so the widget is touched only inside the GUI-thread call; the count is
  // captured by value because the worker moves on.
  m_run->position = [this](int done) {
    fd::ui::run_on_gui_thread([this, done] { m_progress->setValue(done); });
  };
}

// Range and texts are set before the worker starts, so its first position report already meets the
// right scale. The result is read only after the worker has ended; the return value is IDOK even
// when items failed, so callers must look at m_nResult.
int CRVDSJTProgressDlg::DoModal() {
  OnInitDialog();
  // The items are processed on a worker while this dialog is shown modally
  // and keeps painting; it ends when the worker is done.
  fd::ui::run_with_progress(this, [this] { m_run->Run(); });
  m_nResult = m_run->Result();
  return fd::ui::IDOK;
}

void CRVDSJTProgressDlg::OnInitDialog() {
  // One step stands for one item. With no items the range is 0 to 0, which Qt draws as a busy
  // indicator.
  m_progress->setRange(0, static_cast<std::uint16_t>(m_items->Count()));
  m_progress->setValue(0);
  unsigned message = 0, title = 0;
  // Saving and owner changes share one pair of texts, as do the three delete operations. An
  // operation not listed leaves both numbers 0, which gives an empty message and title.
  switch (m_nOperation) {
    case rvuijobtpl::kGetAll:
      message = 20322, title = 20323;
      break;
    case rvuijobtpl::kSaveAll:
    case rvuijobtpl::kOwnerSelected:
    case rvuijobtpl::kOwnerListed:
      message = 20325, title = 20326;
      break;
    case rvuijobtpl::kDeleteAll:
    case rvuijobtpl::kDeleteSelected:
    case rvuijobtpl::kDeleteListed:
      message = 20327, title = 20328;
      break;
    default:
      break;
  }
  m_message->setText(message ? QString::fromUtf8(rvuijobtpl::LoadText(message).c_str()) : QString());
  setWindowTitle(title ? QString::fromUtf8(rvuijobtpl::LoadText(title).c_str()) : QString());
}

// For a device item the label is the device itself; for a template item the fixed m_strTargetLabel
// names the device and the label names the template. The text is put together on the calling
// thread, and only setText goes to the GUI thread with its own copy.
void CRVDSJTProgressDlg::ShowProgress(bool target, const CQVString& label, int percent) {
  const CQVString text =
      target ? rvuijobtpl::FormatTargetProgress(rvuijobtpl::LoadText(20386), rvuijobtpl::LoadText(20387), label,
                                                percent)
             : rvuijobtpl::FormatEntryProgress(rvuijobtpl::LoadText(20392), rvuijobtpl::LoadText(20393),
                                               rvuijobtpl::LoadText(20387), m_strTargetLabel, label, percent);
  const QString shown = QString::fromUtf8(text.c_str());
  fd::ui::run_on_gui_thread([this, shown] { m_progressText->setText(shown); });
}

void CRVDSJTProgressDlg::OnCancelButton() {
  if (m_run) m_run->RequestCancel();
}

// The worker uses m_run, m_items and the labels, all owned by this dialog, so a close request must
// not end it early.
void CRVDSJTProgressDlg::closeEvent(QCloseEvent* e) { e->ignore(); }

QString CRVDSJTProgressDlg::MessageText() const { return m_message->text(); }
QString CRVDSJTProgressDlg::ProgressText() const { return m_progressText->text(); }
int CRVDSJTProgressDlg::ProgressPosition() const { return m_progress->value(); }
