/*
 * Drives the real root view through the start of a settings test. A test calls startTerminal(),
 * loadUnlocked() and pushSettings() in that order, since each builds on the window the one before
 * left, then clicks, types and takes pictures. Waiting steps poll the live scene instead of
 * sleeping. A failed ASSERT leaves only the helper it stands in, so the calling test runs on
 * unless it checks for the failure.
 */
#include "support/settings_screen.h"

#include <QDir>
#include <QTest>

#include "presentation/widgets/notification_queue.h"
#include "support/async.h"
#include "support/out_of_reach.h"
#include "support/paths.h"
#include "support/screenshots.h"
#include "support/still.h"
#include "support/window_keys.h"

namespace kelvu::test {

using namespace std::chrono_literals;

void SettingsScreen::TearDown() {
  window.reset();
  // The queue is one per process, so notices left in it would show up in the next test's
  // notices().
  NotificationQueue::instance().clear();
}

void SettingsScreen::startTerminal(const QHash<QString, QString>& settings) {
  fakes.secureStore->entries = signedInTerminalSettings();
  fakes.secureStore->entries.insert(QStringLiteral("language"), QStringLiteral("en"));
  // Inserted last, so a key given by the test replaces the default: {"language", "de"} wins over
  // "en".
  fakes.secureStore->entries.insert(settings);
  window = std::make_unique<ShellWindow>(fakes);
  // Only after the window is made: its constructor resets the injector and registers the database
  // these rows go to.
  seedSignedInTerminal();
}

void SettingsScreen::loadUnlocked(QSize size) {
  ASSERT_TRUE(window->load());
  QObject* lock = window->app().localAuthBloc();
  if (lock->metaObject()->indexOfMethod("appUnlocked()") >= 0) {
    QMetaObject::invokeMethod(lock, "appUnlocked");
    ASSERT_TRUE(waitUntil([&] {
      return lock->property("isKnown").toBool() && !lock->property("isLocked").toBool();
    }));
  }
  // load() sizes the window to 1280 x 800, so the wanted size has to come after it.
  window->window()->resize(size);
}

void SettingsScreen::pushSettings() {
  window->app().router()->push(SettingsRoute());
  ASSERT_TRUE(waitUntil([&] {
    auto* page = find(QStringLiteral("page_SettingsRoute"));
    return page && window->app().terminalWatcherBloc()->hasStaff() && settled(page);
  }));
}

bool SettingsScreen::settled(QQuickItem* page) const {
  // A page 300 px into a sideways slide has scene x 300 and is refused; only x is compared.
  if (page->mapToScene({0, 0}).x() != 0) return false;
  // In place, and no push or pop of its stack still running.
  for (auto* a = page->parentItem(); a; a = a->parentItem())
    if (a->inherits("QQuickStackView") && a->property("busy").toBool()) return false;
  return true;
}

void SettingsScreen::click(const QString& name) {
  // A notice lies over the top right of the section for its few seconds: a click there would
  // close the notice, not press the control beneath.
  QQuickItem* over = nullptr;
  // `over` outlives the polling, so the failure message tells from the last try whether the item
  // was covered or not shown at all.
  ASSERT_TRUE(waitUntil([&] {
    auto* item = shownItem(name);
    over = item ? pressTakenFrom(item) : nullptr;
    return item && !over;
  })) << name.toStdString()
      << (over ? " lies under " + std::string(over->metaObject()->className()) + ' ' +
                     over->objectName().toStdString()
               : std::string(" is not shown"));
  window->click(shownItem(name));
}

void SettingsScreen::typeText(const QString& text) {
  test::typeAsAPerson(window->window(), text);
}

QStringList SettingsScreen::notices() const {
  QStringList out;
  for (const auto& n : NotificationQueue::instance().notices()) out << n.message;
  return out;
}

void SettingsScreen::saveShot(const QString& name, QSize size, bool dark,
                              const QString& language) const {
  const QString dir = qEnvironmentVariable("KELVU_SHOT_DIR", screenshotDir());
  QDir().mkpath(dir);
  waitStill(window->window());
  const QString path =
      QStringLiteral("%1/%2_%3x%4_%5_%6.png")
          .arg(dir, name)
          .arg(size.width())
          .arg(size.height())
          .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"), language);
  expectInReach(*window->window(), path);
  savePicture(grabReadable(*window->window(), path), path);
}

}  // namespace kelvu::test
