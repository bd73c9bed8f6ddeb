// A test-only Qt generic plug-in that lets a test drive a finished program
// through its own windows.  The program is started with
//   QT_QPA_GENERIC_PLUGINS=fduidriver:<socket path>
//   QT_PLUGIN_PATH=<folder holding generic/libfduidriver.so>
// and nothing in the program itself changes.  The plug-in listens on the
// named local socket (readable and writable by the user only) and answers
// one JSON object per line with one JSON object per line; every command
// runs on the GUI thread.  Commands that may open a modal window (clicks,
// commands, selections, typing) are answered first and carried out on the
// next turn of the event loop, so the socket keeps answering while the
// modal window runs its own loop.
#include "UiDriverServer.h"

#include <QGenericPlugin>

class UiDriverPlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "fduidriver.json")

 public:
  QObject* create(const QString& key, const QString& argument) override {
    if (key.compare(QLatin1String("fduidriver"), Qt::CaseInsensitive) != 0) return nullptr;
    return new fd::uidriver::UiDriverServer(argument);
  }
};

#include "UiDriverPlugin.moc"
