// What a user does with the small tool window, the add dialog and the function list window,
// and what the tests read back from the screen: shared by the tests of those windows.
#pragma once

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

#include "app_fixture.h"
#include "dorvanka.h"
#include "grafika_ovl.h"
#include "main_ovl.h"
#include "objekty.h"
#include "pridej_fci.h"
#include "seznam_fci.h"
#include "timage.h"

// Readable texts in the failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

class WindowsFixture : public AppFixture {
 protected:
  static Tmain& main_window() { return *forms::main; }
  static Tpridani_fce& add_dialog() { return *forms::pridani_fce; }
  static Tfunkce_upravy& list_window() { return *forms::funkce_upravy; }
  static QComboBox& toolbar_combo() { return *forms::Form1->c_seznam_fci; }

  static void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }

  // Replaces a field's text as a user does: select all, type the new text.
  static void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Delete);
    type_text(field, text);
  }

  static void press_enter(QWidget* widget) { QTest::keyClick(widget, Qt::Key_Return); }

  // Presses "přidej funkci"; while the add dialog is open, `in_dialog` works in it (the
  // dialog's own colour dialog is answered by `colour_answer`, if set).
  void open_add_dialog(const std::function<void(Tpridani_fce&)>& in_dialog) {
    answer_modal = [this, in_dialog](QDialog& dialog) {
      if (auto* colours = qobject_cast<QColorDialog*>(&dialog)) {
        if (colour_answer) colour_answer(*colours);
        return;
      }
      in_dialog(static_cast<Tpridani_fce&>(dialog));
    };
    click(main_window().b_pridej);
    answer_modal = nullptr;
  }

  // Adds a function through the dialog: types the formula and presses OK (Enter).
  void add_function(const QString& formula) {
    open_add_dialog([&formula](Tpridani_fce& dialog) {
      retype(dialog.e_vzorec, formula);
      click(dialog.OKBtn);
    });
  }

  // Answers the next colour dialogs with this colour, confirmed or cancelled.
  void answer_colour_dialog(QColor colour, bool confirm) {
    colour_answer = [colour, confirm](QColorDialog& dialog) {
      dialog.setCurrentColor(colour);
      if (confirm) {
        dialog.accept();
      } else {
        dialog.reject();
      }
    };
  }

  // Answers the next colour dialog shown on its own (not from inside the add dialog).
  void answer_lone_colour_dialog(QColor colour, bool confirm) {
    answer_colour_dialog(colour, confirm);
    answer_modal = [this](QDialog& dialog) {
      if (auto* colours = qobject_cast<QColorDialog*>(&dialog)) colour_answer(*colours);
    };
  }

  // Picks an item of a combo box's drop-down list with the mouse.
  static void pick_item(QComboBox* combo, int index) {
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QRect item = list->visualRect(list->model()->index(index, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QApplication::processEvents();
  }

  static QStringList items(const QComboBox& combo) {
    QStringList result;
    for (int i = 0; i < combo.count(); ++i) result << combo.itemText(i);
    return result;
  }

  // Whether the ten function commands (five menu items, five toolbar buttons) are enabled;
  // -1 when they disagree.
  static int function_commands_enabled() {
    TForm1& form = *forms::Form1;
    int enabled = 0;
    for (QAction* item :
         {form.bm_Uprav, form.bm_Derivuj, form.bm_tecna, form.bm_Smaz, form.bm_taylor}) {
      enabled += item->isEnabled() ? 1 : 0;
    }
    for (QToolButton* button : {form.ToolButton8, form.ToolButton9, form.ToolButton11,
                                form.ToolButton12, form.ToolButton14}) {
      enabled += button->isEnabled() ? 1 : 0;
    }
    if (enabled == 0) return 0;
    return enabled == 10 ? 1 : -1;
  }

  // ---- the drawing area ----
  static QImage picture() { return forms::Form1->platno->Picture().copy(); }
  static QImage picture_shown() {
    const TImage& platno = *forms::Form1->platno;
    return picture().copy(0, 0, platno.width(), platno.height());
  }

  // Where the point (x, y) of the view centred at 0, 0 with a unit of 1 cm lies in platno.
  static QPoint point_on_platno(double x, double y) {
    const TImage& platno = *forms::Form1->platno;
    const double k = scale.px_per_unit;
    const int w = platno.width();
    const int h = platno.height();
    return {w / 2 + static_cast<int>(std::lround(x * k)),
            (h - h / 2) - static_cast<int>(std::lround(y * k))};
  }

  // Whether a pixel of this colour lies within `radius` pixels of the point.
  static bool colour_near(const QImage& image, QPoint at, QRgb colour, int radius = 3) {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const QPoint p = at + QPoint(dx, dy);
        if (image.valid(p) && (image.pixel(p) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
      }
    }
    return false;
  }

  std::function<void(QColorDialog&)> colour_answer;
};
