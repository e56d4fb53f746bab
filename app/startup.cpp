#include "startup.h"

#include <QApplication>
#include <QEvent>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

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

namespace {

// The main window's outer size that the tool windows' places were last computed from.
QSize main_window_outer_placed_for;

void place_list_window() {
  const int H = outer_height(forms::Form1);
  Tfunkce_upravy* funkce_upravy = forms::funkce_upravy;
  set_outer_bounds(funkce_upravy, 0, H - outer_height(funkce_upravy) - 70,
                   outer_width(funkce_upravy), outer_height(funkce_upravy));
}

// The window manager frames main and grafika only after they are shown, and funkce_upravy at
// its first showing: the places computed before from frameless outer sizes are computed again
// with the true frames as soon as Qt knows them. Showing funkce_upravy for the first time puts
// only that window right; main and grafika stay where the user may have moved them.
void place_again_when_frames_arrive() {
  on_frame_change(forms::main, place_tool_windows);
  on_frame_change(forms::grafika, place_tool_windows);
  on_frame_change(forms::funkce_upravy, place_list_window);
}

// The maximised main window's outer size is the window manager's to settle after it is shown
// (its frame, the work area), in steps that come after the tool windows' frames or before. As
// long as the main window stays in the maximised state it starts in, the tool windows follow
// every change of its outer size; from its first restore on they keep their places.
class FollowTheMaximisedMainWindow : public QObject {
 public:
  explicit FollowTheMaximisedMainWindow(QWidget* form)
      : QObject(form), form_(form) {
    setObjectName(QStringLiteral("follow_the_maximised_main_window"));
    form->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != form_) return false;
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowStateChange && !form_->isMaximized()) {
      deleteLater();
      form_->removeEventFilter(this);
    } else if ((type == QEvent::Move || type == QEvent::Resize) && form_->isMaximized() &&
               outer_geometry(form_).size() != main_window_outer_placed_for) {
      place_tool_windows();
    }
    return false;
  }

 private:
  QWidget* form_;
};

void stop_following_the_main_window() {
  delete forms::Form1->findChild<QObject*>(QStringLiteral("follow_the_maximised_main_window"),
                                           Qt::FindDirectChildrenOnly);
}

}  // namespace

void place_tool_windows() {
  main_window_outer_placed_for = outer_geometry(forms::Form1).size();
  const int W = outer_width(forms::Form1);
  Tmain* main = forms::main;
  Tgrafika* grafika = forms::grafika;
  set_outer_bounds(main, W - outer_width(main) - 5, 40, outer_width(main), outer_height(main));
  set_outer_bounds(grafika, W - outer_width(grafika) - 5, outer_height(main) + 40,
                   outer_width(grafika), outer_height(grafika));
  place_list_window();
}

void start_program(std::function<void()> on_main_window_closed) {
  install_host(&application_host());
  create_form(forms::Form1);
  forms::Form1->OnClosed = std::move(on_main_window_closed);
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
  place_again_when_frames_arrive();
  new FollowTheMaximisedMainWindow(forms::Form1);
  forms::main->show();
  forms::grafika->show();
  forms::Form1->showMaximized();
  QApplication::processEvents();
}

void end_program() {
  if (forms::Form1 != nullptr) {
    forms::Form1->close();
    stop_following_the_main_window();
  }
  for (QWidget* window : forms::creation_order) forget_frame_changes(window);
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
