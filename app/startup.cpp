#include "startup.h"

#include <QApplication>
#include <memory>
#include <type_traits>

#include "busy_cursor.h"
#include "credits_u.h"
#include "dialog_upravy_u.h"
#include "dorvanka.h"
#include "engine_host.h"
#include "forms.h"
#include "grafika_ovl.h"
#include "kresba.h"
#include "main_ovl.h"
#include "objekty.h"
#include "pomoc_u.h"
#include "pridej_fci.h"
#include "seznam_fci.h"
#include "taylor_u.h"
#include "windows.h"

namespace forms {

TForm1* Form1 = nullptr;
Tgrafika* grafika = nullptr;
Tmain* main = nullptr;
Tpridani_fce* pridani_fce = nullptr;
Tfunkce_upravy* funkce_upravy = nullptr;
Tcredits* credits = nullptr;
Tpomoc* pomoc = nullptr;
Tdialog_uprav* dialog_uprav = nullptr;
TTaylor_f* Taylor_f = nullptr;

namespace {
std::vector<QWidget*> creation_order;
}

const std::vector<QWidget*>& created() { return creation_order; }

}  // namespace forms

namespace {

template <class Form>
concept HasCreateHandler = requires(Form form) { form.FormCreate(); };

// Creates a window and stores it in its instance variable before its create handler runs, as
// the handlers reach windows, their own included, through these variables. Every window but
// the main one belongs to the main window, which stands under them.
template <class Form>
void create_form(Form*& instance) {
  instance = new Form(forms::Form1);
  forms::creation_order.push_back(instance);
  if constexpr (HasCreateHandler<Form>) instance->FormCreate();
}

template <class Form>
void destroy_form(Form*& instance) {
  delete instance;
  instance = nullptr;
}

}  // namespace

void place_tool_windows() {
  const int W = outer_width(forms::Form1);
  const int H = outer_height(forms::Form1);
  Tmain* main = forms::main;
  Tgrafika* grafika = forms::grafika;
  Tfunkce_upravy* funkce_upravy = forms::funkce_upravy;
  set_outer_bounds(main, W - outer_width(main) - 5, 40, outer_width(main), outer_height(main));
  set_outer_bounds(grafika, W - outer_width(grafika) - 5, outer_height(main) + 40,
                   outer_width(grafika), outer_height(grafika));
  set_outer_bounds(funkce_upravy, 0, H - outer_height(funkce_upravy) - 70,
                   outer_width(funkce_upravy), outer_height(funkce_upravy));
}

void start_program() {
  install_host(&application_host());
  create_form(forms::Form1);
  create_form(forms::grafika);
  create_form(forms::main);
  create_form(forms::pridani_fce);
  create_form(forms::funkce_upravy);
  create_form(forms::credits);
  create_form(forms::pomoc);
  create_form(forms::dialog_uprav);
  create_form(forms::Taylor_f);
  install_graph_switches(forms::grafika);
  install_cursor_hook(set_hourglass_cursor);
  place_tool_windows();
  forms::main->show();
  forms::grafika->show();
  forms::Form1->showMaximized();
  // A window's frame is known only once it is shown: place again with the true outer sizes.
  QApplication::processEvents();
  place_tool_windows();
}

void end_program() {
  if (forms::Form1 != nullptr) forms::Form1->close();
  install_graph_switches(nullptr);
  install_cursor_hook(nullptr);
  destroy_form(forms::Taylor_f);
  destroy_form(forms::dialog_uprav);
  destroy_form(forms::pomoc);
  destroy_form(forms::credits);
  destroy_form(forms::funkce_upravy);
  destroy_form(forms::pridani_fce);
  destroy_form(forms::main);
  destroy_form(forms::grafika);
  destroy_form(forms::Form1);
  forms::creation_order.clear();
  install_host(nullptr);
}
