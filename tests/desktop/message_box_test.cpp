// The message box on a real desktop: the newest line, the one every command writes, stands whole
// in the main window's visible client area, maximised and in small windows, after any number of
// lines.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "controls.h"
#include "desktop_fixture.h"
#include "modal_loop.h"
#include "windows.h"

namespace {

using MessageBoxOnDesktop = DesktopFixture;

// Commands that write lines: an add, three derivatives, the listing and a value.
void run_commands(const QString& formula) {
  modal_loop::add_function(formula);
  for (int i = 0; i < 3; ++i) forms::funkce_upravy->b_derivace->click();
  forms::main->b_vypis->click();
  forms::funkce_upravy->b_hodnota->click();
}

// The newest line's place in the box's viewport.
QRect newest_line(const TMessageBox& box) {
  const QRect cursor = box.cursorRect(QTextCursor(box.document()->lastBlock()));
  return {0, cursor.top(), box.viewport()->width(), cursor.height()};
}

bool has_dark_pixels(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qGray(image.pixel(x, y)) < 128) return true;
    }
  }
  return false;
}

// Whether the screen shows this part of the viewport as the box paints it, with text in it.
bool screen_shows(QWidget* viewport, const QRect& part) {
  const QImage painted = viewport->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
  const QPoint at = viewport->mapToGlobal(part.topLeft());
  const QImage shown = QGuiApplication::primaryScreen()
                           ->grabWindow(0, at.x(), at.y(), part.width(), part.height())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
  return has_dark_pixels(painted) && painted == shown;
}

void expect_newest_line_shown_whole(const std::string& where) {
  TForm1& form = *forms::Form1;
  TMessageBox& box = *form.error_box;
  QApplication::processEvents();
  const x_desktop::Geometry window = x_desktop::geometry(&form);
  const QRect box_on_screen(box.mapToGlobal(QPoint(0, 0)), box.size());
  EXPECT_LE(box_on_screen.bottom(), window.client.bottom())
      << where << ": the box's bottom edge lies below the client area; window " << window;
  const QRect line = newest_line(box);
  EXPECT_TRUE(box.viewport()->rect().contains(line))
      << where << ": the newest line at " << line.y() << ".." << line.bottom()
      << " is not whole in the box's " << box.viewport()->height() << "-pixel view";
  EXPECT_TRUE(
      x_desktop::wait_until([&] { return screen_shows(box.viewport(), line); }, 3000))
      << where << ": the screen does not show the newest line \""
      << box.line(box.line_count() - 1).toStdString() << "\" whole";
}

TEST_F(MessageBoxOnDesktop, NewestLineStandsWholeInTheMaximisedWindow) {
  ASSERT_TRUE(forms::Form1->isMaximized());
  run_commands(QStringLiteral("sin(x)"));
  ASSERT_GE(forms::Form1->error_box->line_count(), 8);
  EXPECT_EQ(forms::Form1->error_box->lines().last(), QStringLiteral("> f1(x)(0)= 0"));
  expect_newest_line_shown_whole("maximised");
}

TEST_F(MessageBoxOnDesktop, NewestLineStandsWholeInSmallWindows) {
  TForm1& form = *forms::Form1;
  form.showNormal();
  // Restored, the window takes its design bounds first; the user then makes it smaller.
  ASSERT_TRUE(x_desktop::wait_until([&form] {
    return x_desktop::settled(&form) && outer_geometry(&form) == QRect(234, 185, 783, 508);
  })) << x_desktop::geometry(&form);
  struct Size {
    int width, height;
  };
  // The last one leaves the drawing area at its minimum height of 100, under the box.
  const Size sizes[] = {{640, 420}, {420, 300}, {300, 180}};
  const QString long_formula =
      QStringLiteral("sin(x)+cos(x)*x^2-ln(abs(x)+1)/(x^2+1)+arctg(x)*sin(2*x)+cos(3*x)");
  for (const Size& size : sizes) {
    const std::string where = std::to_string(size.width) + " x " + std::to_string(size.height);
    set_outer_bounds(&form, 40, 40, size.width, size.height);
    ASSERT_TRUE(x_desktop::wait_until([&] {
      return x_desktop::settled(&form) && outer_width(&form) == size.width &&
             outer_height(&form) == size.height;
    })) << where << ": " << x_desktop::geometry(&form);
    run_commands(QStringLiteral("x^2"));
    expect_newest_line_shown_whole(where);
    // A line wider than the box is the newest one.
    modal_loop::add_function(long_formula);
    expect_newest_line_shown_whole(where + ", after a line wider than the box");
  }
}

}  // namespace
