// Formula fields take a text of any length, typed or pasted: a long formula is parsed whole,
// not cut at the edit control's default limit (32,767 characters).
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <cmath>
#include <functional>
#include <string>

#include "dialog_upravy_u.h"
#include "main_ovl.h"
#include "math_stuff.h"
#include "objekty.h"
#include "vystup.h"
#include "window_helpers.h"
#include "zasfce.h"

namespace {

constexpr int kLength = 40000;

// "((t+t)+(t+t))": 2^depth terms t in brackets, each sum of two halves.
QString balanced_sum(QChar t, int depth) {
  if (depth == 0) return QString(t);
  const QString half = balanced_sum(t, depth - 1);
  return QLatin1Char('(') + half + QLatin1Char('+') + half + QLatin1Char(')');
}

int balanced_length(int depth) { return 4 * (1 << depth) - 3; }

// A sum of exactly `length` characters (at least 5): balanced blocks of terms t, so that the
// tree stays shallow, joined by '+', and a power of ten for the last few characters; `terms`
// counts the t's and `number` is that power of ten. Cut after 32,767 characters it has a
// bracket left open.
QString long_sum(QChar t, int length, int& terms, double& number) {
  QString text;
  terms = 0;
  for (;;) {
    const int room = length - static_cast<int>(text.size()) - (text.isEmpty() ? 0 : 1);
    int depth = 14;
    while (depth >= 0 && room - balanced_length(depth) < 3) --depth;  // leave room for "+10"
    if (depth < 0) break;
    if (!text.isEmpty()) text += QLatin1Char('+');
    text += balanced_sum(t, depth);
    terms += 1 << depth;
  }
  const int digits = length - static_cast<int>(text.size()) - 1;
  text += QStringLiteral("+1") + QString(digits - 1, QLatin1Char('0'));
  number = std::pow(10.0, digits - 1);
  return text;
}

class LongFormula : public WindowsFixture {
 protected:
  static void paste_into(QLineEdit* field, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    field->clear();
    field->paste();
  }
};

TEST_F(LongFormula, AFormulaOf40000CharactersPastedIntoTheAddDialogIsAddedWhole) {
  int terms = 0;
  double number = 0;
  const QString formula = long_sum(QLatin1Char('x'), kLength, terms, number);
  ASSERT_EQ(formula.size(), kLength);
  QGuiApplication::clipboard()->setText(formula);
  int pasted = 0;
  open_add_dialog([&](Tpridani_fce& dialog) {
    dialog.t_sirkapera->setValue(0);  // no curve to sample: the test is about the text
    dialog.e_vzorec->clear();
    dialog.e_vzorec->setFocus();
    QTest::keyClick(dialog.e_vzorec, Qt::Key_V, Qt::ControlModifier);
    pasted = static_cast<int>(dialog.e_vzorec->text().size());
    click(dialog.OKBtn);
  });

  EXPECT_EQ(pasted, kLength);
  ASSERT_EQ(function_list->count, 1);
  const TNodeRef tree = function_list->head->next->tree;
  bool ok = true;
  x_node->node->value = 1;
  EXPECT_EQ(evaluate(tree->node, ok), terms + number);
  std::string text;
  formula_text(tree, 0, text);
  const QString text_form = QString::fromStdString(text);
  EXPECT_TRUE(message_lines().last() == "> vyraz \"" + text_form + "\" byl uspesne zpracovan");
  // The windows that show the formula show its whole text form.
  EXPECT_TRUE(list_window().e_vzorec->text() == text_form);
  answer_modal = [](QDialog& dialog) { dialog.reject(); };
  forms::Form1->bm_Uprav->trigger();
  EXPECT_TRUE(forms::dialog_uprav->e_vzorec->text() == text_form);
}

TEST_F(LongFormula, EveryFormulaFieldTakesTheWholePastedText) {
  int terms = 0;
  double number = 0;
  const QString constant = long_sum(QLatin1Char('1'), kLength, terms, number);
  add_function("a*x");  // the parameter a and its row in the editor
  TValueListEditor& parameters = *main_window().parametry_hod;
  parameters.setFocus();
  parameters.editItem(parameters.item(0, 1));
  auto* cell_editor = parameters.findChild<QLineEdit*>();
  ASSERT_NE(cell_editor, nullptr);

  struct Field {
    const char* name;
    QLineEdit* field;
  };
  const Field fields[] = {
      {"add dialog's formula", add_dialog().e_vzorec},
      {"function list window's formula", list_window().e_vzorec},
      {"properties dialog's formula", forms::dialog_uprav->e_vzorec},
      {"chosen point", main_window().e_bod},
      {"parameter value", cell_editor},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.name);
    paste_into(f.field, constant);
    EXPECT_EQ(f.field->text().size(), constant.size());  // a short message when it is cut
    EXPECT_TRUE(f.field->text() == constant);
  }

  // The parameter takes the value of the whole formula.
  press_enter(cell_editor);
  EXPECT_EQ(parameter_slot('a' - kParameterCharOffset)->node->value, terms + number);
}

}  // namespace
