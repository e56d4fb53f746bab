// "Tisk" and "Ulož jako BMP": the printed page (into a PDF file), the print's scale and text
// size and their return, the failures, and the bitmap's file name rules.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "window_helpers.h"
#include "windows.h"
#include "zasfce.h"

namespace {

constexpr int kScreenTextSize = 20;

// What the print had set when it asked for its printer.
struct PrintState {
  int text_size = 0;
  int dpi = 0;
  double unit_cm = 0.0;
};

class PrintAndExport : public WindowsFixture {
 protected:
  void TearDown() override {
    set_printer_source(nullptr);
    WindowsFixture::TearDown();
  }

  // Prints into this PDF file: A4 at 300 dpi, the whole sheet as the page, or the sheet less
  // the printer's default margins.
  void print_into(const QString& pdf, bool whole_sheet = true) {
    set_printer_source([this, pdf, whole_sheet] {
      seen = PrintState{text_size, scale.dpi, scale.unit_cm};
      return pdf_printer(pdf, whole_sheet);
    });
  }

  static std::unique_ptr<QPrinter> pdf_printer(const QString& pdf, bool whole_sheet) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    printer->setResolution(300);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setFullPage(whole_sheet);
    return printer;
  }

  // The page the print draws on at the default margins, in pixels of the landscape sheet.
  static QRect printable_area() {
    const std::unique_ptr<QPrinter> printer = pdf_printer(QString(), false);
    printer->setPageOrientation(QPageLayout::Landscape);
    return printer->pageRect(QPrinter::DevicePixel).toRect();
  }

  // Answers the next save dialog with this path, or cancels it.
  void answer_save_dialog(const std::optional<QString>& path) {
    answer_modal = [this, path](QDialog& dialog) {
      auto* files = qobject_cast<QFileDialog*>(&dialog);
      ASSERT_NE(files, nullptr);
      filters_offered = files->nameFilters();
      if (!path) {
        dialog.reject();
        return;
      }
      files->selectFile(*path);
      dialog.accept();  // the file dialog's own accept, which takes the selected name
    };
  }

  std::optional<PrintState> seen;
  QStringList filters_offered;
};

QByteArray read_file(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The pages of a PDF and the media box of its first page, from the file's dictionaries.
int pdf_page_count(const QByteArray& pdf) {
  static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![s])"));
  return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

QSizeF pdf_media_box(const QByteArray& pdf) {
  static const QRegularExpression box(
      QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
  const QRegularExpressionMatch m = box.match(QString::fromLatin1(pdf));
  return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// The page as a greyscale picture at 300 dpi; null when poppler's pdftoppm is not installed.
QImage render_page(const QString& pdf) {
  const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (tool.isEmpty()) return {};
  const QString stem = pdf + QStringLiteral(".page");
  QProcess::execute(tool, {"-r", "300", "-gray", "-png", "-singlefile", pdf, stem});
  return QImage(stem + QStringLiteral(".png"));
}

bool dark_near(const QImage& page, int x, int y, int radius) {
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      if (page.valid(x + dx, y + dy) && qGray(page.pixel(x + dx, y + dy)) < 100) return true;
    }
  }
  return false;
}

bool white_rows(const QImage& page, int x1, int x2, int y1, int y2) {
  for (int y = y1; y < y2; ++y) {
    for (int x = x1; x < x2; ++x) {
      if (qGray(page.pixel(x, y)) < 250) return false;
    }
  }
  return true;
}

TEST_F(PrintAndExport, PrintsOneLandscapePageAtThePrintScaleAndRestoresTheScreens) {
  add_function("5");               // a horizontal line far above the middle row
  add_function("1000*(x - 3)");    // steep: leaves the picture at its top and bottom edges
  click(forms::grafika->b_kresli_graf);
  const Tjednotka screen_scale = scale;
  const QImage screen_picture = picture();
  const int lines_before = message_lines().size();
  forms::grafika->e_stredx->setText("1");   // a centre typed without a redraw is used
  forms::grafika->e_jednotka->setText("3"); // a unit length typed without a redraw is not
  QTemporaryDir dir;
  const QString pdf = dir.filePath("print.pdf");
  print_into(pdf);

  forms::Form1->isk1->trigger();

  EXPECT_TRUE(error_dialogs.empty());
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(seen->text_size, 2 * kScreenTextSize);
  EXPECT_EQ(seen->dpi, 300);
  EXPECT_EQ(seen->unit_cm, 1.0);
  EXPECT_EQ(text_size, kScreenTextSize);
  EXPECT_EQ(scale.dpi, screen_scale.dpi);
  EXPECT_EQ(scale.px_per_unit, screen_scale.px_per_unit);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(message_lines().size(), lines_before);
  EXPECT_EQ(picture(), screen_picture);  // the screen is not touched

  const QByteArray file = read_file(pdf);
  EXPECT_EQ(pdf_page_count(file), 1);
  const QSizeF box = pdf_media_box(file);
  EXPECT_NEAR(box.width(), 842, 1);  // A4 landscape in points
  EXPECT_NEAR(box.height(), 595, 1);

  const QImage page = render_page(pdf);
  if (page.isNull()) GTEST_SKIP() << "pdftoppm is not installed: the page's pixels go unchecked";
  ASSERT_NEAR(page.width(), 3508, 2);
  ASSERT_NEAR(page.height(), 2480, 2);
  // The picture is the page less 100 pixels on every side, with the axes through its middle,
  // which shows x = 1; one centimetre is 118 pixels at 300 dpi and one unit, so the steep
  // curve stands two centimetres right of the y axis at x = 3.
  const int middle_column = 100 + (page.width() - 200) / 2;
  const int middle_row = 100 + (page.height() - 200) / 2;
  const int row = middle_row - 200;
  EXPECT_TRUE(dark_near(page, middle_column, row, 2));
  EXPECT_TRUE(dark_near(page, middle_column + 236, row, 3));
  EXPECT_FALSE(dark_near(page, middle_column + 3 * 236, row, 3));  // not at 3 cm per unit
  // The curve crosses the picture's top edge and is cut off there.
  EXPECT_TRUE(dark_near(page, middle_column + 236, 103, 4));
  EXPECT_TRUE(white_rows(page, 100, page.width() - 100, 0, 100));
  EXPECT_TRUE(white_rows(page, 100, page.width() - 100, page.height() - 100, page.height()));
}

// With the printer's default margins the page is the printable area inside them: curves that
// leave the picture at its top and bottom are covered in white above and below it, and nothing
// reaches the paper's margins.
TEST_F(PrintAndExport, AtTheDefaultMarginsNothingIsPrintedAboveOrBelowThePictureOrInTheMargins) {
  add_function("1000*(x - 3)");  // steep: leaves the picture at its top and bottom edges
  add_function("tg(x)");         // poles: strokes far above and below the picture
  QTemporaryDir dir;
  const QString pdf = dir.filePath("print.pdf");
  print_into(pdf, false);

  forms::Form1->isk1->trigger();

  EXPECT_TRUE(error_dialogs.empty());
  const QImage sheet = render_page(pdf);
  if (sheet.isNull()) GTEST_SKIP() << "pdftoppm is not installed: the page's pixels go unchecked";
  const QRect page = printable_area();
  ASSERT_GT(page.top(), 0);  // the default margins are there
  ASSERT_NEAR(sheet.width(), 3508, 2);
  const QRect picture(page.left() + 100, page.top() + 100, page.width() - 200,
                      page.height() - 200);
  // Above and below the picture, from the sheet's edge, across the whole sheet.
  EXPECT_TRUE(white_rows(sheet, 0, sheet.width(), 0, picture.top()));
  EXPECT_TRUE(white_rows(sheet, 0, sheet.width(), picture.bottom() + 1, sheet.height()));
  // The paper's left and right margins.
  EXPECT_TRUE(white_rows(sheet, 0, page.left(), 0, sheet.height()));
  EXPECT_TRUE(white_rows(sheet, page.right() + 1, sheet.width(), 0, sheet.height()));
  // The curves reach the picture's top and bottom edges: they are cut there, not lost.
  const int x3 = picture.left() + picture.width() / 2 + 3 * 118;
  EXPECT_TRUE(dark_near(sheet, x3, picture.top() + 3, 4));
  EXPECT_TRUE(dark_near(sheet, x3, picture.bottom() - 3, 4));
}

TEST_F(PrintAndExport, APrintThatFailsOrHasNothingToPrintLeavesEverythingAsItWas) {
  struct Case {
    const char* what;
    bool with_function;
    const char* centre_y;
    bool unwritable_printer;
    std::string dialog;  // "" : none
    bool printer_asked;
  };
  const Case cases[] = {
      {"an empty document", false, "0", false, "", false},
      {"a centre that is no number", true, "y?", false, "'y?' is not a valid floating point value",
       true},
      {"a printer that cannot print", true, "0", true,
       "Printing failed: the printer cannot print.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.with_function && function_list->count == 0) add_function("x^2");
    forms::grafika->e_stredy->setText(c.centre_y);
    QTemporaryDir dir;
    const QString pdf = c.unwritable_printer ? dir.filePath("missing/print.pdf")
                                             : dir.filePath("print.pdf");
    print_into(pdf);
    error_dialogs.clear();
    seen.reset();
    const int lines_before = message_lines().size();

    forms::Form1->isk1->trigger();

    EXPECT_EQ(seen.has_value(), c.printer_asked);
    EXPECT_EQ(error_dialogs, c.dialog.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.dialog});
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(text_size, kScreenTextSize);
    EXPECT_EQ(scale.dpi, screen_pixels_per_inch());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(message_lines().size(), lines_before);
  }
}

TEST_F(PrintAndExport, WithoutAnInstalledPrinterTheDefaultPrinterIsReportedMissing) {
  if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a printer";
  add_function("x");
  forms::Form1->isk1->trigger();
  EXPECT_EQ(error_dialogs, std::vector<std::string>{"There is no default printer."});
  EXPECT_EQ(text_size, kScreenTextSize);
  EXPECT_EQ(scale.dpi, screen_pixels_per_inch());
}

TEST_F(PrintAndExport, SavesTheDrawingAreaUnderTheChosenNameWithBmpAppendedUnlessItEndsInBmp) {
  add_function("sin(x)");
  click(forms::grafika->b_kresli_graf);
  QTemporaryDir dir;
  struct Case {
    const char* chosen;
    const char* written;
  };
  const Case cases[] = {
      {"bild", "bild.bmp"},
      {"bild.bmp", "bild.bmp"},  // an existing file: replaced without a question
      {"bild.BMP", "bild.BMP.bmp"},
      {"bild.bmpx", "bild.bmpx.bmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const QString written = dir.filePath(c.written);
    answer_save_dialog(dir.filePath(c.chosen));
    forms::Form1->UlojakoBMP1->trigger();

    EXPECT_EQ(message_lines().last(), QString::fromUtf8("> obrazek uložen do ") + written);
    const QImage saved(written, "BMP");
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              picture().convertToFormat(QImage::Format_RGB32));
  }
  EXPECT_EQ(filters_offered, QStringList{QString::fromUtf8("Soubory bitmap (*.bmp)")});
  EXPECT_TRUE(error_dialogs.empty());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);
}

TEST_F(PrintAndExport, AnEmptyDocumentSavesTheFrameAndACancelWritesNothing) {
  QTemporaryDir dir;
  const int lines_before = message_lines().size();
  answer_save_dialog(std::nullopt);
  forms::Form1->UlojakoBMP1->trigger();
  EXPECT_EQ(message_lines().size(), lines_before);
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

  answer_save_dialog(dir.filePath("frame"));
  forms::Form1->UlojakoBMP1->trigger();
  const QImage saved(dir.filePath("frame.bmp"), "BMP");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
            picture().convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(saved.pixel(0, 0) & 0xFFFFFF, 0u);  // the frame's black border
}

TEST_F(PrintAndExport, APathThatCannotBeWrittenIsReportedAfterTheMessageLine) {
  QTemporaryDir dir;
  const QString target = dir.filePath("bild.bmp");
  ASSERT_TRUE(QDir().mkpath(target));  // a folder of the target's name: no file can be made
  answer_save_dialog(dir.filePath("bild"));
  forms::Form1->UlojakoBMP1->trigger();
  EXPECT_EQ(message_lines().last(), QString::fromUtf8("> obrazek uložen do ") + target);
  ASSERT_EQ(error_dialogs.size(), 1u);
  EXPECT_EQ(error_dialogs[0], "Cannot create file \"" + target.toStdString() + "\".");
  EXPECT_TRUE(QFileInfo(target).isDir());
}

}  // namespace
