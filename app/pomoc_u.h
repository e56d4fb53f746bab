// The help window: a browser of the local help pages.
#pragma once

#include <QWidget>

class QTextBrowser;

class Tpomoc : public QWidget {
 public:
  explicit Tpomoc(QWidget* parent = nullptr);

  QTextBrowser* browser = nullptr;
};
