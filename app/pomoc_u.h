// The help window: a browser of the local help pages.
#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

class Tpomoc : public QWidget {
 public:
  explicit Tpomoc(QWidget* parent = nullptr);

  QTextBrowser* browser = nullptr;

  // Shows the page at this file address in the browser, loaded anew also when it is the page
  // already shown. A missing file shows a line that names it.
  void Navigate(const QString& address);
  // The address last navigated to, as it was given.
  const QString& address() const { return address_; }

 private:
  QString address_;
};
