// ctest-label: ui
// Return and the keypad's Enter at every kind of thing a person presses: the focused button,
// check box, switch, radio button or tile is pressed as Space presses it, while a text field, a
// form that confirms on Return, a button with a Return of its own and a shortcut keep what they
// did. Then through the X server, with the program busy as the keys come: a person's Return
// presses the button once, a scanner's code ending in Enter presses nothing, and neither does
// the Enter of a code typed quickly.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickView>

#include "generated/messages.h"
#include "presentation/widgets/key_gate.h"
#include "presentation/widgets/widgets_registration.h"
#include "support/async.h"
#include "support/still.h"
#include "support/window_keys.h"
#include "support/x_keyboard.h"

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

// The keys the X server sends, as the application gets them; the program busy for a while when
// the first Return or Enter of them comes (drawing a search result, say).
class XKeysIn : public QObject {
 public:
  explicit XKeysIn(int busyMs) : m_busyMs(busyMs) { qApp->installEventFilter(this); }
  ~XKeysIn() override { qApp->removeEventFilter(this); }
  int releases = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWindowType() || !event->spontaneous()) return false;
    if (event->type() == QEvent::KeyRelease) ++releases;
    if (event->type() != QEvent::KeyPress || m_busyDone ||
        !KeyGate::isEnter(*static_cast<QKeyEvent*>(event)))
      return false;
    m_busyDone = true;
    QElapsedTimer busy;
    busy.start();
    while (busy.elapsed() < m_busyMs) {
    }
    return false;
  }

 private:
  int m_busyMs;
  bool m_busyDone = false;
};

using XKeys = test::XKeyboard::Keys;

TEST(EnterThroughTheXServer, APersonsReturnPressesTheButtonOnceAndACodesEnterPressesNothing) {
  ButtonKeysView page;
  ASSERT_TRUE(page.shown);
  test::XKeyboard keyboard;
  ASSERT_EQ(keyboard.error(), QString());
  ASSERT_TRUE(page.focus(QStringLiteral("button")));
  QStringList scans, typed;
  QObject::connect(&KeyGate::instance(), &KeyGate::scanned, &page.view,
                   [&](QWindow*, const QString& code) { scans << code; });
  QObject::connect(&KeyGate::instance(), &KeyGate::typed, &page.view,
                   [&](QWindow*, const QString& code) { typed << code; });
  const auto clicks = [&] {
    return page.view.rootObject()->property("counts").toMap().value("button.clicks").toInt();
  };

  // stalledScanner: a scanner's pace but for one stall, after the code's seventh key, longer than
  // a person's pause and shorter than the time a broken code's tail is looked for.
  enum class Pace { any, scanner, quickTyping, stalledScanner };
  struct Case {
    const char* name;
    QString text;
    QList<double> gapsMs;
    unsigned end;
    // The gaps the X server must have kept for the case to say what it says.
    Pace pace;
    int clicks;
    QStringList scans;
    QStringList typed;
  };
  const QString code = QStringLiteral("4780000000017");
  const Case cases[] = {
      {"a person's Return", {}, {0}, test::keysym::kReturn, Pace::any, 1, {}, {}},
      {"a person's keypad Enter", {}, {0}, test::keysym::kKeypadEnter, Pace::any, 1, {}, {}},
      {"a scanner's code and Enter",
       code,
       QList<double>(code.size() + 1, 4),
       test::keysym::kReturn,
       Pace::scanner,
       0,
       {code},
       {}},
      {"a scanner that stalls inside its code, and its Enter",
       code,
       [&] {
         QList<double> gaps(code.size() + 1, 4);
         gaps[7] = 300;
         return gaps;
       }(),
       test::keysym::kReturn,
       Pace::stalledScanner,
       0,
       {},
       {}},
      {"digits and Enter each within a tenth of a second",
       QStringLiteral("478"),
       {0, 75, 75, 75},
       test::keysym::kReturn,
       Pace::quickTyping,
       0,
       {},
       {"478"}},
      {"digits, a pause, then a person's Return",
       QStringLiteral("47"),
       {0, 75, 400},
       test::keysym::kReturn,
       Pace::any,
       1,
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A sample the X server stamped at another pace than it was typed (it got the processor
    // late on a busy machine) is typed again.
    for (int attempt = 0;; ++attempt) {
      scans.clear();
      typed.clear();
      const int before = clicks();
      const auto strokes = test::XKeyboard::scanOf(c.text, XKeys::mainRow, c.gapsMs, c.end);
      {
        XKeysIn in(120);
        keyboard.type(strokes);
        ASSERT_EQ(keyboard.finish(), QString());
        ASSERT_TRUE(waitUntil([&] { return in.releases >= strokes.size() / 2; }));
        ASSERT_TRUE(test::keysHandedOn());
      }
      QList<qint64> gaps;
      for (qsizetype i = 1; i < keyboard.stamps().size(); ++i)
        gaps << keyboard.stamps()[i] - keyboard.stamps()[i - 1];
      const qint64 stall = c.pace == Pace::stalledScanner ? gaps.takeAt(6) : 0;
      const bool paced =
          (c.pace != Pace::stalledScanner ||
           (stall > KeyGate::kTypedCodeMs && stall <= KeyGate::kBrokenScanMs)) &&
          (c.pace == Pace::any || std::all_of(gaps.begin(), gaps.end(), [&](qint64 gap) {
             return c.pace == Pace::quickTyping
                        ? gap > KeyGate::kScannerKeyMs && gap <= KeyGate::kTypedCodeMs
                        : gap <= KeyGate::kScannerKeyMs;
           }));
      if (!paced) {
        if (attempt < 30) continue;
        GTEST_SKIP() << "the X server could not keep the pace on this machine: the gaps were"
                     << keyboard.gaps().toStdString();
      }
      EXPECT_EQ(clicks() - before, c.clicks);
      EXPECT_EQ(scans, c.scans);
      EXPECT_EQ(typed, c.typed);
      EXPECT_EQ(page.view.activeFocusItem(), page.control(QStringLiteral("button")));
      break;
    }
  }
}

}  // namespace
