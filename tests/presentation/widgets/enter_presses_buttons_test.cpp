// ctest-label: ui
// Return and the keypad's Enter at every kind of thing a person presses: the focused button,
// check box, switch, radio button or tile is pressed as Space presses it, while a text field, a
// form that confirms on Return, a button with a Return of its own and a shortcut keep what they
// did. Then through the X server, with the program busy as the keys come: a person's Return
// presses the button or confirms the field once, a scanner's code ending in Enter does neither,
// nor does the end of a scanner's keys typed into the control, and the Enter of a code typed
// quickly presses no button.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include "generated/messages.h"
#include "presentation/widgets/key_gate.h"
#include "presentation/widgets/widgets_registration.h"
#include "support/async.h"
#include "support/still.h"
#include "support/window_keys.h"
#include "support/x_keyboard.h"
#include "support/x_keys_in.h"

using namespace kelvu;
using test::waitUntil;

namespace {

class ButtonKeysView {
 public:
  ButtonKeysView() {
    // A scan here is refused with a notice, in words.
    S::load(QStringLiteral("en"));
    registerWidgetTypes();
    view.setSource(QUrl(QStringLiteral("qrc:/tests/support/ButtonKeysPage.qml")));
    for (const auto& error : view.errors()) ADD_FAILURE() << error.toString().toStdString();
    view.resize(400, 560);
    view.show();
    view.requestActivate();
    shown = view.rootObject() &&
            waitUntil([&] { return view.isExposed() && QGuiApplication::focusWindow() == &view; });
    test::waitStill(&view);
  }

  QQuickItem* control(const QString& name) const {
    return view.rootObject()->findChild<QQuickItem*>(name);
  }
  bool focus(const QString& name) {
    QQuickItem* item = control(name);
    if (!item) return false;
    item->forceActiveFocus(Qt::TabFocusReason);
    return waitUntil([&] { return item->hasActiveFocus(); });
  }
  // Every count and check the page shows, as "name.what=value".
  QStringList state() const {
    QStringList out;
    const QVariantMap counts = view.rootObject()->property("counts").toMap();
    for (auto it = counts.begin(); it != counts.end(); ++it)
      out << it.key() + u'=' + it.value().toString();
    for (const char* name : {"checkBox", "switchControl", "radio"})
      out << QString::fromLatin1(name) + QStringLiteral(".checked=") +
                 control(QString::fromLatin1(name))->property("checked").toString();
    out.sort();
    return out;
  }
  // What changed from `before` to now.
  QStringList changedSince(const QStringList& before) const {
    QStringList changed;
    for (const QString& now : state())
      if (!before.contains(now)) changed << now;
    return changed;
  }
  // One key pressed and let go as a person types it, well after the key before.
  QStringList afterKey(int key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    const QStringList before = state();
    test::keyAt(&view, key, text, 400, modifiers);
    EXPECT_TRUE(test::keysHandedOn());
    return changedSince(before);
  }

  QQuickView view;
  bool shown = false;
};

struct EnterAt {
  const char* name;
  const char* control;
  // The main Return or the keypad's Enter.
  bool keypad;
  Qt::KeyboardModifiers modifiers;
  // What Return changes there.
  QStringList changes;
  // A button: Space changes the same.
  bool likeSpace;
};
void PrintTo(const EnterAt& c, std::ostream* out) { *out << c.name; }

const EnterAt kEnterAt[] = {
    {"a toolkit button", "button", false, {}, {"button.clicks=1"}, true},
    {"our own button, keypad Enter", "ownButton", true, {}, {"ownButton.clicks=1"}, true},
    {"a check box",
     "checkBox",
     false,
     {},
     {"checkBox.checked=true", "checkBox.clicks=1", "checkBox.toggles=1"},
     true},
    {"a switch, keypad Enter",
     "switchControl",
     true,
     {},
     {"switchControl.checked=true", "switchControl.clicks=1", "switchControl.toggles=1"},
     true},
    {"a radio button",
     "radio",
     false,
     {},
     {"radio.checked=true", "radio.clicks=1", "radio.toggles=1"},
     false},
    {"a tile", "tile", false, {}, {"tile.clicks=1"}, true},
    {"a button of a form that confirms on Return",
     "formButton",
     false,
     {},
     {"formButton.clicks=1"},
     true},
    // The button says itself what Return does there.
    {"a button with a Return of its own", "ownReturn", false, {}, {"ownReturn.returns=1"}, false},
    // A field accepts, and the form around it hears the key as before.
    {"a text field", "field", false, {}, {"field.accepted=1", "form.confirms=1"}, false},
    {"a frame of the form that is no button", "frame", true, {}, {"form.confirms=1"}, false},
    // Shortcuts are not presses.
    {"Control and Return on a button", "button", false, Qt::ControlModifier, {}, false},
    {"Shift and the keypad's Enter on a check box", "checkBox", true, Qt::ShiftModifier, {}, false},
};

class EnterOnAControl : public ::testing::TestWithParam<EnterAt> {};

TEST_P(EnterOnAControl, PressesWhatSpacePressesAndLeavesTheRestAsItWas) {
  const EnterAt& c = GetParam();
  ButtonKeysView page;
  ASSERT_TRUE(page.shown);
  ASSERT_TRUE(page.focus(QString::fromLatin1(c.control)));
  Qt::KeyboardModifiers modifiers = c.modifiers;
  if (c.keypad) modifiers |= Qt::KeypadModifier;
  QStringList expected = c.changes;
  expected.sort();
  EXPECT_EQ(
      page.afterKey(c.keypad ? Qt::Key_Enter : Qt::Key_Return, QStringLiteral("\r"), modifiers),
      expected);
  EXPECT_EQ(page.view.activeFocusItem(), page.control(QString::fromLatin1(c.control)))
      << "the keyboard stays where it was";
  if (!c.likeSpace) return;
  // Space from the state Return left: the same presses once more (a check box back off).
  QStringList again;
  for (const QString& change : c.changes)
    again << (change.endsWith(QLatin1String("=1")) ? change.chopped(1) + u'2'
              : change.endsWith(QLatin1String("=true"))
                  ? change.chopped(4) + QStringLiteral("false")
                  : change);
  again.sort();
  EXPECT_EQ(page.afterKey(Qt::Key_Space, QStringLiteral(" ")), again);
}

INSTANTIATE_TEST_SUITE_P(Controls, EnterOnAControl, ::testing::ValuesIn(kEnterAt),
                         [](const ::testing::TestParamInfo<EnterAt>& info) {
                           std::string name;
                           for (const char ch : std::string(info.param.name))
                             if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
                           return name;
                         });

using XKeys = test::XKeyboard::Keys;

// Through the X server, at the focused button and at the focused field of a form that confirms
// on Return, the program busy as the end key comes: a person's Return presses or confirms once;
// a scanner's code and its end reach neither. Nor does the end of a scanner's keys typed into
// the control: a scan that stalls inside its code, or before its Enter or Tab (however long
// within the second), or whose Enter comes a moment late, its keys left where they were typed.
// A person's rolled pair and Return confirm, and so does the Enter of digits each within a
// tenth of a second, which makes a typed code and presses no button.
TEST(EnterThroughTheXServer, APersonsReturnActsOnceAndAScannersEndNever) {
  ButtonKeysView page;
  ASSERT_TRUE(page.shown);
  test::XKeyboard keyboard;
  ASSERT_EQ(keyboard.error(), QString());
  QStringList scans, typed;
  QObject::connect(&KeyGate::instance(), &KeyGate::scanned, &page.view,
                   [&](QWindow*, const QString& code) { scans << code; });
  QObject::connect(&KeyGate::instance(), &KeyGate::typed, &page.view,
                   [&](QWindow*, const QString& code) { typed << code; });
  QQuickItem* field = page.control(QStringLiteral("field"));
  const auto counts = [&] { return page.view.rootObject()->property("counts").toMap(); };
  const auto listed = [](const QVariantMap& map) {
    QStringList out;
    for (auto it = map.begin(); it != map.end(); ++it)
      out << it.key() + u'=' + it.value().toString();
    return out;
  };

  struct Case {
    const char* name;
    QString text;
    QList<double> gapsMs;
    unsigned end;
    // The gaps the X server must have kept for the case to say what it says (test::stampedAt()).
    QByteArray pace;
    // The end key acts as a person's: it presses the button, and the field takes it.
    bool pressesTheButton;
    bool confirmsTheField;
    QStringList scans;
    QStringList typed;
  };
  const QString code = QStringLiteral("4780000000017");
  const auto scanner = [&](double stall, int at) {
    QList<double> gaps(code.size() + 1, 4);
    gaps[0] = 200;
    gaps[at] = stall;
    return gaps;
  };
  const QByteArray atPace(code.size(), 's');
  const auto stalledAt = [&](int at, char kind) {
    QByteArray pace = atPace;
    pace[at - 1] = kind;
    return pace;
  };
  const int beforeTheEnd = int(code.size());
  const Case cases[] = {
      {"a person's Return", {}, {200}, test::keysym::kReturn, "", true, true, {}, {}},
      {"a person's keypad Enter", {}, {200}, test::keysym::kKeypadEnter, "", true, true, {}, {}},
      {"a scanner's code and Enter", code, scanner(4, 1), test::keysym::kReturn, atPace, false,
       false, {code}, {}},
      {"a scanner that stalls inside its code", code, scanner(300, 7), test::keysym::kReturn,
       stalledAt(7, 'x'), false, false, {}, {}},
      {"a scanner that stalls 150 ms before its Enter", code, scanner(150, beforeTheEnd),
       test::keysym::kReturn, stalledAt(beforeTheEnd, 'x'), false, false, {}, {}},
      {"a scanner that stalls 600 ms before its Enter", code, scanner(600, beforeTheEnd),
       test::keysym::kReturn, stalledAt(beforeTheEnd, 'x'), false, false, {}, {}},
      {"a scanner that stalls 600 ms before its keypad Enter", code, scanner(600, beforeTheEnd),
       test::keysym::kKeypadEnter, stalledAt(beforeTheEnd, 'x'), false, false, {}, {}},
      {"a scanner that stalls 600 ms before its Tab", code, scanner(600, beforeTheEnd),
       test::keysym::kTab, stalledAt(beforeTheEnd, 'x'), false, false, {}, {}},
      // Its keys and Enter each within a tenth of a second: a typed code, for the sale.
      {"a scanner's Enter 75 ms after its code", code, scanner(75, beforeTheEnd),
       test::keysym::kReturn, stalledAt(beforeTheEnd, 'q'), false, false, {}, {code}},
      {"digits and Enter each within a tenth of a second", QStringLiteral("478"),
       {200, 75, 75, 75}, test::keysym::kReturn, "qqq", false, true, {}, {"478"}},
      {"digits, a pause, then a person's Return", QStringLiteral("47"), {200, 75, 400},
       test::keysym::kReturn, "q*", true, true, {}, {}},
      {"a person's rolled pair, then Return", QStringLiteral("12"), {200, 20, 150},
       test::keysym::kReturn, "sx", true, true, {}, {}},
  };
  for (const char* target : {"button", "field"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", at the " + target);
      ASSERT_TRUE(page.focus(QString::fromLatin1(target)));
      // A sample the X server stamped at another pace than it was typed (it got the processor
      // late on a busy machine) is typed again.
      for (int attempt = 0;; ++attempt) {
        field->setProperty("text", QString());
        scans.clear();
        typed.clear();
        QVariantMap expected = counts();
        const auto strokes = test::XKeyboard::scanOf(c.text, XKeys::mainRow, c.gapsMs, c.end);
        {
          test::XKeysIn in(120);
          keyboard.type(strokes);
          ASSERT_EQ(keyboard.finish(), QString());
          ASSERT_TRUE(waitUntil([&] { return in.releases >= strokes.size() / 2; }));
          ASSERT_TRUE(test::keysHandedOn());
        }
        if (!test::stampedAt(keyboard.stamps(), c.pace.constData())) {
          if (attempt < 30) continue;
          GTEST_SKIP() << "the X server could not keep the pace on this machine: the gaps were"
                       << keyboard.gaps().toStdString();
        }
        const bool atTheButton = std::strcmp(target, "button") == 0;
        QStringList acted;
        if (c.pressesTheButton && atTheButton) acted << "button.clicks";
        if (c.confirmsTheField && !atTheButton) acted << "field.accepted" << "form.confirms";
        for (const QString& key : acted) expected[key] = expected.value(key).toInt() + 1;
        EXPECT_EQ(listed(counts()), listed(expected));
        EXPECT_EQ(scans, c.scans);
        EXPECT_EQ(typed, c.typed);
        EXPECT_EQ(page.view.activeFocusItem(), page.control(QString::fromLatin1(target)))
            << "the keyboard stays where it was";
        // What was typed stays where it was typed, for the cashier to see.
        if (!atTheButton)
          EXPECT_EQ(field->property("text").toString(), c.scans.isEmpty() ? c.text : QString());
        break;
      }
    }
  }
}

// A menu opened from the focused button by a key through the X server (Return, the keypad's Enter
// or Space) has its first item current, and the next of those keys chooses it, once, with the
// program busy as it comes; opened by the pointer, no item is current.
TEST(EnterThroughTheXServer, AMenuOpenedByAKeyTakesTheNextAtItsFirstItem) {
  ButtonKeysView page;
  ASSERT_TRUE(page.shown);
  test::XKeyboard keyboard;
  ASSERT_EQ(keyboard.error(), QString());
  QObject* menu = page.view.rootObject()->findChild<QObject*>("menu");
  ASSERT_TRUE(menu);
  const auto counts = [&] { return page.view.rootObject()->property("counts").toMap(); };
  const auto strike = [&](unsigned key) {
    const auto strokes = test::XKeyboard::scanOf({}, XKeys::mainRow, {0}, key);
    test::XKeysIn in(120);
    keyboard.type(strokes);
    EXPECT_EQ(keyboard.finish(), QString());
    return waitUntil([&] { return in.releases >= strokes.size() / 2; }) && test::keysHandedOn();
  };
  struct Case {
    const char* name;
    unsigned opens;
    unsigned chooses;
  };
  const Case cases[] = {
      {"Return, then Return", test::keysym::kReturn, test::keysym::kReturn},
      {"the keypad's Enter, then the keypad's Enter", test::keysym::kKeypadEnter,
       test::keysym::kKeypadEnter},
      {"Space, then Space", test::keysym::kSpace, test::keysym::kSpace},
      {"Return, then Space", test::keysym::kReturn, test::keysym::kSpace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(page.focus(QStringLiteral("menuButton")));
    const int chosen = counts().value("firstItem.triggered").toInt();
    ASSERT_TRUE(strike(c.opens));
    QQuickItem* first = page.control(QStringLiteral("firstItem"));
    ASSERT_TRUE(waitUntil([&] {
      return menu->property("opened").toBool() && menu->property("currentIndex") == 0 &&
             first->hasActiveFocus();
    })) << "the first item is current";
    ASSERT_TRUE(strike(c.chooses));
    EXPECT_TRUE(waitUntil([&] {
      return counts().value("firstItem.triggered").toInt() == chosen + 1 &&
             !menu->property("visible").toBool();
    }));
    EXPECT_EQ(counts().value("secondItem.triggered").toInt(), 0);
  }
  // The pointer puts the keyboard on the button as it presses it.
  ASSERT_TRUE(page.focus(QStringLiteral("field")));
  QTest::mouseClick(&page.view, Qt::LeftButton, {},
                    page.control(QStringLiteral("menuButton"))
                        ->mapToScene({10, 10})
                        .toPoint());
  ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
  EXPECT_EQ(menu->property("currentIndex"), -1) << "opened by the pointer";
}

}  // namespace
