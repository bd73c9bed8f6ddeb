/*
 * Opens the job-template editor on one document and returns the edited text with a result code.
 * StartEditorProcess takes an owner window and the module's editor entry points, then calls init,
 * get_xml and term in that order. The answer of init decides the code, and the text is fetched
 * only after init succeeds.
 */
#include "rvfnjobtpl/CRVDSTLEDITRunner.h"

#include "Module.h"

#include <QApplication>
#include <QWidget>

#include <vector>

using qvstd::CQVString;
using rvfnjobtpl::detail::Log;

namespace {

// The editor's answers.
constexpr int kEditorSuccess = 0;
constexpr int kEditorInvalidArg = 10;
constexpr int kEditorCancelled = 20;
constexpr int kEditorBufferTooSmall = 5000;

// The window the editor is owned by: the application's active window, as a
// dialog without a parent gets it (else its first visible top-level window).
QWidget* safe_owner() {
  // The widget queries below need a QApplication; under a plain QCoreApplication, or none, the
  // caller gets null and gives up.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
  QWidget* owner = QApplication::activeWindow();
  if (!owner) owner = QApplication::activeModalWidget();
  if (!owner) {
    // No window is active: the application's first visible top-level window.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->isWindow()) {
        owner = w;
        break;
      }
    }
  }
  return owner ? owner->window() : nullptr;
}

}  // namespace

CRVDSTLEDITRunner::CRVDSTLEDITRunner() = default;
CRVDSTLEDITRunner::CRVDSTLEDITRunner(const CRVDSTLEDITRunner& other) = default;
CRVDSTLEDITRunner& CRVDSTLEDITRunner::operator=(const CRVDSTLEDITRunner& other) = default;
CRVDSTLEDITRunner::~CRVDSTLEDITRunner() = default;

// Only for objects made with new; the pointer is dead afterwards.
void CRVDSTLEDITRunner::destroy() { delete this; }

NRVResult::ECode CRVDSTLEDITRunner::StartEditorProcess(JobTemplateAttr* attr, CQVString& document,
                                                       CQVString& edited) {
  Log().LogWrite(16, "CRVDSTLEDITRunner::StartEditorProcess() In.");
  QWidget* owner = safe_owner();
  rvfnjobtpl::detail::EditorEntries editor = rvfnjobtpl::detail::Editor();
  if (!owner || !editor.init || !editor.get_xml || !editor.term) return static_cast<NRVResult::ECode>(-10);

  edited = "";
  const char* sysoid = attr ? attr->strDeviceType.c_str() : "";
  int result = editor.init(owner, sysoid, "15", document.empty() ? nullptr : document.c_str());
  if (result == kEditorSuccess) {
    unsigned int size = 0;
    // The call without a buffer asks for the size and is expected to answer "too small". A size of
    // 1 holds just the terminator, so nothing is fetched and edited stays empty.
    if (editor.get_xml(nullptr, &size) == kEditorBufferTooSmall && size > 1) {
      std::vector<char> buffer(size);
      unsigned int given = size;
      if (editor.get_xml(buffer.data(), &given) == kEditorSuccess) {
        buffer.back() = '\0';
        edited = buffer.data();
      }
    }
  }
  editor.term();

  if (result != kEditorSuccess) {
    if (result == kEditorCancelled) return NRVResult::kCancelled;
    if (result == kEditorInvalidArg) return NRVResult::kInvalidArgument;
    return NRVResult::kFailed;
  }
  // An editor that succeeds without giving text counts as failed, so kSuccess implies a non-empty
  // edited.
  if (edited.empty()) return NRVResult::kFailed;
  Log().LogWrite(16, "CRVDSTLEDITRunner::StartEditorProcess() Out.");
  return NRVResult::kSuccess;
}

const char* CRVDSTLEDITRunner::GetSystemTempPath() const {
  // Kept in a member so the returned pointer outlives the call; the next call replaces it.
  m_strTempPath = rvfnjobtpl::detail::TempFolder().c_str();
  return m_strTempPath.c_str();
}
