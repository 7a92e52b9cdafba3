// The system folder picker as the cashier list export uses it: the chosen folder, or nothing
// when the user cancels or the window goes.
// ctest-label: ui

#include "presentation/core/qml_folder_picker.h"

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "support/async.h"
#include "support/controls_gallery.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;
using test::waitUntil;

namespace {

struct PickerWindow {
  PickerWindow() {
    engine->loadData("import QtQuick\nWindow { width: 800; height: 600; visible: true }");
    window = qobject_cast<QQuickWindow*>(engine->rootObjects().value(0));
    if (window) EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
  }
  QObject* dialog() const {
    return window ? window->findChild<QObject*>(QString::fromLatin1(QmlFolderPicker::kObjectName))
                  : nullptr;
  }
  std::unique_ptr<QQmlApplicationEngine> engine = std::make_unique<QQmlApplicationEngine>();
  QQuickWindow* window = nullptr;
};

// Starts the picker and hands its dialog to `answer` once it is open; returns the result.
std::optional<QString> pick(PickerWindow& w, const std::function<void(QObject*)>& answer) {
  QmlFolderPicker picker;
  bool done = false;
  std::optional<QString> result;
  // The closure outlives its coroutine: the coroutine reads the captures through it.
  const auto body = [&]() -> QCoro::Task<> {
    result = co_await picker.pickFolder();
    done = true;
  };
  auto running = body();
  EXPECT_TRUE(waitUntil([&] { return w.dialog() != nullptr; }));
  if (auto* dialog = w.dialog()) answer(dialog);
  EXPECT_TRUE(waitUntil([&] { return done; }));
  return result;
}

TEST(QmlFolderPicker, GivesTheChosenFolderOrNothing) {
  PickerWindow w;
  ASSERT_TRUE(w.window);
  QTemporaryDir folder;
  EXPECT_EQ(pick(w,
                 [&](QObject* dialog) {
                   test::pump(std::chrono::milliseconds(300));
                   EXPECT_TRUE(test::saveWindowShot(*w.window, QStringLiteral("folder_picker")));
                   dialog->setProperty("selectedFolder", QUrl::fromLocalFile(folder.path()));
                   QMetaObject::invokeMethod(dialog, "accept");
                 }),
            folder.path());
  EXPECT_TRUE(waitUntil([&] { return w.dialog() == nullptr; })) << "the dialog goes when done";

  EXPECT_EQ(pick(w, [](QObject* dialog) { QMetaObject::invokeMethod(dialog, "reject"); }),
            std::nullopt);
  EXPECT_EQ(pick(w, [&](QObject*) { w.engine.reset(); }), std::nullopt)
      << "the window closed with the picker open";
}

TEST(QmlFolderPicker, RaisesWithoutAWindow) {
  QmlFolderPicker picker;
  EXPECT_THROW(test::await(picker.pickFolder()), std::runtime_error);
}

}  // namespace
