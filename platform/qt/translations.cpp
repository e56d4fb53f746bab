/*
 * Swaps the application's Qt translator for one matching the locale, remembering it so the next
 * call can remove it.
 */
#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace {

// Becomes null when the application deletes its translator, so a later call cannot delete it
// twice.
QPointer<QTranslator>& installed_translator() {
  static QPointer<QTranslator> translator;
  return translator;
}

}  // namespace

void install_qt_translations(const QLocale& locale) {
  QPointer<QTranslator>& installed = installed_translator();
  if (installed != nullptr) {
    QCoreApplication::removeTranslator(installed);
    delete installed;
  }
  // Owned by the application, so it lives as long as the texts it translates.
  auto* translator = new QTranslator(QCoreApplication::instance());
  if (translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator);
    installed = translator;
  } else {
    // The previous translator is already gone by now, and its deletion has left installed null.
    delete translator;
  }
}
