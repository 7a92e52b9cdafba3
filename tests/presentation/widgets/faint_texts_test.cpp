// The screen pictures' check of contrast: a text that stands out from what is drawn behind it by
// less than 4.5:1, or a tinted icon by less than 3:1, is named, with its ratio; one that is meant
// to be faint (an inactive button's, the hint of an empty field), or that a dialog's dimmed
// backdrop or an opaque sheet covers, is not. The notices are judged like everything else.
// ctest-label: ui
// ctest-renderer: opengl

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "presentation/widgets/custom_notification.h"
#include "presentation/widgets/notification_queue.h"
#include "support/async.h"
#include "support/cut_texts.h"
#include "support/still.h"

namespace {

using kelvu::test::faintIcons;
using kelvu::test::faintTexts;
using kelvu::test::spilledTexts;

// The window the QML makes, once it is on the screen; null if it is not.
QQuickWindow* shown(QQmlApplicationEngine& engine, const char* qml) {
  engine.loadData(qml);
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  return window && QTest::qWaitForWindowExposed(window) ? window : nullptr;
}

TEST(FaintTexts, NamesTheTextsBelowFourAndAHalfToOneAndNoneThatAreMeantFaintOrHidden) {
  QQmlApplicationEngine engine;
  auto* window = shown(engine, R"(
import QtQuick
import QtQuick.Controls.Material
ApplicationWindow {
    width: 480; height: 360; visible: true; color: "#FFFFFF"
    Column {
        x: 20; y: 20; spacing: 8
        Label { text: "Grey on white"; color: "#9E9E9E"; font.pixelSize: 16 }
        Label { text: "Dark grey on white"; color: "#616161"; font.pixelSize: 16 }
        Rectangle {
            width: 200; height: 30; color: "#1E88E5"
            Label { anchors.centerIn: parent; text: "Blue on blue"; color: "#3B82F6" }
        }
        Label { text: "Half black"; color: "#000000"; opacity: 0.5 }
        Button { text: "Inactive"; enabled: false }
        TextField { width: 200; placeholderText: "A hint" }
        Item {
            width: 200; height: 30
            Label { text: "Under a sheet"; color: "#BDBDBD" }
            Rectangle { anchors.fill: parent; color: "#FFFFFF" }
        }
        Item {
            width: 200; height: 40
            Label { text: "Under a button"; color: "#4F4F4F"; font.pixelSize: 16 }
            Rectangle {
                anchors.fill: parent; color: "#1B8834"
                Label { anchors.centerIn: parent; text: "Save the receipt"; color: "#FFFFFF" }
            }
        }
    }
    Dialog {
        id: dialog
        objectName: "dialog"
        modal: true
        anchors.centerIn: parent
        Label { text: "Readable"; color: "#000000" }
    }
}
)");
  ASSERT_TRUE(window);
  ASSERT_TRUE(kelvu::test::waitStill(window));

  const QStringList faint = faintTexts(*window, window->grabWindow());
  QStringList texts;
  for (const QString& line : faint) texts << line.section(QStringLiteral(" ("), 0, 0);
  texts.sort();
  EXPECT_EQ(texts, (QStringList{"Blue on blue", "Grey on white", "Half black"}))
      << faint.join('\n').toStdString();
  EXPECT_TRUE(faint.filter(QStringLiteral("Grey on white")).value(0).endsWith(
      QStringLiteral(" 2.7:1 #9e9e9e on #ffffff")))
      << faint.join('\n').toStdString();

  // Behind a modal dialog the page is dimmed on purpose: only the dialog is read.
  QObject* dialog = window->findChild<QObject*>(QStringLiteral("dialog"));
  ASSERT_TRUE(dialog);
  QMetaObject::invokeMethod(dialog, "open");
  ASSERT_TRUE(kelvu::test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  ASSERT_TRUE(kelvu::test::waitStill(window));
  EXPECT_EQ(faintTexts(*window, window->grabWindow()), QStringList{});
}

TEST(FaintIcons, NamesTheIconsBelowThreeToOneAndEveryKindOfNoticeReads) {
  QQmlApplicationEngine engine;
  auto* window = shown(engine, R"(
import QtQuick
import QtQuick.Controls.Material
import Kelvu.Widgets
ApplicationWindow {
    width: 480; height: 480; visible: true; color: "#FFFFFF"
    Row {
        x: 20; y: 400; spacing: 16
        SvgGenImage { objectName: "pale"; path: "close"; width: 24; height: 24; color: "#BDBDBD" }
        SvgGenImage { objectName: "grey"; path: "close"; width: 24; height: 24; color: "#757575" }
        Rectangle {
            width: 40; height: 40; radius: 20; color: "#1B8834"
            SvgGenImage {
                objectName: "greenOnGreen"; anchors.centerIn: parent
                path: "check"; width: 20; height: 20; color: "#2E7D32"
            }
        }
        Button {
            enabled: false; width: 40; height: 40
            SvgGenImage { anchors.centerIn: parent; path: "close"; width: 20; height: 20; color: "#EEEEEE" }
        }
        SvgGenImage { path: "close"; width: 24; height: 24; color: "#BDBDBD"; opacity: 0 }
    }
}
)");
  ASSERT_TRUE(window);
  // Three kinds at once, as many as are shown; then the fourth on its own.
  auto& queue = kelvu::NotificationQueue::instance();
  queue.clear();
  const auto showKinds = [&](QList<kelvu::NotificationKind> kinds) {
    for (const auto kind : kinds)
      kelvu::CustomNotification::show(window->contentItem(), kind,
                                      QStringLiteral("The settings were saved"));
    ASSERT_TRUE(kelvu::test::waitStill(window));
    ASSERT_EQ(queue.notices().size(), kinds.size());
  };
  ASSERT_NO_FATAL_FAILURE(showKinds({kelvu::NotificationKind::Error, kelvu::NotificationKind::Info,
                                     kelvu::NotificationKind::Warning}));
  QImage picture = window->grabWindow();
  EXPECT_EQ(faintTexts(*window, picture), QStringList{});
  QStringList faint = faintIcons(*window, picture);
  QStringList named;
  for (const QString& line : faint) named << line.section(QStringLiteral(" ("), 1).section(')', 0, 0);
  named.sort();
  EXPECT_EQ(named, (QStringList{"greenOnGreen", "pale"})) << faint.join('\n').toStdString();

  queue.clear();
  ASSERT_NO_FATAL_FAILURE(showKinds({kelvu::NotificationKind::Success}));
  picture = window->grabWindow();
  EXPECT_EQ(faintTexts(*window, picture), QStringList{});
  EXPECT_EQ(faintIcons(*window, picture).filter(QStringLiteral("notice")), QStringList{});
  queue.clear();
}

// The screen pictures' check of fit: a label wider than its button, a text past the badge or
// cell drawn around it, a word broken across two lines and a single word wider than its box
// are named; a text that fits, one cut short with "…" on purpose and one that wraps between
// its words are not.
TEST(SpilledTexts, NamesTheTextsThatRunPastWhatTheyStandInAndTheWordsBrokenInTwo) {
  QQmlApplicationEngine engine;
  auto* window = shown(engine, R"(
import QtQuick
import QtQuick.Controls.Material
ApplicationWindow {
    width: 480; height: 480; visible: true
    Column {
        x: 20; y: 20; spacing: 8
        AbstractButton {
            objectName: "narrowButton"; width: 70; height: 56
            contentItem: Item { Label { anchors.centerIn: parent; text: "Olib tashlash" } }
        }
        AbstractButton {
            objectName: "wideButton"; width: 200; height: 40
            contentItem: Item { Label { anchors.centerIn: parent; text: "Remove" } }
        }
        Rectangle {
            objectName: "badge"; width: 40; height: 20; color: "#FFC107"
            Label { x: 4; text: "Invalid Order" }
        }
        // Narrower than its first word by less than a pixel.
        Label {
            id: broken
            objectName: "broken"
            width: Math.ceil(potato.advanceWidth) - 1
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
            text: "Картофель молодой"
            TextMetrics { id: potato; font: broken.font; text: "Картофель" }
        }
        Label { objectName: "long"; width: 60; wrapMode: Text.WordWrap; text: "Картофель" }
        Label { objectName: "between"; width: 90; wrapMode: Text.Wrap; text: "Milk 3.2% fresh whole" }
        Label { objectName: "elided"; width: 60; elide: Text.ElideRight; text: "A very long product name" }
    }
}
)");
  ASSERT_TRUE(window);
  ASSERT_TRUE(kelvu::test::waitStill(window));
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  QStringList spilled = spilledTexts(root);
  spilled.sort();
  EXPECT_EQ(spilled, (QStringList{"Invalid Order (badge) outside its box",
                                  "Olib tashlash (narrowButton) outside its button",
                                  "Картофель (long) wider than its box",
                                  "Картофель молодой (broken) breaks Картофель"}))
      << spilled.join('\n').toStdString();
}

}  // namespace
