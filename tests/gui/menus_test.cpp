// The main menu, the toolbar and their icons, the forwarding to the tool windows' buttons, the
// shortcuts of disabled items and the help pages.
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolBar>
#include <optional>

#include "dialog_upravy_u.h"
#include "ikony.h"
#include "pomoc_u.h"
#include "taylor_u.h"
#include "window_helpers.h"
#include "zasfce.h"

namespace {

// Checks the main window from the outside: the tests trigger menu actions, press tool buttons or
// send keys, then look at the picture, the function list, the dialog that opened or the help
// browser. The windows are reached through the global pointers in forms, and add_function supplies
// a function where a command needs one. Expected menus and buttons stand in tables that are
// compared by position, so their order matters. Help pages are looked up below the process's
// working directory, which the fixture therefore saves before a test and puts back after it.
class Menus : public WindowsFixture {
 protected:
  void SetUp() override {
    WindowsFixture::SetUp();
    start_directory_ = QDir::currentPath();
  }
  void TearDown() override {
    // The working directory belongs to the whole process. A test's temporary folders are already
    // deleted when this runs, so without the reset the next test could start in a folder that is
    // gone.
    QDir::setCurrent(start_directory_);
    WindowsFixture::TearDown();
  }

  // QIcon has no comparison of its own, so icons are compared as pixels. The pixmap is asked for
  // in the normal mode, which makes the result the same for an enabled and a disabled item.
  static QImage icon_image(const QIcon& icon) { return icon.pixmap(kIconSize).toImage(); }

  // Opening for writing truncates, so a second call with the same page replaces its text. The file
  // is closed when the helper returns, before a test asks for the page. A failed ASSERT leaves
  // only this helper; the calling test goes on.
  static void write_page(const QString& folder, const char* page, const char* text) {
    QDir().mkpath(folder + "/manual");
    QFile file(folder + "/manual/" + page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("<html><body><p>") + text + "</p></body></html>");
  }

  static Tpomoc& help() { return *forms::pomoc; }

 private:
  QString start_directory_;
};

// One expected menu line. An empty key sequence demands that the item has no shortcut, and a
// missing icon demands a null icon; neither means "not checked".
struct MenuLine {
  const char* name;
  const char* caption;  // "" for a separator
  QKeySequence shortcut;
  std::optional<TIcon> icon;
  bool enabled;
};

TEST_F(Menus, TheMainMenuHoldsEveryItemWithItsCaptionShortcutIconAndStartState) {
  // The lines stand in the order of the menu. The five items that start disabled are the ones
  // acting on a selected function, and separators count as enabled.
  const std::vector<std::pair<const char*, std::vector<MenuLine>>> menus = {
      {"Soubor",
       {{"Novdokument1", "Nový dokument", QKeySequence("Ctrl+N"), TIcon::new_document, true},
        {"UlojakoBMP1", "Ulož jako BMP", QKeySequence("Ctrl+S"), TIcon::save_bitmap, true},
        {"isk1", "Tisk", QKeySequence("Ctrl+T"), TIcon::print, true},
        {"N2", "", {}, {}, true},
        {"Konec1", "Konec", QKeySequence("F10"), {}, true}}},
      {"Funkce",
       {{"Pidat1", "Přidat", QKeySequence("Ctrl+V"), TIcon::add, true},
        {"N5", "", {}, {}, true},
        {"bm_Uprav", "Uprav", QKeySequence("Ctrl+C"), TIcon::edit, false},
        {"bm_Derivuj", "Derivuj", {}, TIcon::derivative, false},
        {"bm_taylor", "Taylorův polynom", {}, TIcon::taylor, false},
        {"bm_tecna", "Tečna", {}, TIcon::tangent, false},
        {"bm_Smaz", "Smaž", QKeySequence("Ctrl+X"), TIcon::remove, false},
        {"N6", "", {}, {}, true},
        {"vypsat1", "Vypsat", {}, {}, true}}},
      {"Kresba", {{"Kresligraf1", "Kresli graf", QKeySequence("Ctrl+A"), TIcon::draw, true}}},
      {"Plocha",
       {{"Hlavnmenu1", "Hlavní menu", QKeySequence("Ctrl+H"), {}, true},
        {"manipulacesgrafem1", "Manipulace s grafem", QKeySequence("Ctrl+G"), {}, true},
        {"Seznamfunkc1", "Seznam funkcí", QKeySequence("Ctrl+F"), {}, true}}},
      {"Pomoc",
       {{"N3", "", {}, {}, true},
        {"Oprogramu1", "O programu", {}, {}, true},
        {"Manul1", "Manuál", QKeySequence("F1"), {}, true},
        {"Seznamfunkc2", "Seznam funkcí", {}, {}, true}}},
  };
  const QList<QAction*> tops = forms::Form1->menuBar()->actions();
  // The sizes must stop the test when they differ, because the loop uses one index for both lists
  // and would run past the shorter one.
  ASSERT_EQ(tops.size(), static_cast<qsizetype>(menus.size()));
  for (size_t m = 0; m < menus.size(); ++m) {
    EXPECT_EQ(tops[m]->text(), QString::fromUtf8(menus[m].first));
    const QList<QAction*> items = tops[m]->menu()->actions();
    ASSERT_EQ(items.size(), static_cast<qsizetype>(menus[m].second.size())) << menus[m].first;
    for (qsizetype i = 0; i < items.size(); ++i) {
      const MenuLine& line = menus[m].second[static_cast<size_t>(i)];
      QAction* item = items[i];
      SCOPED_TRACE(line.name);
      EXPECT_EQ(item->objectName(), line.name);
      // An empty caption begins with its terminating zero, so this demands a separator exactly
      // where the table has "".
      EXPECT_EQ(item->isSeparator(), *line.caption == '\0');
      // Every line is drawn, a separator that opens the menu included.
      EXPECT_FALSE(tops[m]->menu()->actionGeometry(item).isEmpty());
      EXPECT_EQ(item->text(), QString::fromUtf8(line.caption));
      EXPECT_EQ(item->shortcut(), line.shortcut);
      EXPECT_EQ(item->isEnabled(), line.enabled);
      if (line.icon) {
        EXPECT_EQ(icon_image(item->icon()), icon_image(ImageList1(*line.icon)));
      } else {
        EXPECT_TRUE(item->icon().isNull());
      }
    }
  }
}

TEST_F(Menus, TheToolbarShowsItsItemsIconsOnlyInTheirOrderAndState) {
  TForm1& form = *forms::Form1;
  struct Button {
    QToolButton* button;
    QAction* item;
  };
  const Button buttons[] = {
      {form.ToolButton2, form.Novdokument1}, {form.ToolButton3, form.UlojakoBMP1},
      {form.ToolButton4, form.isk1},         {form.ToolButton6, form.Pidat1},
      {form.ToolButton14, form.bm_Uprav},    {form.ToolButton8, form.bm_Derivuj},
      {form.ToolButton9, form.bm_tecna},     {form.ToolButton11, form.bm_taylor},
      {form.ToolButton12, form.bm_Smaz},     {form.ToolButton17, form.Kresligraf1},
  };
  // Starts below zero so that a first button at x = 0 still passes the strict comparison.
  int left_of_previous = -1;
  for (const Button& b : buttons) {
    SCOPED_TRACE(b.button->objectName().toStdString());
    EXPECT_EQ(b.button->defaultAction(), b.item);
    EXPECT_EQ(b.button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(b.button->iconSize(), QSize(kIconSize, kIconSize));
    EXPECT_EQ(icon_image(b.button->icon()), icon_image(b.item->icon()));
    EXPECT_EQ(b.button->isEnabled(), b.item->isEnabled());
    // Each button must stand further right than the one before it in the table, which makes the
    // table's order the order on screen.
    EXPECT_GT(b.button->x(), left_of_previous);
    left_of_previous = b.button->x();
  }
  EXPECT_EQ(form.ToolBar1->height(), 29);
  EXPECT_EQ(form.c_seznam_fci->x(), 128);
  EXPECT_EQ(form.c_seznam_fci->width(), 145);
  // The combo box covers x = 128 up to 128 + 145 = 273; the comparison itself is between left
  // edges only.
  EXPECT_LT(form.c_seznam_fci->x(), form.ToolButton14->x());
}

TEST_F(Menus, TheTenIconsAreDistinctGreyscalePicturesOnATransparentGround) {
  std::vector<QImage> seen;
  for (int i = 0; i < kIconCount; ++i) {
    // In this format the colour is not multiplied by alpha, so the channels can be compared as
    // they are.
    const QImage image = icon_image(ImageList1(static_cast<TIcon>(i)))
                             .convertToFormat(QImage::Format_ARGB32);
    SCOPED_TRACE(i);
    ASSERT_EQ(image.size(), QSize(kIconSize, kIconSize));
    int transparent = 0;
    int grey = 0;
    int coloured = 0;
    for (int y = 0; y < kIconSize; ++y) {
      for (int x = 0; x < kIconSize; ++x) {
        const QColor c = image.pixelColor(x, y);
        // Only alpha 0 counts as ground; a half transparent pixel is judged by its colour. For
        // example (90, 90, 90) is grey, while (90, 90, 91) would count as coloured and fail the
        // test.
        if (c.alpha() == 0) {
          ++transparent;
        } else if (c.red() == c.green() && c.green() == c.blue()) {
          ++grey;
        } else {
          ++coloured;
        }
      }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(grey, 16);
    EXPECT_EQ(coloured, 0);
    // Each picture is compared with all earlier ones, so every pair is checked once.
    for (const QImage& other : seen) EXPECT_NE(image, other);
    seen.push_back(image);
  }
}

// The toolbar shows one picture per button, enabled or disabled: Qt's greyed disabled look is
// not used.
TEST_F(Menus, ADisabledToolbarButtonShowsTheSamePictureAsWhenEnabled) {
  TForm1& form = *forms::Form1;
  QToolButton* const function_buttons[] = {form.ToolButton14, form.ToolButton8, form.ToolButton9,
                                           form.ToolButton11, form.ToolButton12};
  std::vector<QImage> disabled;
  for (QToolButton* button : function_buttons) {
    // The reference pictures must come from disabled buttons, or the later comparison would only
    // set enabled against enabled.
    ASSERT_FALSE(button->isEnabled());
    // Grabbing paints the whole button as the style draws it in its present state; icon_image
    // would ask for the normal picture and miss a greyed one.
    disabled.push_back(button->grab().toImage());
  }
  add_function("x");  // enables them
  add_function("x^2");
  for (std::size_t i = 0; i < std::size(function_buttons); ++i) {
    QToolButton* button = function_buttons[i];
    SCOPED_TRACE(button->objectName().toStdString());
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->grab().toImage(), disabled[i]);
    EXPECT_EQ(icon_image(button->icon()), icon_image(button->defaultAction()->icon()));
  }
  // And again after they have been disabled once more.
  form.Novdokument1->trigger();
  for (std::size_t i = 0; i < std::size(function_buttons); ++i) {
    SCOPED_TRACE(function_buttons[i]->objectName().toStdString());
    // The new document has no function to act on, so the buttons are disabled again and must match
    // the first pictures.
    ASSERT_FALSE(function_buttons[i]->isEnabled());
    EXPECT_EQ(function_buttons[i]->grab().toImage(), disabled[i]);
  }
}

TEST_F(Menus, AToolbarButtonActsAtThePressAndADisabledOneNotAtAll) {
  TForm1& form = *forms::Form1;
  QSignalSpy redraws(form.Kresligraf1, &QAction::triggered);
  const QImage framed = picture();
  // Press and release are sent apart to tell which of them triggers the item: the count is 1 after
  // the press and must still be 1 after the release.
  QTest::mousePress(form.ToolButton17, Qt::LeftButton);
  EXPECT_EQ(redraws.count(), 1);
  EXPECT_NE(picture(), framed);
  QTest::mouseRelease(form.ToolButton17, Qt::LeftButton);
  EXPECT_EQ(redraws.count(), 1);

  // No function has been added in this test, so the delete item is still disabled.
  QSignalSpy deletes(form.bm_Smaz, &QAction::triggered);
  QTest::mouseClick(form.ToolButton12, Qt::LeftButton);
  form.bm_Smaz->trigger();  // a disabled item ignores even a trigger from code
  EXPECT_EQ(deletes.count(), 0);
}

TEST_F(Menus, TheFunctionItemsCallTheirButtonsCommandsWithTheSelectedFunction) {
  add_function("x^2");
  TForm1& form = *forms::Form1;
  QDialog* shown = nullptr;
  answer_modal = [&](QDialog& dialog) { shown = &dialog; };

  form.bm_Uprav->trigger();
  // The cast gives both sides the same pointer type. The variable is not cleared between the two
  // commands, but each expects a different dialog, so a leftover value cannot pass the second
  // check.
  EXPECT_EQ(shown, static_cast<QDialog*>(forms::dialog_uprav));
  form.bm_taylor->trigger();
  EXPECT_EQ(shown, static_cast<QDialog*>(forms::Taylor_f));
  // The remaining commands are judged by the function count, so the hook that writes to a local
  // variable is taken out.
  answer_modal = nullptr;

  // Counts are relative to this value: starting from 1, the derivative makes 2, the tangent 3 and
  // the deletion 2 again.
  const int count = function_list->count;
  form.bm_Derivuj->trigger();  // the derivative 2*x
  EXPECT_EQ(function_list->count, count + 1);
  form.bm_tecna->trigger();
  EXPECT_EQ(function_list->count, count + 2);
  form.bm_Smaz->trigger();  // the selected function goes
  EXPECT_EQ(function_list->count, count + 1);
  EXPECT_TRUE(error_dialogs.empty());
}

TEST_F(Menus, ShortcutsOfDisabledItemsAreTakenAndDoNothingInEveryEditField) {
  QApplication::clipboard()->setText("clip");
  struct Field {
    QWidget* window;
    QLineEdit* field;
  };
  // One edit field from each of three windows, since the shortcuts have to work outside the window
  // that owns the menu too.
  const Field fields[] = {
      {forms::grafika, forms::grafika->e_stredx},
      {forms::main, forms::main->e_bod},
      {forms::Form1, forms::Form1->c_seznam_fci->lineEdit()},
  };
  for (const Field& f : fields) {
    SCOPED_TRACE(f.field->objectName().toStdString());
    QApplication::setActiveWindow(f.window);
    f.field->setFocus();
    f.field->setText("12");
    // Without a selection, cut and copy would change nothing in a line edit and the checks below
    // would pass for the wrong reason.
    f.field->selectAll();
    QTest::keyClick(f.field, Qt::Key_X, Qt::ControlModifier);  // "Smaž", disabled: no cut
    QTest::keyClick(f.field, Qt::Key_C, Qt::ControlModifier);  // "Uprav", disabled: no copy
    EXPECT_EQ(f.field->text(), "12");
    EXPECT_EQ(QApplication::clipboard()->text(), "clip");
  }
  EXPECT_EQ(modal_dialogs_shown, 0);
}

TEST_F(Menus, CtrlVInTheChosenPointOpensTheAddDialogAndPastesNothing) {
  // A text unlike the field's "0", so that a paste would show.
  QApplication::clipboard()->setText("99");
  QApplication::setActiveWindow(forms::main);
  forms::main->e_bod->setFocus();
  QDialog* shown = nullptr;
  answer_modal = [&](QDialog& dialog) { shown = &dialog; };
  QTest::keyClick(forms::main->e_bod, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(shown, static_cast<QDialog*>(forms::pridani_fce));
  EXPECT_EQ(forms::main->e_bod->text(), "0");

  // Ctrl+S opens the save dialog, F1 the manual.
  QApplication::setActiveWindow(forms::main);
  // The dialog opened before may have taken the focus, so window and field are set again before
  // the next key.
  forms::main->e_bod->setFocus();
  QTest::keyClick(forms::main->e_bod, Qt::Key_S, Qt::ControlModifier);
  EXPECT_NE(qobject_cast<QFileDialog*>(shown), nullptr);
  QTest::keyClick(forms::main->e_bod, Qt::Key_F1);
  EXPECT_TRUE(help().isVisible());
}

TEST_F(Menus, TheHelpItemsShowTheirPageBelowTheWorkingDirectoryOfTheMoment) {
  // Both folders hold a page of the same name with different text, so the text shown tells which
  // folder was read.
  QTemporaryDir first;
  QTemporaryDir second;
  write_page(first.path(), "manual.htm", "Manuál jedna");
  write_page(first.path(), "funkce.htm", "Funkce jedna");
  write_page(second.path(), "manual.htm", "Manuál dva");
  TForm1& form = *forms::Form1;

  QDir::setCurrent(first.path());
  form.Manul1->trigger();
  EXPECT_TRUE(help().isVisible());
  // The path is asked for again instead of taken from the temporary folder, because the system may
  // report it with symbolic links resolved.
  EXPECT_EQ(help().address(), QDir::currentPath() + "/manual/manual.htm");
  EXPECT_EQ(help().browser->toPlainText(), QString::fromUtf8("Manuál jedna"));

  help().close();  // its close button only hides it
  form.Seznamfunkc2->trigger();
  EXPECT_TRUE(help().isVisible());
  EXPECT_EQ(help().address(), QDir::currentPath() + "/manual/funkce.htm");
  EXPECT_EQ(help().browser->toPlainText(), "Funkce jedna");

  QDir::setCurrent(second.path());
  form.Manul1->trigger();
  EXPECT_EQ(help().browser->toPlainText(), QString::fromUtf8("Manuál dva"));
  form.Seznamfunkc2->trigger();  // no such page there: the browser says so
  EXPECT_TRUE(help().browser->toPlainText().contains(help().address()));

  // A page changed on disk is read anew when it is asked for again.
  write_page(second.path(), "manual.htm", "Manuál nový");
  form.Manul1->trigger();
  // The first request comes from another page, the second asks for the page already on show; the
  // new text must stand after both.
  form.Manul1->trigger();
  EXPECT_EQ(help().browser->toPlainText(), QString::fromUtf8("Manuál nový"));

  QDir::setCurrent("/");
  form.Manul1->trigger();
  // The address is the directory and "/manual/manual.htm" simply joined, so the root "/" gives two
  // slashes.
  EXPECT_EQ(help().address(), "//manual/manual.htm");
}

TEST_F(Menus, TheProgramsOwnHelpPagesLoadAndNameEveryFunctionOfTheSyntax) {
  // Two levels up from this source file. A relative __FILE__ is resolved against the current
  // directory, so this has to come before the directory is changed.
  const QString source_root = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + "/../..";
  ASSERT_TRUE(QDir::setCurrent(source_root));
  forms::Form1->Manul1->trigger();
  const QString manual = help().browser->toPlainText();
  // On failure the first 200 characters show which page, or which browser message, was loaded
  // instead.
  EXPECT_TRUE(manual.contains(QString::fromUtf8("Přidání funkce"))) << manual.left(200).toStdString();
  EXPECT_TRUE(manual.contains(QString::fromUtf8("Ulož jako BMP")));

  forms::Form1->Seznamfunkc2->trigger();
  const QString functions = help().browser->toPlainText();
  // The expectation does not stop the loop, so one run reports every missing word.
  for (const char* word : {"sin", "cos", "tg", "cotg", "abs", "ln", "arcsin", "arccos", "arctg",
                           "arccotg", "log", "pi"}) {
    EXPECT_TRUE(functions.contains(QString::fromLatin1(word))) << word;
  }
}

}  // namespace
