/*
 * Opens an empty QML window in the application's colours and lets a test find, click, read and
 * photograph what a dialog puts on it. Lookups go by object name through item(), which click() and
 * text() both use. Clicking runs the event loop until the target has settled, while reading text
 * looks just once.
 */
#include "support/bare_dialog_window.h"

#include <gtest/gtest.h>

#include <QList>
#include <QTest>

#include "generated/messages.h"
#include "support/async.h"
#include "support/screenshots.h"
#include "support/shell_window.h"
#include "theme.h"

namespace kelvu::test {

BareDialogWindow::BareDialogWindow() {
  // Dressed as the application's own window: its typeface, and its green for selections and
  // focus rather than the style's default pink.
  const ThemeData light = ThemeData::light(), dark = ThemeData::darkTheme();
  // The colours are bound to the window's dark property, so shootInEveryLanguage() can switch the
  // theme of the open window by setting that one property.
  engine->loadData(
      QStringLiteral(
          "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
          "ApplicationWindow { width: 800; height: 600; visible: true; property bool dark: false\n"
          "  font.family: \"%1\"; Material.primary: \"%2\"; Material.accent: \"%2\"\n"
          "  Material.theme: dark ? Material.Dark : Material.Light\n"
          "  color: dark ? \"%3\" : \"%4\"; Material.background: color\n"
          "  Material.foreground: dark ? \"%5\" : \"%6\" }")
          .arg(light.fontFamily, light.primary.name(), dark.scaffoldBackground.name(),
               light.scaffoldBackground.name(), dark.onBackground.name(),
               light.onBackground.name())
          .toUtf8());
  window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
  if (window) EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
}

// The list grows while it is walked, which makes the search breadth-first: of two visible items
// with the same name, the one nearer the content item is returned.
QQuickItem* BareDialogWindow::item(const QString& name) const {
  QList<QQuickItem*> items{window->contentItem()};
  for (int i = 0; i < items.size(); ++i) {
    items << items[i]->childItems();
    if (items[i]->objectName() == name && items[i]->isVisible()) return items[i];
  }
  return nullptr;
}

void BareDialogWindow::click(const QString& name) const {
  QQuickItem* found = nullptr;
  // The item is looked up anew on each turn, since the dialog may not have created it yet. On a
  // timeout the assertion leaves this function, so nothing is clicked.
  ASSERT_TRUE(waitUntil([&] { return (found = item(name)) && inPlace(found); }))
      << name.toStdString();
  const QPointF centre = found->mapToScene({found->width() / 2, found->height() / 2});
  QTest::mouseClick(window, Qt::LeftButton, {}, centre.toPoint());
}

// A missing item and one without a text property both give an empty string.
QString BareDialogWindow::text(const QString& name) const {
  QQuickItem* found = item(name);
  return found ? found->property("text").toString() : QString();
}

void BareDialogWindow::shootInEveryLanguage(const QString& prefix,
                                            const std::function<void()>& inLanguage) {
  const QStringList languages =
      shotsPerScreen() > 1 ? QStringList{"en", "ru", "uz"} : QStringList{"ru"};
  for (const QString& language : languages) {
    S::load(language);
    if (inLanguage) inLanguage();
    EXPECT_EQ(saveScreenshotsAtDeviceSizes(*window, prefix + language,
                                           [&](bool dark) { window->setProperty("dark", dark); })
                  .size(),
              shotsPerScreen());
  }
  S::load(QStringLiteral("ru"));
  if (inLanguage) inLanguage();
  window->resize(800, 600);
}

}  // namespace kelvu::test
