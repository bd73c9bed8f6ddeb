// The command server of the test driver plug-in (see UiDriverPlugin.cpp).
#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

class QLocalServer;
class QLocalSocket;

namespace fd::uidriver {

class UiDriverServer : public QObject {
 public:
  explicit UiDriverServer(const QString& socketPath);
  ~UiDriverServer() override;

 private:
  void OnConnection();
  void OnReadable(QLocalSocket* socket);
  QJsonObject Run(const QJsonObject& request);
  void OnTick();

  QLocalServer* m_server = nullptr;
  QHash<QLocalSocket*, QByteArray> m_pending;
  // The GUI thread's responsiveness: a short timer whose lateness is kept.
  QTimer m_tick;
  QElapsedTimer m_sinceTick;
  qint64 m_worstDelayMs = 0;
};

}  // namespace fd::uidriver
