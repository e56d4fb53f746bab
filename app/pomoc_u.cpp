#include "pomoc_u.h"

#include <QTextBrowser>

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
