#include "windows.h"

#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

void make_tool_window(QWidget* window, QSize client, ToolWindowSize sizing, bool stay_on_top) {
  Qt::WindowFlags flags = Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint;
  if (stay_on_top) flags |= Qt::WindowStaysOnTopHint;
  window->setWindowFlags(flags);
  if (sizing == ToolWindowSize::fixed) {
    window->setFixedSize(client);
  } else {
    window->resize(client);
  }
}

namespace {

// Brings its window in front whenever it is shown. The show event comes before the window is
// mapped, so:
// - the window is made transient for the whole program rather than for its parent alone: the
//   window manager then keeps it above every window of the program, also when the user clicks
//   one of those it blocks (a modal window transient for one window is stacked with that window
//   and falls behind the others when they are raised);
// - it is raised, and its activation is passed on by Qt once the window is mapped.
class InFrontWhenShown : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* window = static_cast<QWidget*>(watched);
      if (QWindow* native = window->windowHandle()) native->setTransientParent(nullptr);
      window->raise();
      window->activateWindow();
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void open_in_front(QWidget* window) {
  // The tool windows and the help window stay on top: a modal window in front of them must
  // stay on top as well.
  if (!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  }
  constexpr const char* kInFrontWhenShown = "in_front_when_shown";
  if (!window->property(kInFrontWhenShown).toBool()) {
    window->installEventFilter(new InFrontWhenShown(window));
    window->setProperty(kInFrontWhenShown, true);
  }
}

namespace {

QSize frame_extra(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return {outer.width() - inner.width(), outer.height() - inner.height()};
}

bool fixed_size(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

}  // namespace

int outer_width(const QWidget* window) { return window->frameGeometry().width(); }
int outer_height(const QWidget* window) { return window->frameGeometry().height(); }
int outer_left(const QWidget* window) { return window->frameGeometry().left(); }
int outer_top(const QWidget* window) { return window->frameGeometry().top(); }

void set_outer_bounds(QWidget* window, int left, int top, int width, int height) {
  const QSize extra = frame_extra(window);
  const QSize client(width - extra.width(), height - extra.height());
  if (fixed_size(window)) {
    window->setFixedSize(client);
  } else {
    window->resize(client);
  }
  window->move(left, top);  // a window's position is that of its frame
}

void set_outer_height(QWidget* window, int height) {
  set_outer_bounds(window, outer_left(window), outer_top(window), outer_width(window), height);
}

QFont ui_font(int pixel_size, bool bold) {
  // Arial's metrics come closest to the design's font, so the captions fit their places; the
  // system's UI font stands behind it.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), font.family()});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  return font;
}

QFont black_title_font(int pixel_size) {
  QFont font(QStringLiteral("Arial Black"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixel_size);
  font.setBold(true);
  return font;
}

QFont with_pixel_size(QFont font, int pixel_size) {
  font.setPixelSize(pixel_size);
  return font;
}

QFont bold(QFont font) {
  font.setBold(true);
  return font;
}

int screen_pixels_per_inch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 96;
  return static_cast<int>(std::lround(screen->logicalDotsPerInch()));
}
