// Start-up, the tool windows' places, the window toggles and the end of the program.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "app_fixture.h"
#include "credits_u.h"
#include "dialog_upravy_u.h"
#include "grafika_ovl.h"
#include "main_ovl.h"
#include "objekty.h"
#include "pomoc_u.h"
#include "pridej_fci.h"
#include "seznam_fci.h"
#include "taylor_u.h"
#include "timage.h"
#include "windows.h"

namespace {

using StartUp = AppFixture;

// Checks the state the program is in once AppFixture has started it, before any user action: which
// windows exist and show, where they stand, which commands are enabled and what the shared globals
// hold. The tests read the windows through the pointers in `forms` and change nothing. Expected
// places are worked out from the main window's outer size, so they hold for whatever screen it is
// maximized on.
TEST_F(StartUp, CreatesTheWindowsInOrderAndShowsMainGrafikaAndTheMainWindow) {
  QStringList names;
  for (const QWidget* window : forms::created()) names << window->objectName();
  EXPECT_EQ(names, QStringList({"Form1", "grafika", "main", "pridani_fce", "funkce_upravy",
                                "credits", "pomoc", "dialog_uprav", "Taylor_f"}));
  EXPECT_TRUE(forms::Form1->isVisible());
  EXPECT_TRUE(forms::Form1->isMaximized());
  EXPECT_TRUE(forms::main->isVisible());
  EXPECT_TRUE(forms::grafika->isVisible());
  EXPECT_FALSE(forms::funkce_upravy->isVisible());
  EXPECT_FALSE(forms::pridani_fce->isVisible());
  EXPECT_FALSE(forms::credits->isVisible());
  EXPECT_FALSE(forms::pomoc->isVisible());
  EXPECT_FALSE(forms::dialog_uprav->isVisible());
  EXPECT_FALSE(forms::Taylor_f->isVisible());
  EXPECT_EQ(forms::Form1->windowTitle(), "Ralvex I");
  EXPECT_EQ(forms::grafika->windowTitle(), QString::fromUtf8(" ovládání grafu"));
}

TEST_F(StartUp, StacksMainAndGrafikaAtTheRightEdgeAndTheListWindowBottomLeft) {
  const int W = outer_width(forms::Form1);
  const int H = outer_height(forms::Form1);
  const QRect main = forms::main->frameGeometry();
  const QRect grafika = forms::grafika->frameGeometry();
  const QRect list = forms::funkce_upravy->frameGeometry();
  // Frames are compared here, borders and title bar included: the right side of the frame ends 5
  // pixels before W.
  EXPECT_EQ(main.topLeft(), QPoint(W - main.width() - 5, 40));
  // QRect::bottom() is top + height - 1, hence the + 1: a frame with top 40 and height 100 has
  // bottom 139, and the next window starts at 140.
  EXPECT_EQ(grafika.topLeft(), QPoint(W - grafika.width() - 5, main.bottom() + 1));
  EXPECT_EQ(list.topLeft(), QPoint(0, H - list.height() - 70));
  // size() leaves the window frame out, unlike the frameGeometry() used for the places above.
  EXPECT_EQ(forms::grafika->size(), QSize(120, 275));
  EXPECT_EQ(forms::main->size(), QSize(119, 81));
}

TEST_F(StartUp, ShowsAnEmptyMessageBoxAndAnEmptyToolbarListWithTheCommandsDisabled) {
  EXPECT_EQ(forms::Form1->error_box->line_count(), 0);
  EXPECT_TRUE(forms::Form1->error_box->isReadOnly());
  EXPECT_EQ(forms::Form1->c_seznam_fci->count(), 0);
  // The text is shown without being an item, so it does not raise the count.
  EXPECT_EQ(forms::Form1->c_seznam_fci->currentText(), QString::fromUtf8("seznam je prázdný"));
  TForm1* f = forms::Form1;
  // These menu items and the toolbar buttons below stay disabled while the function list is empty;
  // the commands in the last loop do not depend on it.
  for (QAction* item : {f->bm_Uprav, f->bm_Derivuj, f->bm_taylor, f->bm_tecna, f->bm_Smaz}) {
    EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
  }
  for (QToolButton* button :
       {f->ToolButton8, f->ToolButton9, f->ToolButton11, f->ToolButton12, f->ToolButton14}) {
    EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
  }
  for (QAction* item : {f->Novdokument1, f->Konec1, f->Pidat1, f->vypsat1, f->Kresligraf1,
                        f->Hlavnmenu1, f->manipulacesgrafem1, f->Seznamfunkc1, f->Oprogramu1}) {
    EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
  }
}

TEST_F(StartUp, SetsUpTheSharedState) {
  // Has to stop the test on failure, because the next line reads through the pointer.
  ASSERT_NE(x_node, nullptr);
  EXPECT_EQ(x_node->node->kind, kVariableX);
  EXPECT_EQ(scale.dpi, screen_pixels_per_inch());
  EXPECT_EQ(scale.unit_cm, 1.0);
  EXPECT_EQ(samples_per_pixel, 15);
  EXPECT_EQ(text_size, 20);
  EXPECT_EQ(forms::Form1->platno->Canvas().FontName(), "Arial");
}

}  // namespace
