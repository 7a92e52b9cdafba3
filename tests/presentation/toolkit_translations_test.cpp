/*
 * Applies languages in turn to one ToolkitTranslations and checks by a text of the toolkit's own
 * that none outlasts the next call.
 */
#include "presentation/core/toolkit_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>

#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

QString cancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

TEST(ToolkitTranslations, FollowTheLanguageWhereTheToolkitHasACatalogue) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qt_ru.qm"))
    GTEST_SKIP() << "the toolkit's translations are not installed";
  ToolkitTranslations texts;
  EXPECT_TRUE(texts.apply("ru"));
  EXPECT_EQ(cancel(), "Отмена");
  EXPECT_FALSE(texts.apply("uz"));  // no catalogue: the toolkit's English
  EXPECT_EQ(cancel(), "Cancel");
  // Russian goes in again first, so that the English expected after "en" shows a catalogue
  // removed, not the state "uz" left.
  EXPECT_TRUE(texts.apply("ru_RU"));
  EXPECT_FALSE(texts.apply("en"));
  EXPECT_EQ(cancel(), "Cancel");
}

}  // namespace
