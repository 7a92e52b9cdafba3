// The sign-up form on its own in the real root view: its two layouts, the ways back to sign-in,
// a Sign Up button that does nothing, and the language row.
// ctest-label: ui

#include <gtest/gtest.h>

#include <QQuickItem>
#include <QSet>
#include <QTest>

#include "support/accessibility_audit.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shared_element_flights.h"
#include "support/shell_window.h"
#include "support/still.h"
#include "support/window_keys.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

const QString kSignUpPage = QStringLiteral("page_SignUpFormRoute");

class SignUpFormPage : public ::testing::Test {
 protected:
  void open(int width) {
    window.reset();
    window = std::make_unique<test::ShellWindow>(fakes);
    ASSERT_TRUE(window->load());
    window->window()->resize(width, 800);
    window->app().router()->push(SignUpFormRoute());
    ASSERT_TRUE(waitUntil([&] {
      auto* page = window->find(kSignUpPage);
      return page && page->mapToScene({0, 0}).x() == 0 && firstNameInput() &&
             firstNameInput()->hasActiveFocus();
    }));
  }
  QQuickItem* firstNameInput() const {
    auto* field = window->find(QStringLiteral("firstNameField"));
    return field ? qvariant_cast<QQuickItem*>(field->property("field")) : nullptr;
  }
  QQuickItem* item(const char* name) const {
    auto* found = window->find(QString::fromLatin1(name));
    if (!found) ADD_FAILURE() << "no item " << name;
    return found;
  }
  QStringList shown() const { return window->app().router()->currentNames(); }

  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> window;
};

TEST_F(SignUpFormPage, SignUpDoesNothingAndSignInGoesBack) {
  open(1280);
  EXPECT_TRUE(window->find(QStringLiteral("signUpFormDesktop")));
  window->click(item("signUpButton"));  // empty
  for (const char c : std::string("Ann")) QTest::keyClick(window->window(), c);
  test::keysHandedOn();
  window->click(item("signUpButton"));  // filled in
  ASSERT_TRUE(test::waitIdle());
  EXPECT_EQ(shown(), (QStringList{"SignUpFormRoute"}));
  EXPECT_EQ(window->app().router()->root()->depth(), 2);
  EXPECT_TRUE(fakes.secureStore->entries.isEmpty()) << "nothing typed is kept";

  window->click(item("backToSignInButton"));
  EXPECT_TRUE(waitUntil([&] { return shown() == QStringList{"SplashRoute"}; }));
}

TEST_F(SignUpFormPage, NarrowWindowsReplaceTheFormBySignIn) {
  for (int width : {599, 600}) {
    SCOPED_TRACE(width);
    open(width);
    EXPECT_EQ(window->find(QStringLiteral("signUpFormMobile")) != nullptr, width < 600);
    EXPECT_EQ(window->find(QStringLiteral("languageRow")) != nullptr, width >= 600);
  }
  open(400);
  // The way back to sign-in is a text button a reader hears by that text.
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  window->click(item("signInTextButton"));
  ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"LoginFormRoute"}; }));
  // The sign-up page was replaced: going back leaves the sign-in page, not to the form.
  EXPECT_EQ(window->app().router()->root()->depth(), 2);
  window->app().router()->pop();
  EXPECT_EQ(shown(), QStringList{"SplashRoute"});
}

// The hints are long sentences ("Пожалуйста, введите вашу фамилию (необязательно)") in the
// fields of a desktop form or of a phone's width: each is read whole, as are the notes under
// the fields.
TEST_F(SignUpFormPage, EveryHintAndNoteIsReadWholeInEveryLanguageAndWidth) {
  for (const char* language : {"en", "ru", "uz"}) {
    fakes.secureStore->entries.insert(QStringLiteral("language"), QString::fromLatin1(language));
    for (const int width : {400, 800, 1280}) {
      open(width);
      test::waitStill(window->window());
      EXPECT_EQ(test::cutTexts(window->find(kSignUpPage)), QStringList{})
          << language << " " << width;
      // A long hint leaves the field as high as its neighbours.
      QSet<qreal> heights;
      QList<QQuickItem*> items{window->find(kSignUpPage)};
      while (!items.isEmpty()) {
        QQuickItem* item = items.takeLast();
        items << item->childItems();
        if (auto* field = qvariant_cast<QQuickItem*>(item->property("field")))
          heights << field->height();
      }
      EXPECT_EQ(heights.size(), 1) << language << " " << width;
    }
  }
}

// Where the form is a column in the middle of the window (600 pixels and wider), it is wide
// enough for every hint to stand inside its field, in every language; the sign-in form too.
TEST_F(SignUpFormPage, OnAWideWindowEveryHintStandsInsideItsField) {
  const auto hintsBelow = [&] {
    QStringList below;
    QList<QQuickItem*> items{window->window()->contentItem()};
    for (int i = 0; i < items.size(); ++i) {
      if (!items[i]->isVisible()) continue;
      items << items[i]->childItems();
      const QVariant inside = items[i]->property("hintInside");
      if (inside.isValid() && !inside.toBool()) below << items[i]->property("hintText").toString();
    }
    return below;
  };
  for (const char* language : {"en", "ru", "uz"}) {
    fakes.secureStore->entries.insert(QStringLiteral("language"), QString::fromLatin1(language));
    for (const int width : {800, 1280}) {
      open(width);
      test::waitStill(window->window());
      EXPECT_EQ(hintsBelow(), QStringList{}) << "sign-up, " << language << " " << width;
      window->app().router()->replaceAll(LoginFormRoute());
      ASSERT_TRUE(waitUntil([&] { return shown() == QStringList{"LoginFormRoute"}; }));
      test::waitStill(window->window());
      EXPECT_EQ(hintsBelow(), QStringList{}) << "sign-in, " << language << " " << width;
    }
  }
}

TEST_F(SignUpFormPage, TheLanguageRowSwitchesAndStoresTheLanguage) {
  open(1280);
  // Every control named and every text in the language shown.
  EXPECT_EQ(test::badlyNamedControlsInEveryLanguage(*window), "");
  window->click(item("language_en"));
  ASSERT_TRUE(
      waitUntil([&] { return window->showsText(QStringLiteral("Creating a new profile")); }));
  EXPECT_TRUE(item("language_en")->property("selected").toBool());
  EXPECT_FALSE(item("language_ru")->property("selected").toBool());
  EXPECT_TRUE(waitUntil([&] { return fakes.secureStore->entries.value("language") == "en"; }));
}

// The named item inside one page: while pages change, both are in the window.
QQuickItem* within(QQuickItem* page, const QString& objectName) {
  if (!page) return nullptr;
  for (QQuickItem* child : page->childItems()) {
    if (child->objectName() == objectName) return child;
    if (QQuickItem* found = within(child, objectName)) return found;
  }
  return nullptr;
}

// The sign-in page and the sign-up page take each other's place with the whole stack; the
// language row both show flies from one to the other.
TEST_F(SignUpFormPage, TheLanguageRowFliesWhenSignInGivesWayToSignUp) {
  window = std::make_unique<test::ShellWindow>(fakes);
  ASSERT_TRUE(window->load());
  auto* router = window->app().router();
  router->replaceAll(LoginFormRoute());  // from the splash, which shares nothing: at once
  QPointer<QQuickItem> signIn = window->find(QStringLiteral("page_LoginFormRoute"));
  ASSERT_TRUE(signIn);
  QPointer<QQuickItem> signInRow = within(signIn, QStringLiteral("languageRow"));
  ASSERT_TRUE(signInRow);
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(signInRow); }));
  const QRectF from = test::sceneRect(signInRow);

  // The window makes its overlay when something first asks for it.
  delete window->create("import QtQuick\nimport QtQuick.Controls\n"
                        "Item { readonly property Item overlay: Overlay.overlay }");
  test::Flights flights(window->window());
  ASSERT_TRUE(flights.hasOverlay());
  router->replaceAll(SignUpFormRoute());
  EXPECT_EQ(router->root()->depth(), 1);
  QPointer<QQuickItem> signUp = window->find(kSignUpPage);
  ASSERT_TRUE(waitUntil([&] { return signUp && !signIn; })) << "the old stack is gone";
  ASSERT_TRUE(waitUntil([&] { return !flights.shown().empty() && flights.landed(); }));
  ASSERT_EQ(flights.shown().size(), 1u) << "the two logos carry different tags";
  const auto flight = flights.shown().front();
  EXPECT_EQ(flight->tag, QStringLiteral("lang"));
  QQuickItem* signUpRow = within(signUp, QStringLiteral("languageRow"));
  ASSERT_TRUE(signUpRow);
  ASSERT_TRUE(waitUntil([&] { return test::inPlace(signUpRow); }));
  EXPECT_TRUE(test::near(*flight->first, from))
      << test::rectText(*flight->first) << " from " << test::rectText(from);
  EXPECT_TRUE(test::near(*flight->last, test::sceneRect(signUpRow)))
      << test::rectText(*flight->last) << " at " << test::rectText(test::sceneRect(signUpRow));
  EXPECT_EQ(window->app().router()->root()->depth(), 1);
  ASSERT_TRUE(waitUntil([&] { return firstNameInput() && firstNameInput()->hasActiveFocus(); }));

  // Changed again while the row is in the air: that flight ends, the next one lands and
  // nothing stays over the window.
  flights.clear();
  bool inTheAir = false, changedAgain = false;
  flights.whenShown = [&] {
    inTheAir = flights.shown().front()->item != nullptr;
    router->replaceAll(SignUpFormRoute());
    changedAgain = true;
  };
  router->replaceAll(LoginFormRoute());
  ASSERT_TRUE(waitUntil([&] { return changedAgain; }));
  EXPECT_TRUE(inTheAir);
  ASSERT_TRUE(waitUntil([&] {
    return flights.landed() && !window->find(QStringLiteral("page_LoginFormRoute")) &&
           test::inPlace(window->find(kSignUpPage));
  }));
  EXPECT_EQ(shown(), QStringList{"SignUpFormRoute"});
  EXPECT_EQ(router->root()->depth(), 1);
  ASSERT_TRUE(waitUntil([&] { return firstNameInput() && firstNameInput()->hasActiveFocus(); }));
}

TEST_F(SignUpFormPage, Screenshots) {
  QList<const char*> languages{"en", "ru"};
  if (test::shotsPerScreen() > 1) languages << "uz";
  for (const char* language : languages) {
    fakes.secureStore->entries.insert(QStringLiteral("language"), QString::fromLatin1(language));
    open(1280);
    const auto setDark = [&](bool dark) {
      dark ? window->app().theme()->setDarkTheme() : window->app().theme()->setLightTheme();
    };
    EXPECT_EQ(test::saveScreenshotsAtDeviceSizes(
                  *window->window(), QStringLiteral("sign_up_%1").arg(language), setDark)
                  .size(),
              test::shotsPerScreen());
  }
}

}  // namespace
