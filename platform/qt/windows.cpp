#include "windows.h"

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#if QT_CONFIG(xcb)
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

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

bool fixed_size(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

// Qt learns a window's frame with the move and resize events that follow the window manager's
// framing (a window shown for the first time, a maximised window restored), or on X when the
// window manager announces the frame (below); the watcher looks at the frame then and tells its
// callbacks when it has changed.
class FrameWatcher : public QObject {
 public:
  explicit FrameWatcher(QWidget* window);
  ~FrameWatcher() override;

  void add(std::function<void()> on_change) { callbacks_.push_back(std::move(on_change)); }
  WId window_id() const { return window_->internalWinId(); }

  void check_frame() {
    const QMargins frame = frame_margins(window_);
    if (frame.isNull() || frame == last_frame_) return;
    last_frame_ = frame;
    for (const std::function<void()>& on_change : callbacks_) on_change();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && may_bring_a_frame(event->type())) check_frame();
    return false;
  }

 private:
  static bool may_bring_a_frame(QEvent::Type type) {
    return type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show ||
           type == QEvent::WindowStateChange;
  }

  QWidget* window_;
  QMargins last_frame_;
  std::vector<std::function<void()>> callbacks_;
};

std::vector<FrameWatcher*>& frame_watchers() {
  static std::vector<FrameWatcher*> watchers;
  return watchers;
}

#if QT_CONFIG(xcb)
// An X window manager announces a new frame by setting the window's _NET_FRAME_EXTENTS; Qt
// reads the frame again when asked but sends no event of its own, and the move or resize
// events may all have come before. The announcement is passed on to the window's watcher,
// which looks once Qt has handled it.
class FrameAnnouncements : public QAbstractNativeEventFilter {
 public:
  explicit FrameAnnouncements(xcb_connection_t* connection) {
    static const char name[] = "_NET_FRAME_EXTENTS";
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (reply != nullptr) frame_extents_ = reply->atom;
    std::free(reply);
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || frame_extents_ == XCB_ATOM_NONE) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->atom != frame_extents_) return false;
    for (FrameWatcher* watcher : frame_watchers()) {
      if (watcher->window_id() != notify->window) continue;
      QMetaObject::invokeMethod(watcher, [watcher] { watcher->check_frame(); },
                                Qt::QueuedConnection);
    }
    return false;
  }

 private:
  xcb_atom_t frame_extents_ = XCB_ATOM_NONE;
};

void listen_to_frame_announcements() {
  static QCoreApplication* listening_in = nullptr;
  if (listening_in == QCoreApplication::instance()) return;
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  listening_in = QCoreApplication::instance();
  auto* announcements = new FrameAnnouncements(x11->connection());
  QCoreApplication::instance()->installNativeEventFilter(announcements);
  QObject::connect(QCoreApplication::instance(), &QObject::destroyed,
                   [announcements] { delete announcements; });
}
#else
void listen_to_frame_announcements() {}
#endif

FrameWatcher::FrameWatcher(QWidget* window) : QObject(window), window_(window) {
  setObjectName(QStringLiteral("frame_watcher"));
  window->installEventFilter(this);
  frame_watchers().push_back(this);
  listen_to_frame_announcements();
}

FrameWatcher::~FrameWatcher() {
  std::vector<FrameWatcher*>& watchers = frame_watchers();
  watchers.erase(std::remove(watchers.begin(), watchers.end(), this), watchers.end());
}

FrameWatcher* frame_watcher(QWidget* window) {
  return window->findChild<FrameWatcher*>(QStringLiteral("frame_watcher"),
                                          Qt::FindDirectChildrenOnly);
}

}  // namespace

QMargins frame_margins(const QWidget* window) {
  // The platform window reads the frame anew when the window manager has changed it; the
  // widget's own frame geometry learns it only with the next move or resize.
  if (const QWindow* handle = window->windowHandle()) return handle->frameMargins();
  return {};
}

namespace {

// This outer size, with the frame the window has now (also a fixed-size window).
void set_outer_size(QWidget* window, QSize outer) {
  const QMargins frame = frame_margins(window);
  const QSize client = outer.shrunkBy(frame);
  if (fixed_size(window)) {
    window->setFixedSize(client);
  } else {
    window->resize(client);
  }
}

// The outer bounds with the frame the window has now, also one the window manager has only
// just set.
void set_outer_geometry(QWidget* window, const QRect& outer) {
  const QRect client = outer.marginsRemoved(frame_margins(window));
  if (fixed_size(window)) window->setFixedSize(client.size());
  window->setGeometry(client);
}

}  // namespace

void on_frame_change(QWidget* window, std::function<void()> on_change) {
  FrameWatcher* watcher = frame_watcher(window);
  if (watcher == nullptr) watcher = new FrameWatcher(window);
  watcher->add(std::move(on_change));
}

void forget_frame_changes(QWidget* window) { delete frame_watcher(window); }

void keep_outer_size(QWidget* window, QSize outer) {
  set_outer_size(window, outer);
  on_frame_change(window, [window, outer] { set_outer_size(window, outer); });
}

QRect outer_geometry(const QWidget* window) {
  return window->geometry().marginsAdded(frame_margins(window));
}

int outer_width(const QWidget* window) { return outer_geometry(window).width(); }
int outer_height(const QWidget* window) { return outer_geometry(window).height(); }
int outer_left(const QWidget* window) { return outer_geometry(window).left(); }
int outer_top(const QWidget* window) { return outer_geometry(window).top(); }

void set_outer_bounds(QWidget* window, int left, int top, int width, int height) {
  const QRect outer(left, top, width, height);
  if (!frame_margins(window).isNull()) {
    set_outer_geometry(window, outer);
    return;
  }
  // No frame yet: the window manager puts the frame where the window asks to stand.
  set_outer_size(window, outer.size());
  window->move(left, top);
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
