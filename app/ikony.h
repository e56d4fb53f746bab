// The main window's image list: ten 16 x 16 greyscale pictures on a transparent background,
// shared by the main menu, the toolbar and the popup menu of the drawing area.
#pragma once

#include <QIcon>

enum class TIcon {
  new_document = 0,  // a page with lines of text and a folded corner
  save_bitmap = 1,   // a floppy disk
  print = 2,         // a printer
  tangent = 3,       // the letters Te
  taylor = 4,        // the letters Tp
  derivative = 5,    // the letters Dx
  remove = 6,        // a large X
  add = 7,           // the letters Fx
  edit = 8,          // a form with a shaded strip and text lines
  draw = 9,          // a dark wavy curve
};

constexpr int kIconCount = 10;
constexpr int kIconSize = 16;

// The picture at this position of the list.
QIcon ImageList1(TIcon icon);

// The same picture for the disabled look as for the enabled one, where Qt would grey it: the
// toolbar's buttons show the list's one picture in both states.
QIcon same_when_disabled(const QIcon& icon);
