// Start-up and end of the program, without the message loop (the program file runs it).
#pragma once

#include <functional>

// Creates the windows in their order (each window's create handler runs after its instance
// variable is set), installs the engine host, places the tool windows and shows main and
// grafika, then the main window maximised, and handles the events that showing brings. Needs a
// QApplication. `on_main_window_closed` runs after the main window's close handler, whenever the
// main window closes: also during start-up, before any message loop runs. The tool windows are
// placed again whenever their frames become known.
void start_program(std::function<void()> on_main_window_closed = {});

// Moves main and grafika, stacked, to the main window's right edge and funkce_upravy to its
// bottom left, from the outer sizes of the windows.
void place_tool_windows();

// Closes the main window (its close handler releases the shared state, once) and destroys
// every window; the instance variables become nil.
void end_program();
