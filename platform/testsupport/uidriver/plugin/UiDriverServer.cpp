#include "UiDriverServer.h"

#include "fd/testsupport/user_input.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFile>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace fd::uidriver {
namespace {

constexpr int kTickMs = 20;
constexpr int kMaxDepth = 8;

QJsonObject Fail(const QString& why) { return {{"ok", false}, {"error", why}}; }
QJsonObject Done(QJsonObject fields = {}) {
  fields.insert("ok", true);
  return fields;
}

// A control's text as the user reads it: mnemonics and accelerator hints dropped.
QString Plain(QString text) {
  const qsizetype tab = text.indexOf(QLatin1Char('\t'));
  if (tab >= 0) text.truncate(tab);
  text.replace(QLatin1String("&&"), QLatin1String("\x01"));
  text.remove(QLatin1Char('&'));
  text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
  return text;
}

QString ClassOf(const QObject* object) { return QString::fromLatin1(object->metaObject()->className()); }

// What a control shows: the text of a button, label, edit or combo box.
QJsonObject Describe(QWidget* w) {
  QJsonObject d{{"class", ClassOf(w)}, {"name", w->objectName()}, {"enabled", w->isEnabled()},
                {"visible", w->isVisible()}};
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    d.insert("text", Plain(b->text()));
    if (b->isCheckable()) d.insert("checked", b->isChecked());
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    d.insert("text", Plain(l->text()));
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    d.insert("text", e->text());
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    d.insert("text", c->currentText());
    QJsonArray items;
    for (int i = 0; i < c->count(); ++i) items.append(c->itemText(i));
    d.insert("items", items);
  } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
    d.insert("text", t->toPlainText());
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    d.insert("text", p->toPlainText());
  } else if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    d.insert("text", s->text());
  }
  if (w->isWindow()) {
    d.insert("title", w->windowTitle());
    d.insert("modal", w->isModal());
    d.insert("active", w == QApplication::activeWindow());
  }
  return d;
}

// The window a request names by "window": "@modal" (the open modal window),
// "@active", or an object name, title or class of a visible top-level window.
// The open modal window wins among several that match, then the newest.
QWidget* FindWindow(const QJsonObject& request, QString* why) {
  const QString key = request.value("window").toString();
  if (key == QLatin1String("@modal") || key == QLatin1String("@active")) {
    QWidget* w = key == QLatin1String("@modal") ? QApplication::activeModalWidget() : QApplication::activeWindow();
    if (!w) *why = QStringLiteral("no %1 window").arg(key.mid(1));
    return w;
  }
  QWidget* found = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (w->objectName() != key && w->windowTitle() != key && ClassOf(w) != key) continue;
    if (w == QApplication::activeModalWidget()) return w;
    found = w;
  }
  if (!found) *why = QStringLiteral("no window \"%1\"").arg(key);
  return found;
}

// The control a request names inside WINDOW: "widget" is an object name or
// the text of a button or label; "class" with "index" the index-th control
// of that class (with "exact", of that very class).  Neither: the window
// itself.
QWidget* FindWidget(QWidget* window, const QJsonObject& request, QString* why) {
  const QString key = request.value("widget").toString();
  const QString cls = request.value("class").toString();
  if (key.isEmpty() && cls.isEmpty()) return window;
  const QList<QWidget*> all = window->findChildren<QWidget*>();
  if (!key.isEmpty()) {
    // A visible control wins over hidden ones of the same name (a window may
    // keep a page of the same controls on a hidden tab).
    QWidget* hidden = nullptr;
    for (QWidget* w : all) {
      if (w->objectName() != key) continue;
      if (w->isVisible()) return w;
      if (!hidden) hidden = w;
    }
    if (hidden) return hidden;
    for (QWidget* w : all) {
      if (!w->isVisible()) continue;
      if (auto* b = qobject_cast<QAbstractButton*>(w); b && Plain(b->text()) == key) return w;
      if (auto* l = qobject_cast<QLabel*>(w); l && Plain(l->text()) == key) return w;
    }
    *why = QStringLiteral("no control \"%1\" in \"%2\"").arg(key, window->windowTitle());
    return nullptr;
  }
  // "exact": only controls whose own class is CLS (a class without a meta
  // object of its own shows as its nearest Qt base), not its subclasses.
  const bool exact = request.value("exact").toBool();
  int index = request.value("index").toInt(0);
  for (QWidget* w : all)
    if ((exact ? ClassOf(w) == cls : w->inherits(cls.toLatin1().constData())) && index-- == 0) return w;
  *why = QStringLiteral("no control of class %1 at that index").arg(cls);
  return nullptr;
}

// The index of a row named by PATH (the first column's texts from the top),
// or by a single text in any column of a flat view.
QModelIndex FindRow(QAbstractItemModel* model, const QJsonValue& path, int column) {
  QModelIndex parent;
  const QJsonArray steps = path.isArray() ? path.toArray() : QJsonArray{path};
  for (const QJsonValue& step : steps) {
    QModelIndex hit;
    for (int r = 0; r < model->rowCount(parent) && !hit.isValid(); ++r) {
      const QModelIndex cell = model->index(r, path.isArray() ? 0 : column, parent);
      if (cell.data(Qt::DisplayRole).toString() == step.toString()) hit = model->index(r, 0, parent);
    }
    if (!hit.isValid()) return {};
    parent = hit;
  }
  return parent;
}

void DumpRows(QAbstractItemView* view, const QModelIndex& parent, const QJsonArray& path, int depth,
              QJsonArray* rows) {
  QAbstractItemModel* model = view->model();
  QItemSelectionModel* selection = view->selectionModel();
  for (int r = 0; r < model->rowCount(parent); ++r) {
    QJsonArray cells;
    for (int c = 0; c < model->columnCount(parent); ++c)
      cells.append(model->index(r, c, parent).data(Qt::DisplayRole).toString());
    QJsonArray here = path;
    here.append(cells.isEmpty() ? QString() : cells.first().toString());
    const bool selected = selection && selection->isRowSelected(r, parent);
    QJsonObject row{{"path", here}, {"cells", cells}, {"selected", selected}};
    const QVariant check = model->index(r, 0, parent).data(Qt::CheckStateRole);
    if (check.isValid()) row.insert("checked", check.toInt() == Qt::Checked);
    rows->append(row);
    if (depth < kMaxDepth) DumpRows(view, model->index(r, 0, parent), here, depth + 1, rows);
  }
}

QJsonArray Headers(QAbstractItemModel* model) {
  QJsonArray headers;
  for (int c = 0; c < model->columnCount(); ++c)
    headers.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
  return headers;
}

int KeyOf(const QString& name, QString* text) {
  static const QHash<QString, int> keys = {
      {"Return", Qt::Key_Return}, {"Enter", Qt::Key_Enter},   {"Escape", Qt::Key_Escape}, {"Tab", Qt::Key_Tab},
      {"Delete", Qt::Key_Delete}, {"Space", Qt::Key_Space},   {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
      {"F1", Qt::Key_F1},         {"F5", Qt::Key_F5},         {"Home", Qt::Key_Home},     {"End", Qt::Key_End}};
  if (keys.contains(name)) {
    if (name == QLatin1String("Return") || name == QLatin1String("Enter")) *text = QStringLiteral("\r");
    if (name == QLatin1String("Space")) *text = QStringLiteral(" ");
    return keys.value(name);
  }
  if (name.size() == 1) {
    *text = name;
    return QKeySequence(name)[0].key();
  }
  return 0;
}

// Gives W the keyboard focus in an active window, as a click on it would
// (offscreen, a window is not activated by itself once a dialog closed).
void Focus(QWidget* w) {
  w->setFocus(Qt::MouseFocusReason);
  QWidget* window = w->window();
  QWidget* modal = QApplication::activeModalWidget();
  if (window != QApplication::activeWindow() && (!modal || modal == window)) window->activateWindow();
}

// Carries ACTION out on the next turn of the event loop unless the control
// is gone by then.
void Later(QObject* target, std::function<void()> action) {
  QPointer<QObject> guard(target);
  QTimer::singleShot(0, qApp, [guard, action = std::move(action)] {
    if (guard) action();
  });
}

// Reports a click carried out later that the user could not have given (the
// request was answered before): on the program's error output, where the
// test's log shows it.  True when there was none.
bool Late(const char* cmd, const std::string& why) {
  if (why.empty()) return true;
  std::fprintf(stderr, "fduidriver: %s not done: %s\n", cmd, why.c_str());
  return false;
}

// The commands that read the windows and change nothing in them.
bool IsInspection(const QString& cmd) {
  static const QStringList kInspections{"ping", "windows", "actions", "widgets", "describe", "grab", "get", "view"};
  return kInspections.contains(cmd);
}

}  // namespace

UiDriverServer::UiDriverServer(const QString& socketPath) {
  m_server = new QLocalServer(this);
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(socketPath);
  if (!m_server->listen(socketPath))
    std::fprintf(stderr, "fduidriver: cannot listen on %s: %s\n", qPrintable(socketPath),
                 qPrintable(m_server->errorString()));
  connect(m_server, &QLocalServer::newConnection, this, &UiDriverServer::OnConnection);
  m_tick.setInterval(kTickMs);
  connect(&m_tick, &QTimer::timeout, this, &UiDriverServer::OnTick);
  m_tick.start();
  m_sinceTick.start();
}

UiDriverServer::~UiDriverServer() = default;

void UiDriverServer::OnTick() {
  const qint64 late = m_sinceTick.restart() - kTickMs;
  if (late > m_worstDelayMs) m_worstDelayMs = late;
}

void UiDriverServer::OnConnection() {
  while (QLocalSocket* socket = m_server->nextPendingConnection()) {
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
    connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
      m_pending.remove(socket);
      socket->deleteLater();
    });
  }
}

void UiDriverServer::OnReadable(QLocalSocket* socket) {
  QByteArray& buffer = m_pending[socket];
  buffer += socket->readAll();
  qsizetype end;
  while ((end = buffer.indexOf('\n')) >= 0) {
    const QByteArray line = buffer.left(end);
    buffer.remove(0, end + 1);
    QJsonParseError error{};
    const QJsonDocument request = QJsonDocument::fromJson(line, &error);
    // A request that only looks (a thousand rows of a view, a picture) runs
    // on the GUI thread like the program's own work: its time is the test's,
    // so the delay measure counts up to it and starts afresh after it.
    const bool looking = request.isObject() && IsInspection(request.object().value("cmd").toString());
    if (looking) OnTick();
    const QJsonObject answer =
        request.isObject() ? Run(request.object()) : Fail(QStringLiteral("not a JSON object: ") + error.errorString());
    socket->write(QJsonDocument(answer).toJson(QJsonDocument::Compact) + '\n');
    socket->flush();
    if (looking) m_sinceTick.restart();
  }
}

QJsonObject UiDriverServer::Run(const QJsonObject& request) {
  const QString cmd = request.value("cmd").toString();
  if (cmd == QLatin1String("ping")) return Done();
  if (cmd == QLatin1String("stall")) {
    OnTick();  // a loop stuck until now counts as well
    QJsonObject answer = Done({{"max_ms", static_cast<double>(m_worstDelayMs)}});
    if (request.value("reset").toBool()) m_worstDelayMs = 0;
    return answer;
  }
  if (cmd == QLatin1String("windows")) {
    QJsonArray windows;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) windows.append(Describe(w));
    return Done({{"windows", windows}});
  }

  QString why;
  QWidget* window = FindWindow(request, &why);
  if (!window) return Fail(why);

  if (cmd == QLatin1String("trigger")) {
    // A command of the window by its id (the action's data or object name)
    // or its text.
    const bool byId = request.contains("id");
    const int id = request.value("id").toInt();
    const QString text = request.value("text").toString();
    QAction* hit = nullptr;
    for (QAction* a : window->findChildren<QAction*>()) {
      const bool match = byId ? (a->data().isValid() && a->data().toInt() == id) ||
                                    a->objectName() == QString::number(id)
                              : Plain(a->text()) == text;
      if (match) {
        hit = a;
        if (a->isEnabled()) break;
      }
    }
    if (!hit) return Fail(QStringLiteral("no such command"));
    if (!hit->isEnabled()) return Fail(QStringLiteral("command disabled"));
    auto* menu = qobject_cast<QMenu*>(window);
    if (menu && menu->actions().contains(hit)) {
      // An item of an open menu is chosen as from the keyboard, so that the
      // menu closes and its exec() answers the item, as the program expects.
      Later(menu, [menu, hit] {
        menu->setActiveAction(hit);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &press);
      });
      return Done();
    }
    Later(hit, [hit] { hit->trigger(); });
    return Done();
  }

  if (cmd == QLatin1String("actions")) {
    // The window's commands as its menus and toolbars hold them: what a
    // user is offered and whether it can be chosen now.
    QJsonArray list;
    for (QAction* a : window->findChildren<QAction*>()) {
      if (a->isSeparator() || a->text().isEmpty()) continue;
      QJsonObject d{{"text", Plain(a->text())}, {"enabled", a->isEnabled()}, {"visible", a->isVisible()}};
      if (a->data().isValid()) d.insert("id", a->data().toInt());
      if (!a->objectName().isEmpty()) d.insert("name", a->objectName());
      list.append(d);
    }
    return Done({{"actions", list}});
  }

  QWidget* widget = FindWidget(window, request, &why);
  if (!widget) return Fail(why);

  if (cmd == QLatin1String("widgets")) {
    QJsonArray list;
    const bool all = request.value("all").toBool();
    for (QWidget* w : widget->findChildren<QWidget*>())
      if (all || w->isVisible()) list.append(Describe(w));
    return Done({{"window", Describe(window)}, {"widgets", list}});
  }
  if (cmd == QLatin1String("describe")) return Done({{"widget", Describe(widget)}});
  if (cmd == QLatin1String("grab")) {
    const QString file = request.value("file").toString();
    if (!widget->grab().save(file, "PNG")) return Fail(QStringLiteral("cannot write ") + file);
    return Done();
  }
  if (cmd == QLatin1String("get")) {
    const QVariant value = widget->property(request.value("property").toString().toLatin1().constData());
    if (!value.isValid()) return Fail(QStringLiteral("no such property"));
    return Done({{"value", QJsonValue::fromVariant(value)}});
  }
  if (cmd == QLatin1String("set"))
    return Fail(QStringLiteral("set is refused: a user cannot set a property; click, type or choose instead"));
  if (cmd == QLatin1String("click")) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button) return Fail(QStringLiteral("not a button"));
    if (const std::string why = fd::test::Unreachable(button); !why.empty()) return Fail(QString::fromStdString(why));
    Later(button, [button] { Late("click", fd::test::Click(button)); });
    return Done();
  }
  if (cmd == QLatin1String("check")) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || !button->isCheckable()) return Fail(QStringLiteral("not a check box or radio button"));
    const bool on = request.value("checked").toBool(true);
    if (button->isChecked() == on) return Done();
    if (const std::string why = fd::test::Unreachable(button); !why.empty()) return Fail(QString::fromStdString(why));
    Later(button, [button, on] {
      if (button->isChecked() != on) Late("check", fd::test::Click(button));
    });
    return Done();
  }
  if (cmd == QLatin1String("set_text")) {
    const QString text = request.value("text").toString();
    if (auto* e = qobject_cast<QLineEdit*>(widget)) {
      // Typed, not set: the edit's own "edited" signal fires as for a user.
      Later(e, [e, text] {
        Focus(e);
        e->selectAll();
        if (text.isEmpty()) e->del(); else e->insert(text);
      });
    } else if (auto* c = qobject_cast<QComboBox*>(widget); c && c->isEditable()) {
      Later(c, [c, text] { c->setEditText(text); });
    } else if (auto* t = qobject_cast<QTextEdit*>(widget)) {
      Later(t, [t, text] { t->setPlainText(text); });
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(widget)) {
      Later(p, [p, text] { p->setPlainText(text); });
    } else if (auto* s = qobject_cast<QAbstractSpinBox*>(widget)) {
      Later(s, [s, text] {
        Focus(s);
        s->selectAll();
        if (auto* line = s->findChild<QLineEdit*>()) line->insert(text);
        s->interpretText();
      });
    } else {
      return Fail(QStringLiteral("not a text control"));
    }
    return Done();
  }
  if (cmd == QLatin1String("choose")) {
    // An entry of a combo box by its text; the box's "activated" signals
    // fire as for a choice of the user.
    auto* c = qobject_cast<QComboBox*>(widget);
    if (!c) return Fail(QStringLiteral("not a combo box"));
    const int index = c->findText(request.value("text").toString());
    if (index < 0) return Fail(QStringLiteral("no entry \"%1\"").arg(request.value("text").toString()));
    if (const std::string why = fd::test::Unreachable(c); !why.empty()) return Fail(QString::fromStdString(why));
    Later(c, [c, index] { Late("choose", fd::test::Choose(c, index)); });
    return Done();
  }
  if (cmd == QLatin1String("key")) {
    QString text;
    const int key = KeyOf(request.value("key").toString(), &text);
    if (!key) return Fail(QStringLiteral("unknown key"));
    // To the window's focus widget, as the window system hands a key on.
    QWidget* top = widget->window();
    Later(top, [top, key] { Late("key", fd::test::Key(top, key)); });
    return Done();
  }
  if (cmd == QLatin1String("focus")) {
    Later(widget, [widget] { Focus(widget); });
    return Done();
  }
  if (cmd == QLatin1String("close")) {
    Later(widget, [widget] { widget->close(); });
    return Done();
  }

  // Item views: read the rows, select rows, open a row, its context menu.
  auto* view = qobject_cast<QAbstractItemView*>(widget);
  if (!view || !view->model()) return Fail(QStringLiteral("unknown command or not an item view: ") + cmd);
  QAbstractItemModel* model = view->model();
  if (cmd == QLatin1String("view")) {
    QJsonArray rows;
    DumpRows(view, QModelIndex(), QJsonArray(), 0, &rows);
    return Done({{"headers", Headers(model)}, {"rows", rows}});
  }
  const int column = request.value("column").toInt(0);
  QList<QPersistentModelIndex> targets;
  const QJsonValue rowsValue = request.value("rows");
  const QJsonArray wanted = rowsValue.isArray() ? rowsValue.toArray() : QJsonArray{request.value("row")};
  if (rowsValue.toString() == QLatin1String("all")) {
    for (int r = 0; r < model->rowCount(); ++r) targets.append(model->index(r, 0));
  } else {
    for (const QJsonValue& row : wanted) {
      const QModelIndex index = FindRow(model, row, column);
      if (!index.isValid())
        return Fail(QStringLiteral("no row ") + QString::fromUtf8(QJsonDocument(QJsonArray{row}).toJson(QJsonDocument::Compact)));
      targets.append(index);
    }
  }
  if (targets.isEmpty()) return Fail(QStringLiteral("no rows named"));
  if (const std::string why = fd::test::Unreachable(view->viewport()); !why.empty())
    return Fail(QString::fromStdString(why));
  if (cmd == QLatin1String("select")) {
    // A click on the first row, Ctrl and a click on each further one.
    Later(view, [view, targets] {
      Qt::KeyboardModifiers modifiers;
      for (const QPersistentModelIndex& index : targets) {
        if (!index.isValid()) continue;
        if (!Late("select", fd::test::ClickRow(view, index, modifiers))) return;
        modifiers = Qt::ControlModifier;
      }
    });
    return Done();
  }
  if (cmd == QLatin1String("check_rows")) {
    // A click on the check box of each row's first cell that is not as asked.
    const int state = request.value("checked").toBool(true) ? Qt::Checked : Qt::Unchecked;
    Later(view, [view, targets, state] {
      for (const QPersistentModelIndex& index : targets)
        if (index.isValid() && index.data(Qt::CheckStateRole).toInt() != state)
          if (!Late("check_rows", fd::test::ClickCheck(view, index))) return;
    });
    return Done();
  }
  const QPersistentModelIndex target = targets.first();
  if (cmd == QLatin1String("open") || cmd == QLatin1String("context_menu")) {
    // A double click on the row, or a click of the right button, where the
    // row is shown (its tree opened on the way).
    const bool open = cmd == QLatin1String("open");
    Later(view, [view, target, open] {
      if (!target.isValid()) return;
      const char* name = open ? "open" : "context_menu";
      if (!Late(name, fd::test::ClickRow(view, target))) return;
      const QRect row = view->visualRect(target).intersected(view->viewport()->rect());
      const fd::test::ClickAt at{row.center(), open ? Qt::LeftButton : Qt::RightButton};
      Late(name, open ? fd::test::DoubleClick(view->viewport(), at) : fd::test::Click(view->viewport(), at));
    });
    return Done();
  }
  return Fail(QStringLiteral("unknown command: ") + cmd);
}

}  // namespace fd::uidriver
