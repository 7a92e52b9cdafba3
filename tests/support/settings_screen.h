#pragma once
// The settings screen of a terminal that a staff member (Ann Lee, 7) has signed in to, in the
// real root view: the window, the unlocking and the way to the settings page that the settings
// tests share, with their look-ups of the items on screen.

#include <gtest/gtest.h>

#include <QHash>
#include <QQuickItem>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

#include "support/shell_window.h"

namespace kelvu::test {

class SettingsScreen : public ::testing::Test {
 public:
  // The window goes before the subclasses' members, which its synchronisation may still use.
  void TearDown() override;

  // Makes the window over a terminal signed in to in English, with `settings` added to its
  // stored settings, and writes the terminal's rows; the root view is not loaded yet.
  void startTerminal(const QHash<QString, QString>& settings = {});
  // Loads the root view at `size` with the staff member's PIN typed.
  void loadUnlocked(QSize size);
  // Opens the settings over the sales screen and waits until they take clicks.
  void pushSettings();
  // In place, the push transition over: a page still sliding takes no clicks.
  bool settled(QQuickItem* page) const;

  QQuickItem* find(const QString& name) const { return window->find(name); }
  // The first item of that name that is on screen (others of the name may be hidden).
  QQuickItem* shownItem(const QString& name) const { return window->shownItem(name); }
  bool shown(const QString& name) const { return shownItem(name) != nullptr; }
  void click(const QString& name);
  void typeText(const QString& text);
  QStringList notices() const;
  // Saves what the window shows, once it has come to rest, for a person to look at:
  // "<name>_<width>x<height>_<light|dark>_<language>.png" in the screenshot folder.
  void saveShot(const QString& name, QSize size, bool dark, const QString& language) const;

  ShellFakes fakes;
  std::unique_ptr<ShellWindow> window;
};

}  // namespace kelvu::test
