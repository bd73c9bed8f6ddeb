/*
 * Shows the wait cursor only on the GUI thread of a running QApplication, and undoes only what it
 * set.
 */
#include "JTOpsCommon.h"

#include <fd/ui.h>

#include <QApplication>
#include <QCursor>

namespace rvuijobtpl {

JTWaitCursor::JTWaitCursor() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) && fd::ui::on_gui_thread()) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_set = true;
  }
}

JTWaitCursor::~JTWaitCursor() {
  if (m_set) QApplication::restoreOverrideCursor();
}

}  // namespace rvuijobtpl
