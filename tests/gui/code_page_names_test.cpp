// Function names are kept in the formulas' code page (Windows-1250): a character outside it
// reads "?" alike in both function combo boxes, the name field, the legend and the listing.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <string>

#include "cp1250.h"
#include "kresba.h"
#include "main_ovl.h"
#include "recording_canvas.h"
#include "window_helpers.h"
#include "zasfce.h"

namespace {

class CodePageNames : public WindowsFixture {
 protected:
  // The name is pasted, so that a character beyond the basic plane arrives whole.
  void add_named(const QString& name, const QString& formula) {
    open_add_dialog([&](Tpridani_fce& dialog) {
      retype(dialog.e_vzorec, formula);
      QGuiApplication::clipboard()->setText(name);
      dialog.e_jmeno->clear();
      dialog.e_jmeno->paste();
      click(dialog.OKBtn);
    });
  }

  // The name in the legend box of the first function, as drawn.
  static QString legend_name() {
    TRecordingCanvas surface;
    draw_graph(0, 0, 400, 0, 0, 300, surface);
    for (const std::string& call : surface.only("TextOut")) {
      const std::size_t end = call.rfind(" = ");
      if (end == std::string::npos) continue;
      const std::size_t start = call.find(' ', call.find(' ', 8) + 1) + 1;  // after x and y
      return QString::fromStdString(cp1250_to_utf8(call.substr(start, end - start)));
    }
    return {};
  }

  // Where the name shows, in the order: list combo box item and text, toolbar combo box item
  // and text, the list window's name field, the legend, the listing.
  QStringList name_everywhere() {
    click(main_window().b_vypis);
    const QString listed = message_lines().last().section('"', 1, 1).section(" = ", 0, 0);
    return {list_window().c_seznam->itemText(0), list_window().c_seznam->currentText(),
            toolbar_combo().itemText(0),         toolbar_combo().currentText(),
            list_window().e_jmeno->text(),       legend_name(),
            listed};
  }
};

TEST_F(CodePageNames, ANameReadsTheSameInBothComboBoxesTheFieldTheLegendAndTheListing) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const Case cases[] = {
      {"ж(x)", "?(x)"},      // Cyrillic: outside the code page
      {"😀(x)", "?(x)"},     // outside the basic plane: one character, one "?"
      {"řeč€(x)", "řeč€(x)"},  // Czech letters and the euro sign are in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    forms::Form1->Novdokument1->trigger();
    add_named(QString::fromUtf8(c.typed), "x");
    ASSERT_EQ(function_list->count, 1);
    const QString shown = QString::fromUtf8(c.shown);
    EXPECT_EQ(name_everywhere(), QStringList(7, shown));
  }
}

TEST_F(CodePageNames, ARenameByEnterShowsTheNameAsTheDocumentHoldsIt) {
  add_named("f(x)", "x");
  retype(list_window().e_jmeno, QString::fromUtf8("ж2(x)"));
  press_enter(list_window().e_jmeno);
  EXPECT_EQ(cp1250_to_utf8(selected_function->name), "?2(x)");
  EXPECT_EQ(list_window().c_seznam->itemText(0), QStringLiteral("?2(x)"));
  EXPECT_EQ(list_window().c_seznam->currentText(), QStringLiteral("?2(x)"));
  EXPECT_EQ(legend_name(), QStringLiteral("?2(x)"));
  EXPECT_EQ(toolbar_combo().itemText(0), QStringLiteral("f(x)"));  // the toolbar keeps the name it was added with
}

}  // namespace
