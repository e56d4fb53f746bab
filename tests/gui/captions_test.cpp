// Every caption of every window shows its whole text: the labels, check boxes and buttons, each
// measured with its own font and the style that draws it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <ostream>
#include <vector>

#include "main_ovl.h"
#include "seznam_fci.h"
#include "window_helpers.h"

namespace {

// Where a caption's text lies in its parent's client area, and what lets it be seen there.
struct Caption {
  QString window;
  QString control;
  QString text;
  QRect text_rect;     // the text as drawn, in the parent's coordinates
  QRect visible_rect;  // what of it the control and its parent let be seen
  QString covered_by;  // a control stacked above the text, if any
};

void PrintTo(const Caption& c, std::ostream* out) {
  *out << c.window.toStdString() << "." << c.control.toStdString() << " \""
       << c.text.toStdString() << "\" needs x " << c.text_rect.left() << ".."
       << c.text_rect.right() << ", sees " << c.visible_rect.left() << ".."
       << c.visible_rect.right();
  if (!c.covered_by.isEmpty()) *out << ", under " << c.covered_by.toStdString();
}

QStyleOptionButton button_option(const QAbstractButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  option.text = button.text();
  option.icon = button.icon();
  option.iconSize = button.iconSize();
  if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
    if (push->autoDefault()) option.features |= QStyleOptionButton::AutoDefaultButton;
    if (push->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
  }
  return option;
}

// The text's place inside the control, in the control's own coordinates. A check box or radio
// button draws its text left-aligned after the indicator and its spacing; a push button
// centres its picture, 4 pixels and its text in its contents; a label draws in its contents.
QRect text_place(const QWidget& control) {
  const int advance = control.fontMetrics().horizontalAdvance(
      qobject_cast<const QLabel*>(&control) != nullptr
          ? static_cast<const QLabel&>(control).text()
          : static_cast<const QAbstractButton&>(control).text());
  const int height = control.fontMetrics().height();
  QStyle* style = control.style();
  if (const auto* box = qobject_cast<const QCheckBox*>(&control)) {
    const QStyleOptionButton option = button_option(*box);
    const QRect contents = style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
    return {contents.left(), contents.top(), advance, height};
  }
  if (const auto* radio = qobject_cast<const QRadioButton*>(&control)) {
    const QStyleOptionButton option = button_option(*radio);
    const QRect contents = style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    return {contents.left(), contents.top(), advance, height};
  }
  if (const auto* push = qobject_cast<const QPushButton*>(&control)) {
    const QStyleOptionButton option = button_option(*push);
    const QRect contents = style->subElementRect(QStyle::SE_PushButtonContents, &option, push);
    const int label = advance + (push->icon().isNull() ? 0 : push->iconSize().width() + 4);
    return {contents.left() + (contents.width() - label) / 2, contents.top(), label, height};
  }
  const QRect contents = control.contentsRect();
  return {contents.left(), contents.top(), advance, height};
}

// What of the control's contents can be seen: the part of its text area inside the control
// and inside the parent's client area.
QRect visible_place(const QWidget& control) {
  QRect area = control.rect();
  if (const auto* box = qobject_cast<const QCheckBox*>(&control)) {
    const QStyleOptionButton option = button_option(*box);
    area = control.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  } else if (const auto* push = qobject_cast<const QPushButton*>(&control)) {
    const QStyleOptionButton option = button_option(*push);
    area = control.style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
  } else if (qobject_cast<const QLabel*>(&control) != nullptr) {
    area = control.contentsRect();
  }
  const QRect in_parent = area.translated(control.pos());
  return in_parent & control.parentWidget()->rect();
}

// A sibling created after the control (so stacked above it) that hides part of its text.
QString sibling_above(const QWidget& control, const QRect& text_in_parent) {
  const QObjectList& siblings = control.parentWidget()->children();
  bool above = false;
  for (const QObject* object : siblings) {
    if (object == &control) {
      above = true;
      continue;
    }
    const auto* sibling = qobject_cast<const QWidget*>(object);
    if (!above || sibling == nullptr || sibling->isWindow() || sibling->isHidden()) continue;
    if (sibling->geometry().intersects(text_in_parent)) return sibling->objectName();
  }
  return {};
}

QString caption_text(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  return {};
}

bool has_caption_kind(const QWidget& control) {
  return qobject_cast<const QLabel*>(&control) != nullptr ||
         qobject_cast<const QCheckBox*>(&control) != nullptr ||
         qobject_cast<const QRadioButton*>(&control) != nullptr ||
         qobject_cast<const QPushButton*>(&control) != nullptr;
}

// Every caption of the program's windows: the controls with a text that belong to the window
// itself (not to a dialog of Qt's that it owns, such as the save dialog).
std::vector<Caption> all_captions() {
  std::vector<Caption> captions;
  for (QWidget* window : forms::created()) {
    for (const QWidget* control : window->findChildren<QWidget*>()) {
      if (control->window() != window || !has_caption_kind(*control)) continue;
      const QString text = caption_text(*control);
      if (text.isEmpty()) continue;
      Caption caption;
      caption.window = window->objectName();
      caption.control = control->objectName();
      caption.text = text;
      caption.text_rect = text_place(*control).translated(control->pos());
      caption.visible_rect = visible_place(*control);
      caption.covered_by = sibling_above(*control, caption.text_rect);
      captions.push_back(caption);
    }
  }
  return captions;
}

bool shows_whole(const Caption& c) {
  return c.covered_by.isEmpty() && c.text_rect.left() >= c.visible_rect.left() &&
         c.text_rect.right() <= c.visible_rect.right();
}

class Captions : public WindowsFixture {
 protected:
  // With a parameter in use the small tool window has grown to show its editor and the
  // editor's caption.
  void SetUp() override {
    WindowsFixture::SetUp();
    add_function("a*x");
    ASSERT_TRUE(forms::main->parametry_hod->isVisibleTo(forms::main));
  }
};

TEST_F(Captions, EveryCaptionOfEveryWindowShowsItsWholeText) {
  const std::vector<Caption> captions = all_captions();
  QStringList seen;
  for (const Caption& caption : captions) {
    seen << caption.window + "." + caption.control;
    EXPECT_TRUE(shows_whole(caption)) << testing::PrintToString(caption);
  }
  // The walk reaches every kind of caption in every window that has one.
  for (const char* expected :
       {"grafika.c_cisla", "grafika.c_osy", "grafika.b_kresli_graf", "grafika.Label1",
        "main.b_pridej", "main.e_bod_label", "main.Label1", "pridani_fce.OKBtn", "pridani_fce.Label2",
        "funkce_upravy.c_kr_vzorec", "funkce_upravy.b_taylor", "funkce_upravy.l_detaily",
        "funkce_upravy.Label5", "credits.Label2", "dialog_uprav.ch_kreslit",
        "dialog_uprav.CancelBtn", "Taylor_f.b_storno", "Taylor_f.Label1"}) {
    EXPECT_TRUE(seen.contains(QString::fromLatin1(expected))) << expected;
  }
}

// The detail word is the one caption that changes: each of its words fits as well.
TEST_F(Captions, EveryDetailLevelWordShowsWhole) {
  Tfunkce_upravy& window = *forms::funkce_upravy;
  for (int level : {0, 1, 4, 11, 15}) {
    window.t_detaily->setValue(level);
    for (const Caption& caption : all_captions()) {
      if (caption.control != "l_detaily") continue;
      EXPECT_TRUE(shows_whole(caption)) << testing::PrintToString(caption);
    }
  }
}

}  // namespace
