/*
 * Turns Qt's override-cursor stack into an on/off switch: on pushes or replaces the top entry, off
 * pops all, even those pushed elsewhere.
 */
#include "busy_cursor.h"

#include <QApplication>
#include <QCursor>

void set_hourglass_cursor(bool hourglass) {
  // The cast also fails for a console-only QCoreApplication.
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return;
  if (hourglass) {
    if (QApplication::overrideCursor() == nullptr) {
      QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
      QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
    }
  } else {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
  }
}
