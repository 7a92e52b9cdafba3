// The screen pictures' check of how numbers, dates and tables are written: money whose thousands
// are not grouped, a price or a code broken over lines, a layer that writes its dates two ways
// or a month's name in an order its language does not use, and a view that has to be pushed
// sideways, are named; what is written as a finished screen writes it is not.
// ctest-label: ui

#include "support/written_forms.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "support/async.h"
#include "support/still.h"

namespace {

using kelvu::test::badlyWritten;

TEST(WrittenForms, NamesUngroupedMoneyMixedDatesAndSidewaysViews) {
  QQmlApplicationEngine engine;
  engine.loadData(R"(
import QtQuick
import QtQuick.Controls.Material
ApplicationWindow {
    width: 480; height: 480; visible: true
    Column {
        Label { objectName: "groupedMoney"; text: "121,800 сум" }
        Label { objectName: "ungroupedMoney"; text: "Итого: 121800 сум" }
        Label { objectName: "smallMoney"; text: "800 so'm" }
        Label { objectName: "brokenPrice"; width: 50; wrapMode: Text.Wrap; text: "12,000 сум" }
        Label { objectName: "brokenCode"; width: 40; wrapMode: Text.WrapAnywhere; text: "4780000000014" }
        Label { objectName: "wholePrice"; width: 200; wrapMode: Text.Wrap; text: "12,000 сум" }
        TextField { objectName: "typedAmount"; text: "2000" }
        TextField { objectName: "shownAmount"; text: "121800"; readOnly: true }
        TextField { objectName: "shownGrouped"; text: "121,800"; readOnly: true }
        TextField { objectName: "styledCaret"; width: 200; placeholderText: "name, barcode" }
        TextField {
            objectName: "caretBefore"; width: 200; placeholderText: "name, barcode"
            cursorDelegate: Rectangle { width: 2; transform: Translate { x: -2 } }
        }
        Label { objectName: "isoDate"; text: "Последнее обновление: 2026-12-17 00:26:37" }
        Label { objectName: "isoToo"; text: "2026-12-17 00:25" }
        Label { objectName: "dayMonth"; text: "17 дек., 00:25" }
        Label { objectName: "year"; text: "17 дек. 2026 г. 00:25" }
        Column {
            Label { objectName: "title"; text: "No order history found" }
            Item { width: 1; height: 8 }
            Label { objectName: "subtitle"; text: "No order history found" }
        }
        Flickable {
            objectName: "wideTable"
            width: 200; height: 40; clip: true
            contentWidth: 400; contentHeight: 40
        }
        Flickable {
            objectName: "strip"
            readonly property bool scrollsSideways: true
            width: 200; height: 40; clip: true
            contentWidth: 400; contentHeight: 40
        }
        Flickable {
            objectName: "list"
            width: 200; height: 40; clip: true
            contentWidth: width; contentHeight: 400
        }
    }
    Dialog {
        id: dialog
        objectName: "dialog"
        anchors.centerIn: parent
        Label { objectName: "dotted"; text: "17.12.2026 00:33" }
    }
}
)");
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(kelvu::test::waitStill(window));

  // Russian writes the day first; a month's name and a date in digits are two ways on a page.
  QStringList faults = badlyWritten(*window, "ru");
  EXPECT_EQ(faults.size(), 7) << faults.join('\n').toStdString();
  EXPECT_EQ(faults.filter("is broken over").size(), 2) << faults.join('\n').toStdString();
  EXPECT_EQ(faults.filter("(brokenPrice) is broken over 2 lines").size(), 1);
  EXPECT_EQ(faults.filter("(subtitle) is said twice").size(), 1);
  EXPECT_EQ(faults.filter("ungrouped").size(), 2) << faults.join('\n').toStdString();
  EXPECT_EQ(faults.filter("(ungroupedMoney)").size(), 1);
  EXPECT_EQ(faults.filter("(shownAmount)").size(), 1);
  EXPECT_EQ(faults.filter("wideTable scrolls sideways").size(), 1);
  EXPECT_EQ(faults.filter("dates written two ways").size(), 1);
  EXPECT_TRUE(faults.filter("dates written two ways").value(0).contains("2026-12-17"));

  // English writes the month first: both days with a month's name are out of its order.
  faults = badlyWritten(*window, "en");
  EXPECT_EQ(faults.filter("an order its language does not write").size(), 2)
      << faults.join('\n').toStdString();

  // The style draws a focused empty field's caret on its hint's first letter.
  const auto focus = [&](const char* name) {
    auto* field = window->findChild<QQuickItem*>(QString::fromLatin1(name));
    field->forceActiveFocus();
    return kelvu::test::waitUntil([&] { return field->hasActiveFocus(); });
  };
  ASSERT_TRUE(focus("styledCaret"));
  EXPECT_EQ(badlyWritten(*window, "ru").filter("the caret of styledCaret").size(), 1)
      << badlyWritten(*window, "ru").join('\n').toStdString();
  ASSERT_TRUE(focus("caretBefore"));
  EXPECT_EQ(badlyWritten(*window, "ru").filter("the caret of").size(), 0);

  // A dialog is a layer of its own: its dates are not compared with the page's.
  QObject* dialog = window->findChild<QObject*>(QStringLiteral("dialog"));
  ASSERT_TRUE(dialog);
  QMetaObject::invokeMethod(dialog, "open");
  ASSERT_TRUE(kelvu::test::waitUntil([&] { return dialog->property("opened").toBool(); }));
  ASSERT_TRUE(kelvu::test::waitStill(window));
  EXPECT_EQ(badlyWritten(*window, "ru").filter("dates written two ways").size(), 1)
      << badlyWritten(*window, "ru").join('\n').toStdString();
}

}  // namespace
