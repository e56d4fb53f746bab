// The one guard that every event handler runs in, and the default error dialog.
//
// A handler bound to a Qt signal must never let an exception into Qt's event loop. Bind every
// handler through the helpers of controls.h (or wrap it with `guarded`): a platform error
// (EPlatformError: text that is no number, a division by zero of the drawing, a file that
// cannot be written) or any other std::exception ends the command where it was raised and
// shows its text in the default error dialog; what the command had done before stays done.
//
// From code, run another command by calling its handler method directly (for example
// `forms::grafika->b_kresli_grafClick(this)`), never through QAbstractButton::click(): so an
// error travels up through the calling command to the outermost guard and stops it there.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>

// Shows the default error dialog with this text (UTF-8): a modal message box with a stop icon,
// or, while a test has set a hook, the hook instead.
void show_error_dialog(const std::string& text);

// Tests: while set, show_error_dialog calls the hook instead of opening a modal box.
// Nil puts the modal box back.
using ErrorDialogHook = std::function<void(const std::string& text)>;
void set_error_dialog_hook(ErrorDialogHook hook);

// Runs the action now; an exception it raises goes to the error dialog and no further.
void run_guarded(const std::function<void()>& action);

// Wraps a handler so that it runs guarded; the result can be connected to any Qt signal. The
// handler gets the signal's arguments when it takes them, and none otherwise.
template <class Handler>
auto guarded(Handler handler) {
  return [handler = std::move(handler)](auto&&... args) {
    run_guarded([&] {
      if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>) {
        handler(std::forward<decltype(args)>(args)...);
      } else {
        handler();
      }
    });
  };
}
