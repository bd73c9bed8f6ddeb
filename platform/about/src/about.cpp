/*
 * Builds the About box from the product identity settings as a column of labels above an OK
 * button, and can run it modally. ShowDialog goes through CreateDialog, so both entry points give
 * the same box. The labels carry object names by which they can be looked up.
 */
#include "BlAbout.h"

#include "OemKit.h"

#include <fd/ui.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace NBlAbout {
namespace {

// An empty link name falls back to the address as visible text. Both parts are escaped because the
// label is rich text: an "&" in the address becomes "&amp;" and cannot break the markup.
QLabel* link_label(const NOemKit::CHyperLink& link, QWidget* parent) {
  QString url = QString::fromUtf8(link.m_lpszUrl);
  QString name = QString::fromUtf8(link.m_lpszName);
  auto* label = new QLabel(parent);
  label->setObjectName("link");
  label->setTextFormat(Qt::RichText);
  label->setText(QStringLiteral("<a href=\"%1\">%2</a>")
                     .arg(url.toHtmlEscaped(), (name.isEmpty() ? url : name).toHtmlEscaped()));
  label->setOpenExternalLinks(true);  // opens in the desktop's browser
  return label;
}

}  // namespace

QDialog* CreateDialog(const char* title, QWidget* parent, bool show_links) {
  auto* dialog = new QDialog(parent);
  dialog->setWindowTitle(QString::fromUtf8(title ? title : ""));
  auto* layout = new QVBoxLayout(dialog);

  auto* name = new QLabel(QString::fromUtf8(NOemKit::GetOemInfoString("ProductName")), dialog);
  name->setObjectName("name");
  QFont big = name->font();
  big.setBold(true);
  // Scales the desktop's own font size instead of fixing one: 10 pt becomes 13 pt.
  big.setPointSizeF(big.pointSizeF() * 1.3);
  name->setFont(big);
  layout->addWidget(name);

  auto* version = new QLabel(
      QObject::tr("Version %1").arg(QString::fromUtf8(NOemKit::GetOemInfoString("ProductVersion"))),
      dialog);
  version->setObjectName("version");
  layout->addWidget(version);

  auto* vendor = new QLabel(QString::fromUtf8(NOemKit::GetOemInfoString("VendorName")), dialog);
  vendor->setObjectName("vendor");
  layout->addWidget(vendor);

  if (show_links) {
    layout->addWidget(link_label(NOemKit::c_objProductHomePage, dialog));
    layout->addWidget(link_label(NOemKit::c_objVendorHomePage, dialog));
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
  layout->addWidget(buttons);
  // Runs last, when the title and all widgets are in place.
  fd::ui::fit_caption(dialog);
  return dialog;
}

void ShowDialog(const char* title, void* /*resources*/, QWidget* parent, bool show_links) {
  QDialog* dialog = CreateDialog(title, parent, show_links);
  dialog->exec();
  // Deleting here matters with a parent too: the box would otherwise stay in memory until the
  // parent goes.
  delete dialog;
}

}  // namespace NBlAbout
