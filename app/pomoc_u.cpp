/*
 * Shows local help pages in an embedded browser inside a fixed-size tool window; Navigate turns a
 * file path into a page or a not-found line.
 */
#include "pomoc_u.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

#include "controls.h"
#include "windows.h"

Tpomoc::Tpomoc(QWidget* parent) : QWidget(parent) {
  setObjectName("pomoc");
  setWindowTitle(QString::fromUtf8("Nápověda"));
  setFont(ui_font(11));
  make_tool_window(this, QSize(630, 397), ToolWindowSize::fixed, true);
  move(296, 181);

  browser = new QTextBrowser(this);
  browser->setObjectName("browser");
  browser->setOpenLinks(true);
  place(browser, 6, 8, 621, 384);
}

void Tpomoc::Navigate(const QString& address) {
  address_ = address;
  // Two separators side by side (a page below the root) name one folder, not a network host.
  const QString file = QDir::cleanPath(address);
  if (!QFileInfo(file).isFile()) {
    browser->setHtml(QString::fromUtf8("<p>Stránka nebyla nalezena: %1</p>").arg(address.toHtmlEscaped()));
    return;
  }
  const QUrl page = QUrl::fromLocalFile(file);
  // Setting a source that is already current would not read the file again. The not-found text
  // leaves source() unchanged, so reload also brings the last page back after it.
  if (browser->source() == page) {
    browser->reload();
  } else {
    browser->setSource(page);
  }
}
