// Qt's own texts (the standard buttons, the colour and file dialogs) in the user's language.
#pragma once

#include <QLocale>

// Loads Qt's translations for this locale from Qt's translations folder and installs them in
// the application, in place of those installed before; a locale without translations (C,
// English) leaves Qt's English texts. Needs a QApplication; windows created afterwards read
// the translated texts. The program's own texts are not translated.
void install_qt_translations(const QLocale& locale = QLocale());
