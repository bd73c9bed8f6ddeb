// A small program for the driver's own test: a main window with a command,
// a line edit, a button that asks a question in a modal message box, a
// two-level list with a context menu and a check box, a combo box, a
// button laid out with no height, and a label that reports what
// happened.
#include <QAction>
#include <QComboBox>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setObjectName("fixture");
  window.setWindowTitle("Driver fixture");
  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  auto* edit = new QLineEdit;
  edit->setObjectName("1001");
  auto* ask = new QPushButton("&Ask");
  auto* status = new QLabel("idle");
  status->setObjectName("status");
  auto* tree = new QTreeView;
  tree->setObjectName("tree");
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  auto* model = new QStandardItemModel(0, 2, tree);
  model->setHorizontalHeaderLabels({"Name", "Address"});
  for (const char* group : {"north", "south"}) {
    auto* top = new QStandardItem(group);
    for (int i = 1; i <= 2; ++i)
      top->appendRow({new QStandardItem(QString("%1-%2").arg(group).arg(i)),
                      new QStandardItem(QString("10.0.0.%1").arg(i))});
    model->appendRow({top, new QStandardItem});
  }
  model->item(1)->setCheckable(true);  // "south"
  tree->setModel(model);
  auto* mode = new QComboBox;
  mode->setObjectName("mode");
  mode->addItems({"fast", "slow"});
  // A hidden control of the same name comes first: the visible one is meant.
  auto* hidden = new QLineEdit;
  hidden->setObjectName("1001");
  layout->addWidget(hidden);
  hidden->hide();
  layout->addWidget(edit);
  layout->addWidget(ask);
  layout->addWidget(status);
  // A button laid out with no height: visible, and out of the user's reach.
  auto* squeezed = new QPushButton("&Squeezed");
  squeezed->setFixedHeight(0);
  layout->addWidget(squeezed);
  layout->addWidget(tree);
  layout->addWidget(mode);
  window.setCentralWidget(central);

  QObject::connect(edit, &QLineEdit::textEdited, status, [status](const QString& t) { status->setText("typed " + t); });
  QObject::connect(ask, &QPushButton::clicked, status, [&window, status] {
    const auto answer = QMessageBox::question(&window, "Question", "Go on?");
    status->setText(answer == QMessageBox::Yes ? "yes" : "no");
  });
  QObject::connect(tree, &QTreeView::doubleClicked, status,
                   [status](const QModelIndex& index) { status->setText("opened " + index.data().toString()); });
  QObject::connect(mode, &QComboBox::textActivated, status, [status](const QString& t) { status->setText("chose " + t); });
  QObject::connect(model, &QStandardItemModel::itemChanged, status, [status](QStandardItem* item) {
    status->setText(item->text() + (item->checkState() == Qt::Checked ? " checked" : " unchecked"));
  });
  // The context menu runs modally and acts on the item its exec() answers.
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(tree, &QTreeView::customContextMenuRequested, status, [tree, status](const QPoint& at) {
    QMenu menu;
    menu.addAction("&Rename")->setData(77);
    menu.addAction("&Remove")->setData(78);
    const QAction* chosen = menu.exec(tree->viewport()->mapToGlobal(at));
    status->setText(chosen ? QString("menu %1 %2").arg(chosen->data().toInt()).arg(tree->currentIndex().data().toString())
                           : QString("menu none"));
  });
  QAction* command = window.menuBar()->addMenu("&File")->addAction("&Count rows\tCtrl+R");
  command->setData(4242);
  window.menuBar()->addMenu("&Edit")->addAction("&Undo")->setEnabled(false);
  QObject::connect(command, &QAction::triggered, status, [status, model] {
    status->setText(QString("rows %1").arg(model->rowCount()));
  });
  window.show();
  return app.exec();
}
