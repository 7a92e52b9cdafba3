/*
 * Sends synthetic key events to a real Qt Quick window and checks which shortcut handlers ran and
 * what text the focused field received. Tests attach handlers in three ways: through the service's
 * register calls, through bind and unbind with tokens, or through binding objects that share a
 * service. Every route ends in the fixture's registry, so clearing the registry also drops what
 * the service registered. Handlers made by the recorder append their name to a shared list, which
 * makes both the number and the order of calls visible.
 */
#include "presentation/hotkeys/hot_keys_service.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include "presentation/hotkeys/hot_key_binding.h"
#include "support/async.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// A window with a focused text field, as a screen with the search bar would have.
class HotKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    QQmlComponent component(&engine);
    component.setData(R"(
      import QtQuick
      Window {
        width: 200; height: 100; visible: true
        property alias typed: field.text
        TextInput { id: field; objectName: "field"; anchors.fill: parent; focus: true }
      })",
                      QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    // create() returns null when the QML fails to load. The fatal assertion then ends the setup
    // and the test body does not run.
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    window->requestActivate();
    // The text field gets active focus only while its window is active, so typed keys would not
    // reach it without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  }
  // Runs while the fixture's members still exist, so no registration is left holding a handler
  // that points at a destroyed call list.
  void TearDown() override { registry.unregisterAll(); }

  void press(int key, Qt::KeyboardModifiers mods, const QString& text = {}, bool repeat = false) {
    // sendEvent does not take ownership and returns after delivery, so the event can live on the
    // stack and handler calls can be checked right after a tap.
    QKeyEvent e(QEvent::KeyPress, key, mods, text, repeat);
    QCoreApplication::sendEvent(window.get(), &e);
  }
  void release(int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent e(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(window.get(), &e);
  }
  void tap(int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
    press(key, mods, text);
    release(key, mods, text);
  }
  QString typed() const { return window->property("typed").toString(); }

  QQmlEngine engine;
  // Declared after the engine, so it is destroyed before the engine that created its content.
  std::unique_ptr<QQuickWindow> window;
  // Must stay above the service, which is constructed from it and destroyed first.
  HotkeyRegistry registry;
  HotKeysService service{registry};
  QStringList calls;
  HotKeysService::Handler recorder(const QString& name) {
    // The handler captures the fixture pointer, so it must not be called after the fixture is
    // gone.
    return [this, name](const HotKey&) { calls << name; };
  }
};

TEST_F(HotKeys, EachShortcutNeedsExactlyItsModifiers) {
  test::await(service.registerPrintHotkey(recorder("print")));
  test::await(service.registerMakeOrderHotkey(recorder("order")));
  test::await(service.registerLockScreenHotkey(recorder("lock")));
  test::await(service.registerToggleThemeHotkey(recorder("theme")));
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    QStringList expected;
  };
  // Matching is exact except for the keypad flag: Control with keypad Enter still prints.
  // Control+Shift+Enter contains the modifiers of both print and order, yet must call neither.
  const std::vector<Case> cases{
      {"Control+Enter", Qt::Key_Return, Qt::ControlModifier, {"print"}},
      {"Control+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, {"print"}},
      {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, {"order"}},
      {"Control+Shift+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, {}},
      {"Enter", Qt::Key_Return, Qt::NoModifier, {}},
      {"Meta+K", Qt::Key_K, Qt::MetaModifier, {"lock"}},
      {"Control+K", Qt::Key_K, Qt::ControlModifier, {}},
      {"Meta+Shift+K", Qt::Key_K, Qt::MetaModifier | Qt::ShiftModifier, {}},
      {"Meta+T", Qt::Key_T, Qt::MetaModifier, {"theme"}},
      {"Alt+T", Qt::Key_T, Qt::AltModifier, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty list, so a call from an earlier row cannot satisfy a later
    // one.
    calls.clear();
    tap(c.key, c.mods);
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(HotKeys, HoldingTheKeysCallsTheHandlerOnce) {
  test::await(service.registerPrintHotkey(recorder("print")));
  press(Qt::Key_Return, Qt::ControlModifier);
  // The last argument marks the press as auto-repeat. One press and two repeats give one call;
  // after the release, a new tap brings the count to two.
  press(Qt::Key_Return, Qt::ControlModifier, {}, true);
  press(Qt::Key_Return, Qt::ControlModifier, {}, true);
  release(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(calls, QStringList{"print"});
  tap(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(calls, (QStringList{"print", "print"}));
}

TEST_F(HotKeys, AShortcutNeverReachesTheFocusedFieldButOrdinaryKeysDo) {
  test::await(service.registerMakeOrderHotkey(recorder("order")));
  tap(Qt::Key_A, Qt::NoModifier, "a");
  tap(Qt::Key_Return, Qt::ShiftModifier, "\r");
  // The key typed before the shortcut reached the field before the shortcut acted.
  EXPECT_EQ(typed(), "a");
  EXPECT_EQ(calls, QStringList{"order"});

  test::await(service.unregisterMakeOrderHotkey());
  calls.clear();
  tap(Qt::Key_B, Qt::NoModifier, "b");
  // An ordinary key reaches the field once the key gate knows it for a person's.
  EXPECT_TRUE(test::waitUntil([&] { return typed() == "ab"; })) << typed().toStdString();
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HotKeys, TheLatestRegistrationWinsAndOneUnregistrationRemovesIt) {
  test::await(service.registerPrintHotkey(recorder("first")));
  test::await(service.registerPrintHotkey(recorder("second")));
  tap(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(calls, QStringList{"second"});
  // One unregistration leaves nothing behind: the first handler does not come back after the
  // second is removed, so the list stays at one entry.
  test::await(service.unregisterPrintHotkey());
  tap(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(calls, QStringList{"second"});
  EXPECT_FALSE(registry.isRegistered(service.printHotKey()));
}

TEST_F(HotKeys, RemovingAllClearsEveryRegistration) {
  test::await(service.registerPrintHotkey(recorder("print")));
  test::await(service.registerToggleThemeHotkey(recorder("theme")));
  // Clears through the registry directly, bypassing the service that made the registrations.
  registry.unregisterAll();
  tap(Qt::Key_Return, Qt::ControlModifier);
  tap(Qt::Key_T, Qt::MetaModifier);
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(HotKeys, TheHandlerReceivesItsDescription) {
  HotKey received;
  // Captures a local by reference, so the shortcut must not be pressed again once this test body
  // has returned.
  test::await(service.registerLockScreenHotkey([&](const HotKey& h) { received = h; }));
  tap(Qt::Key_K, Qt::MetaModifier);
  EXPECT_EQ(received, service.lockScreenHotKey());
  EXPECT_EQ(received.modifiers, QList<HotKeyModifier>{HotKeyModifier::meta});
  EXPECT_EQ(received.scope, HotKeyScope::inapp);
  // Identifiers are fresh UUIDs, different per shortcut and per service.
  HotKeysService other{registry};
  EXPECT_NE(other.lockScreenHotKey().identifier, received.identifier);
  EXPECT_NE(service.printHotKey().identifier, service.makeOrderHotKey().identifier);
}

TEST_F(HotKeys, AScreenThatGoesRemovesOnlyItsOwnBinding) {
  const HotKeyToken older = service.bind(HotKeyAction::print, recorder("older"));
  const HotKeyToken newer = service.bind(HotKeyAction::print, recorder("newer"));
  // Unlike the register calls, each bind returns a token, and unbinding removes only that token's
  // handler. Dropping the older one therefore leaves the newer one answering.
  service.unbind(older);  // the older screen closes after the newer one opened
  tap(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(calls, QStringList{"newer"});
  service.unbind(newer);
  tap(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(calls, QStringList{"newer"});
  EXPECT_FALSE(registry.isRegistered(service.printHotKey()));
  service.unbind(HotKeyToken{});  // binds nothing, removes nothing
}

TEST_F(HotKeys, ABindingHoldsItsShortcutWhileActive) {
  auto shared = std::make_shared<HotKeysService>(registry);
  auto first = std::make_unique<HotKeyBinding>(shared);
  first->setAction(HotKeyBinding::MakeOrder);
  QSignalSpy firstCalls(first.get(), &HotKeyBinding::activated);
  EXPECT_FALSE(first->isBound());  // nothing before the component is complete
  // No QML engine creates this object, so the test makes the completion call itself.
  first->componentComplete();
  tap(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(firstCalls.count(), 1);

  first->setActive(false);
  tap(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(firstCalls.count(), 1);
  // Reactivated so that the first binding is live again when the second claims the same shortcut.
  first->setActive(true);

  HotKeyBinding second(shared);
  second.setAction(HotKeyBinding::MakeOrder);
  QSignalSpy secondCalls(&second, &HotKeyBinding::activated);
  second.componentComplete();
  // Destroying the older binding must not take the newer one's shortcut with it. The next tap
  // raises only the second count, leaving both at one.
  first.reset();
  tap(Qt::Key_Return, Qt::ShiftModifier);
  EXPECT_EQ(firstCalls.count(), 1);
  EXPECT_EQ(secondCalls.count(), 1);
}

}  // namespace
