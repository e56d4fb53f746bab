// The Taylor dialog under its own modal loop, with the keys pressed on the real keyboard: it has
// no default button, so Enter makes no polynomial; Esc and "Storno" close it without one, and
// "Vytvoř" makes it.
#include <QPushButton>
#include <QTest>
#include <functional>
#include <string>

#include "controls.h"
#include "desktop_fixture.h"
#include "modal_loop.h"
#include "taylor_u.h"
#include "zasfce.h"

namespace {

using TaylorDialogOnDesktop = DesktopFixture;

// What became of one opening of the dialog.
struct Opening {
  bool active = false;
  bool default_button = true;  // whether either button was the default one
  bool open_after_enter = false;
  bool closed = false;
};

// Opens the dialog from the function list window's button; once it is active, presses Enter
// (on the control that has the focus at the opening, then on "Vytvoř" with the focus on it) and
// then does `then`.
Opening open_dialog(const std::function<void(TTaylor_f&)>& then) {
  Opening seen;
  modal_loop::when_modal_opens([&seen, &then](QWidget& window) {
    auto& dialog = static_cast<TTaylor_f&>(window);
    seen.active = modal_loop::becomes_active(&dialog);
    seen.default_button = dialog.b_OK->isDefault() || dialog.b_storno->isDefault();
    modal_loop::press_key("Return");
    QTest::qWait(200);
    dialog.b_OK->setFocus();
    modal_loop::press_key("Return");
    QTest::qWait(200);
    seen.open_after_enter = dialog.isVisible();
    then(dialog);
    seen.closed = x_desktop::wait_until([&dialog] { return !dialog.isVisible(); }, 3000);
  });
  forms::funkce_upravy->b_taylor->click();
  return seen;
}

TEST_F(TaylorDialogOnDesktop, EnterMakesNoPolynomialWhileEscStornoAndVytvorKeepTheirWays) {
  modal_loop::add_function(QStringLiteral("sin(x)"));
  ASSERT_EQ(function_list->count, 1);
  const int lines_before = forms::Form1->error_box->line_count();
  struct Case {
    const char* name;
    std::function<void(TTaylor_f&)> then;
    int functions_after;
  };
  const Case cases[] = {
      {"Esc", [](TTaylor_f&) { modal_loop::press_key("Escape"); }, 1},
      {"Storno", [](TTaylor_f& dialog) { QTest::mouseClick(dialog.b_storno, Qt::LeftButton); }, 1},
      {"Vytvoř", [](TTaylor_f& dialog) { QTest::mouseClick(dialog.b_OK, Qt::LeftButton); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Opening seen = open_dialog(c.then);
    EXPECT_TRUE(seen.active);
    EXPECT_FALSE(seen.default_button);
    EXPECT_TRUE(seen.open_after_enter) << "Enter closed the dialog";
    EXPECT_TRUE(seen.closed);
    EXPECT_EQ(function_list->count, c.functions_after);
  }
  // Only "Vytvoř" wrote a line.
  EXPECT_EQ(forms::Form1->error_box->line_count(), lines_before + 1);
  EXPECT_EQ(forms::Form1->error_box->lines().last(),
            QString::fromUtf8("> Polynom stupně 2 v bodě 0 vytvořen"));
}

}  // namespace
