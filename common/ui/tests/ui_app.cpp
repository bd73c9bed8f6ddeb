/*
 * Lets a test drive a dialog that blocks in its own event loop: a timer finds the open modal
 * window and runs the test's action on it.
 */
#include "ui_app.h"

#include <fd/testsupport/caption_check.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

void EnsureApp() {
  // QApplication keeps references to argc and argv, so they must outlive it.
  static int argc = 1;
  static char name[] = "rvcommonui_test";
  static char* argv[] = {name, nullptr};
  if (!QApplication::instance()) new QApplication(argc, argv);
}

void OnNextModal(std::function<void(QWidget* dialog)> act) {
  // Poll until a modal dialog is up, then act on it once.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    // Stopped before acting, because ACT may run a nested event loop in which the timer would fire
    // again.
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
}

void ClickControl(QWidget* dialog, int id) {
  if (auto* b = dialog->findChild<QAbstractButton*>(QString::number(id))) b->click();
}

bool SaveScreenshot(QWidget* dialog, const QString& name) {
  EXPECT_EQ(fd::test::CutCaptions(dialog), std::vector<std::string>{}) << name.toStdString();
  QImage image = dialog->grab().toImage();
  return !image.isNull() && image.save(QString(FD_TEST_BINARY_DIR) + "/" + name + ".png");
}
