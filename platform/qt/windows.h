// Windows: tool windows, outer geometry (frame, caption and menu bar included), fonts, the
// screen's pixels per inch.
#pragma once

#include <QFont>
#include <QMargins>
#include <QSize>
#include <functional>

class QRect;
class QWidget;

// A tool window with a small caption. Stay-on-top windows float above the other windows of the
// program. A fixed-size window gets this client size and cannot be resized by the user; a
// sizeable one starts at it. Its close button only hides it (it is never destroyed before the
// end of the program).
enum class ToolWindowSize { fixed, sizeable };
void make_tool_window(QWidget* window, QSize client, ToolWindowSize sizing, bool stay_on_top);

// A modal window (a dialog, a message box) opens in front of every window of the program, the
// stay-on-top tool windows and the help window included, and takes the keyboard focus: hidden
// behind one of them it would block them all with nothing visible to answer. Call it before the
// window is shown; it holds for every later showing.
void open_in_front(QWidget* window);

// Outer geometry of a window: frame and caption included (the menu bar lies inside the window),
// with the frame the window manager has given it (frame_margins). Before a window has been
// shown once, its frame is not known and counts as 0.
QRect outer_geometry(const QWidget* window);
int outer_width(const QWidget* window);
int outer_height(const QWidget* window);
int outer_left(const QWidget* window);
int outer_top(const QWidget* window);
// Moves a window so that its outer edge stands at left, top, and gives it this outer size
// (also a fixed-size window). Before its frame is known, the window manager puts the frame at
// left, top when it maps the window, and the size is the client's until the frame is known.
void set_outer_bounds(QWidget* window, int left, int top, int width, int height);
void set_outer_height(QWidget* window, int height);

// The frame the window manager gives a window, as known now: 0 before it has been shown and
// framed, offscreen and without a window manager.
QMargins frame_margins(const QWidget* window);
// Runs `on_change` whenever the window's frame becomes known or changes: the window manager
// frames a window only after it is shown, so sizes and places computed from outer sizes before
// that must be computed again. A window without a frame (hidden, or with no window manager)
// keeps the frame it last had. The callbacks run in the order they were given.
void on_frame_change(QWidget* window, std::function<void()> on_change);
// Forgets the callbacks of on_frame_change, as the windows they reach go away.
void forget_frame_changes(QWidget* window);
// Gives a window this outer size now and again when its frame becomes known or changes, so
// that it keeps the designed outer size, frame included.
void keep_outer_size(QWidget* window, QSize outer);

// The window fonts: the design's "MS Sans Serif" becomes the system's sans-serif UI font at
// this pixel height; "Arial Black" becomes a bold sans serif.
QFont ui_font(int pixel_size, bool bold = false);
QFont black_title_font(int pixel_size);
// The same font with another pixel size or weight, for a control that differs from its window.
QFont with_pixel_size(QFont font, int pixel_size);
QFont bold(QFont font);

// The screen's pixels per inch (logical), as the engine's scale takes them.
int screen_pixels_per_inch();
