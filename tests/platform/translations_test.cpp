// Qt's own dialogs and standard buttons follow the user's language; without translations for
// it they stay in English.
#include <gtest/gtest.h>

#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <cstdlib>
#include <string>
#include <vector>

#include "translations.h"

namespace {

// Returns the text on the dialog's own button. A missing box or button gives an empty string, so
// the comparison at the caller fails with both texts shown instead of dereferencing null.
std::string button_text(const QWidget& dialog, QDialogButtonBox::StandardButton which) {
  const auto* box = dialog.findChild<QDialogButtonBox*>();
  if (box == nullptr || box->button(which) == nullptr) return {};
  return box->button(which)->text().toStdString();
}

class QtTranslations : public testing::Test {
 protected:
  // Translations belong to the application, not to a test, so the C locale is put back for
  // whatever runs next in this process.
  void TearDown() override { install_qt_translations(QLocale::c()); }
};

TEST_F(QtTranslations, StandardButtonsAndQtsDialogsReadTheUsersLanguage) {
  struct Case {
    QLocale locale;
    const char* cancel;
    const char* save;
  };
  // The order matters: the C locale after Czech shows that the translation is taken away again,
  // and the second Czech row shows that it can return afterwards.
  const Case cases[] = {
      {QLocale(QLocale::Czech, QLocale::Czechia), "Zrušit", "&Uložit"},
      {QLocale::c(), "Cancel", "&Save"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "Cancel", "&Save"},
      {QLocale(QLocale::Czech, QLocale::Czechia), "Zrušit", "&Uložit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale.name().toStdString());
    install_qt_translations(c.locale);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), c.cancel);
    QColorDialog colours;
    // A native dialog need not contain a Qt button box for button_text to find, so both dialogs
    // are kept to Qt's own widgets.
    colours.setOption(QColorDialog::DontUseNativeDialog);
    EXPECT_EQ(button_text(colours, QDialogButtonBox::Cancel), c.cancel);
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog);
    // Save mode gives the accepting button its save text in place of the one for opening.
    files.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_EQ(button_text(files, QDialogButtonBox::Cancel), c.cancel);
    const auto* box = files.findChild<QDialogButtonBox*>();
    ASSERT_NE(box, nullptr);
    // Comparing the whole list requires exactly one accepting button, as well as the right text on
    // it.
    std::vector<std::string> accept_texts;
    for (QAbstractButton* b : box->buttons()) {
      if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) {
        accept_texts.push_back(b->text().toStdString());
      }
    }
    EXPECT_EQ(accept_texts, std::vector<std::string>{c.save});
  }
}

// The program's start-up call takes the user's locale from the environment: the test runs
// itself in programs of their own, each with a LANG, which check the text they expect.
TEST(QtTranslationsOfTheEnvironment, FollowLang) {
  // The variable is set only for the started programs. Returning here keeps them from starting
  // further programs in turn.
  if (const char* expected = std::getenv("RALVEX_EXPECTED_CANCEL")) {
    install_qt_translations();
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().toStdString(), expected);
    return;
  }
  struct Case {
    const char* lang;
    const char* cancel;
  };
  for (const Case& c : {Case{"cs_CZ.UTF-8", "Zrušit"}, Case{"C", "Cancel"},
                        Case{"en_US.UTF-8", "Cancel"}}) {
    SCOPED_TRACE(c.lang);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // These three take precedence over LANG and would hide the value under test.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) environment.remove(name);
    environment.insert("LANG", c.lang);
    environment.insert("RALVEX_EXPECTED_CANCEL", QString::fromUtf8(c.cancel));
    QProcess program;
    program.setProcessEnvironment(environment);
    // The filter spells out this test's own name and has to change with it.
    program.start(QCoreApplication::applicationFilePath(),
                  {"--gtest_filter=QtTranslationsOfTheEnvironment.FollowLang"});
    // False also when the program could not be started, not only after 60 seconds.
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardOutput().toStdString();
  }
}

}  // namespace
