// What the X server and the window manager say about the program's windows, read with the
// desktop's own tools (xwininfo, xprop), so that a test sees the geometry a user sees and not
// what Qt believes it asked for.
#pragma once

#include <QByteArray>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

namespace x_desktop {

// Runs a desktop tool and gives its standard output ("" when it fails or hangs).
inline QString run_tool(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(5000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    process.kill();
    process.waitForFinished(1000);
    return {};
  }
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

inline QString window_id_text(WId id) { return QString::number(id); }

// The numbers of a property, as xprop prints them: "NAME(CARDINAL) = 1, 2, 3" or
// "NAME(WINDOW): window id # 0x400001, 0x400002"; none when it is not set.
inline std::vector<qulonglong> property_numbers(const QStringList& where, const char* property) {
  const QString text = run_tool(QStringLiteral("xprop"), where + QStringList{property});
  const qsizetype type_end = text.indexOf(')');
  std::vector<qulonglong> numbers;
  if (type_end < 0) return numbers;
  static const QRegularExpression number(QStringLiteral("0x[0-9a-fA-F]+|\\d+"));
  for (const QRegularExpressionMatch& match : number.globalMatch(text.mid(type_end + 1))) {
    numbers.push_back(match.captured(0).toULongLong(nullptr, 0));
  }
  return numbers;
}

// A window's client area on the screen and the frame the window manager put around it.
struct Geometry {
  QRect client;
  QMargins frame;
  bool frame_known = false;  // the window manager has set _NET_FRAME_EXTENTS
  bool mapped = false;

  QRect outer() const { return client.marginsAdded(frame); }
};

inline std::ostream& operator<<(std::ostream& out, const Geometry& g) {
  const QRect o = g.outer();
  return out << "client " << g.client.width() << "x" << g.client.height() << " at ("
             << g.client.x() << ", " << g.client.y() << "), frame l" << g.frame.left() << " r"
             << g.frame.right() << " t" << g.frame.top() << " b" << g.frame.bottom()
             << (g.frame_known ? "" : " (not known)") << ", outer " << o.width() << "x"
             << o.height() << " at (" << o.x() << ", " << o.y() << ")"
             << (g.mapped ? "" : ", not mapped");
}

inline Geometry geometry(WId id) {
  Geometry result;
  const QString info = run_tool(QStringLiteral("xwininfo"), {"-id", window_id_text(id)});
  auto field = [&info](const char* name) {
    const QRegularExpression pattern(QStringLiteral("%1:\\s*(-?\\d+)").arg(name));
    const QRegularExpressionMatch match = pattern.match(info);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
  };
  result.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"),
                        field("Width"), field("Height"));
  result.mapped = info.contains(QStringLiteral("Map State: IsViewable"));
  const std::vector<qulonglong> extents =
      property_numbers({"-id", window_id_text(id)}, "_NET_FRAME_EXTENTS");
  if (extents.size() == 4) {
    result.frame = QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
    result.frame_known = true;
  }
  return result;
}

inline Geometry geometry(const QWidget* window) { return geometry(window->winId()); }

// Whether a window manager runs on the display (it announces itself on the root window).
inline bool window_manager_running() {
  return !property_numbers({"-root"}, "_NET_SUPPORTING_WM_CHECK").empty();
}

// The window the window manager holds active (0 when none).
inline WId active_window() {
  const std::vector<qulonglong> ids = property_numbers({"-root"}, "_NET_ACTIVE_WINDOW");
  return ids.empty() ? 0 : WId(ids.front());
}

// The managed windows from bottom to top.
inline std::vector<WId> stacking_order() {
  std::vector<WId> ids;
  for (qulonglong id : property_numbers({"-root"}, "_NET_CLIENT_LIST_STACKING")) ids.push_back(id);
  return ids;
}

// Waits, handling the program's events, until the condition holds or the time is up; whether it
// holds. Window-manager events come when they come: tests wait for them this way, bounded.
inline bool wait_until(const std::function<bool()>& condition, int timeout_ms = 10000) {
  return QTest::qWaitFor(condition, timeout_ms);
}

// Whether the window manager has framed the window and Qt knows the same outer geometry.
inline bool settled(const QWidget* window) {
  if (!window->isVisible()) return true;
  const Geometry g = geometry(window);
  return g.mapped && g.frame_known && g.outer() == window->frameGeometry() &&
         g.client == window->geometry();
}

}  // namespace x_desktop
