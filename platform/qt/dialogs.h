// Modal windows: the runner with its test seam, buttons with a modal result, the colour dialog.
#pragma once

#include <QColor>
#include <functional>

#include "colors.h"

class QDialog;
class QPushButton;
class QWidget;

// Modal results as the dialogs use them.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;

// Shows the dialog modally and returns its modal result (mrNone when it was closed otherwise).
// While a test has set a hook, the dialog is shown without a nested event loop, the hook is
// called with it (it fills fields, presses buttons, or leaves the dialog open), and the dialog
// is hidden again afterwards if the hook left it open.
int ShowModal(QDialog& dialog);

using ModalHook = std::function<void(QDialog& dialog)>;
void set_modal_hook(ModalHook hook);  // nil: the real nested event loop again
bool modal_hook_set();

// A button with a modal result: a click runs the handler (guarded), then closes the dialog with
// that result, also when the handler ended in an error. Pass an empty handler for a button that
// only closes (Cancel). Bind the button's click through this and nothing else.
void bind_modal_button(QPushButton* button, QDialog* dialog, int modal_result,
                       std::function<void()> handler);

// Centres a window on the screen it is on (outer size).
void center_on_screen(QWidget* window);

// Colour conversions: TColor is 0x00BBGGRR.
QColor to_qcolor(TColor color);
TColor from_qcolor(const QColor& color);

// The colour dialog of a window: opens with the colour it last held (black at first) and keeps
// that colour when the user cancels. Execute returns whether the user confirmed.
// Under the modal hook the dialog handed to the hook is a QColorDialog: a test sets its current
// colour and calls accept() or reject().
class TColorDialog {
 public:
  TColor Color = clBlack;
  bool Execute(QWidget* parent = nullptr);
};
