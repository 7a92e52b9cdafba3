// The printer settings panel over the real settings holder: the printer list, paper size and
// code table in both layouts, and the test print through a private print scheduler.
// ctest-label: ui
#include <gtest/gtest.h>

#include <QQmlProperty>
#include <QQuickItem>
#include <QTest>

#include "presentation/widgets/notification_queue.h"
#include "support/async.h"
#include "support/cups_scheduler.h"
#include "support/printer_socket.h"
#include "support/qt_gtest_printers.h"
#include "support/screenshots.h"
#include "support/shell_window.h"

using namespace kelvu;
using namespace std::chrono_literals;
using test::waitUntil;

namespace {

const QByteArray kPanel = R"(
import QtQuick
import QtQuick.Controls
import "qrc:/presentation/settings/general_settings/printer_settings_components"
Rectangle {
    property bool scrolledToEnd: false
    color: app.theme.theme.scaffoldBackground
    Flickable {
        anchors.fill: parent
        contentY: parent.scrolledToEnd ? Math.max(0, contentHeight - height) : 0
        contentHeight: panel.height + 48
        PrinterSettingsWidget {
            id: panel
            objectName: "panel"
            x: 24
            y: 24
            width: parent.width - 48
        }
    }
})";

class PrinterSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    fakes.printers->printers = {Printer{"Counter", true, "Local Raw Printer"},
                                Printer{"Kitchen", false, ""}};
  }
  void TearDown() override { NotificationQueue::instance().clear(); }

  QQuickItem* open() {
    window = std::make_unique<test::ShellWindow>(fakes);
    if (!window->load()) return nullptr;
    auto* panel = qobject_cast<QQuickItem*>(window->create(kPanel));
    waitUntil([&] { return !window->app().settingsPageBloc()->printer().isEmpty(); });
    return panel;
  }

  test::ShellFakes fakes;
  std::unique_ptr<test::ShellWindow> window;
};

TEST_F(PrinterSettings, Screenshots) {
  QQuickItem* panelRoot = open();
  ASSERT_TRUE(panelRoot);
  ASSERT_EQ(window->app().settingsPageBloc()->printer(), "Counter") << valueText(window->app().settingsPageBloc()->state()).toStdString() << " listings " << fakes.printers->listings;
  auto* badge = window->find("printerRow_Counter");
  ASSERT_TRUE(badge);
  EXPECT_TRUE(badge->property("selected").toBool());
  auto* section = window->find("testPrintSection");
  ASSERT_TRUE(section);
  section->setProperty("expanded", true);
  for (const char* lang : {"en", "ru"}) {
    window->app().theme()->changeLanguage(lang);
    for (bool end : {false, true}) {
      panelRoot->setProperty("scrolledToEnd", end);
      test::saveScreenshots(
          *window->window(),
          QStringLiteral("printer_settings_%1%2").arg(lang, end ? "_end" : ""), [&](bool dark) {
            if (dark)
              window->app().theme()->setDarkTheme();
            else
              window->app().theme()->setLightTheme();
          });
    }
  }
}

}  // namespace
