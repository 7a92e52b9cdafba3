// ctest-label: ui
// The key gate on its own, fed key by key with the window system's times: which keys reach the
// window, in what order, and which bursts become codes.
#include "presentation/widgets/key_gate.h"

#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QWindow>

#include "support/async.h"
#include "support/window_keys.h"

using namespace kelvu;
using test::waitUntil;

namespace {

// One key event as it reached the window (or was sent).
struct GateKey {
  QEvent::Type type;
  int key;
  QString text;
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat;
  quint32 scanCode;
  bool operator==(const GateKey&) const = default;
};
GateKey keyOf(const QKeyEvent& e) {
  return {e.type(), e.key(), e.text(), e.modifiers(), e.isAutoRepeat(), e.nativeScanCode()};
}
std::ostream& operator<<(std::ostream& out, const GateKey& k) {
  return out << (k.type == QEvent::KeyPress ? "press " : "release ") << std::hex << k.key
             << std::dec << " '" << k.text.toStdString() << "' " << int(k.modifiers)
             << (k.autoRepeat ? " repeat" : "") << " #" << k.scanCode;
}

// A window fed through a gate of its own, as the application's windows are: a key the gate lets
// pass goes on to the window at once; one it holds back reaches it later, or never. Sent
// through the application, the keys come as the window system's do: the gate, started, takes
// their times as they arrive and then the keys at the shown window.
enum class Route { toTheGate, throughTheApplication };
class GateRig : public QObject {
 public:
  explicit GateRig(Route route = Route::toTheGate) : route(route) {
    window.installEventFilter(this);
    QObject::connect(&gate, &KeyGate::scanned, [this](QWindow*, const QString& c) { scans << c; });
    QObject::connect(&gate, &KeyGate::typed, [this](QWindow*, const QString& c) { typed << c; });
    if (route == Route::throughTheApplication) {
      // The application's own gate would take the keys first.
      KeyGate::instance().stop();
      gate.start();
      window.show();
    }
  }
  ~GateRig() override {
    if (route != Route::throughTheApplication) return;
    gate.stop();
    KeyGate::instance().start();
  }
  // Pressed `gap` ms after the previous press and let go 1 ms later, or, with `release` false,
  // only pressed.
  void key(int key, const QString& text, quint64 gap, Qt::KeyboardModifiers modifiers = {},
           bool release = true, quint32 scanCode = 0) {
    stamp += gap;
    send(QEvent::KeyPress, key, text, modifiers, stamp, false, scanCode);
    if (release) send(QEvent::KeyRelease, key, text, modifiers, stamp + 1, false, scanCode);
  }
  void send(QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers modifiers,
            quint64 at, bool autoRepeat = false, quint32 scanCode = 0) {
    QKeyEvent e(type, key, modifiers, scanCode, 0, 0, text, autoRepeat);
    // The X server's times: 32-bit milliseconds.
    e.setTimestamp(quint32(at));
    sent << keyOf(e);
    if (route == Route::throughTheApplication) {
      QSpontaneKeyEvent::setSpontaneous(&e);
      qApp->notify(&window, &e);
    } else if (!gate.take(&window, e)) {
      QCoreApplication::sendEvent(&window, &e);
    }
  }
  // What the window got once the gate let go of everything.
  QList<GateKey> reachedInTheEnd() {
    EXPECT_TRUE(waitUntil([&] { return !gate.holding(); }));
    return reached;
  }

  const Route route;
  KeyGate gate;
  QWindow window;
  quint64 stamp = 100000;
  QList<GateKey> sent;
  QList<GateKey> reached;
  QStringList scans;
  QStringList typed;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
      reached << keyOf(*static_cast<QKeyEvent*>(event));
    return false;
  }
};

// The last key a scanner sends after its code, as it was set up.
struct LastKey {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  const char* text;
};
const LastKey kLastKeys[] = {{"Return", Qt::Key_Return, Qt::NoModifier, "\r"},
                             {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r"},
                             {"Tab", Qt::Key_Tab, Qt::NoModifier, "\t"},
                             {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, ""}};

// The keys a scanner types a digit with: the main row, or the numeric keypad with Num Lock on
// or off (then the key arrives as the move printed under the digit).
const char* const kDigitSources[] = {"main row", "keypad", "keypad without Num Lock"};
void typeDigit(GateRig& t, int digit, int source, ulong gap) {
  if (source == 0) return t.key(Qt::Key_0 + digit, QString::number(digit), gap);
  t.key(test::keypadKey(digit, source == 1), source == 1 ? QString::number(digit) : QString(), gap,
        Qt::KeypadModifier);
}

}  // namespace

// Only a burst at a scanner's pace is a scan, whichever keys it types its digits and its end
// with: none of its keys reaches the window, not even the release of its last. A person's keys,
// however quick, all reach it, in order and as they were sent; but the last key after three or
// more at a scanner's pace that were handed on as typing reaches nothing, as it may be the end
// of a scan that stalled (one slow key) and would confirm or press what has the keyboard.
TEST(KeyGate, AScannersBurstReachesNothingAndAPersonsKeysAllArrive) {
  enum class Reach { nothing, all, allButTheLastKey };
  struct Case {
    const char* name;
    std::vector<ulong> gaps;  // ms before each of the keys "1", "2", ... and then the last key
    Reach reach;
  };
  const std::vector<Case> cases{
      {"a scanner", {300, 4, 4, 4, 4}, Reach::nothing},
      {"a slow scanner", {300, 30, 45, 38, 45}, Reach::nothing},
      {"a scanner at its slowest", {300, 50, 50, 50, 50}, Reach::nothing},
      {"a quick person", {300, 76, 76, 76, 81}, Reach::all},
      {"a quick person's rolled pair, then a key and the last", {300, 30, 120, 40}, Reach::all},
      {"a rolled pair and the last key later", {300, 20, 150}, Reach::all},
      {"one slow key in the burst", {300, 4, 60, 4, 4}, Reach::all},
      {"too short for a scanner's", {300, 4, 4}, Reach::all},
      {"three keys rolled at a scanner's pace, then one more and the last",
       {300, 30, 45, 120, 40},
       Reach::allButTheLastKey},
      {"a slow last key after a scanner's keys", {300, 4, 4, 4, 60}, Reach::allButTheLastKey},
  };
  for (const auto& lastKey : kLastKeys)
    for (int source = 0; source < 3; ++source)
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + kDigitSources[source] + ", " + lastKey.name);
        GateRig t;
        QString digits;
        for (size_t i = 0; i + 1 < c.gaps.size(); ++i) {
          typeDigit(t, int(i) + 1, source, c.gaps[i]);
          digits += QString::number(i + 1);
        }
        t.key(lastKey.key, QString::fromLatin1(lastKey.text), c.gaps.back(), lastKey.modifiers);
        const auto reached = t.reachedInTheEnd();
        EXPECT_EQ(t.scans, c.reach == Reach::nothing ? QStringList{digits} : QStringList{});
        EXPECT_EQ(reached, c.reach == Reach::nothing ? QList<GateKey>{}
                           : c.reach == Reach::all   ? t.sent
                                                     : t.sent.mid(0, t.sent.size() - 2));
      }
}

// The code as the keys would read on Windows: letters in upper case, Shift adding nothing, the
// separators as their key codes, the keypad's keys as what they type with Num Lock on also when
// it is off, a letter before the digits and a space among them.
TEST(KeyGate, ReadsACodeAsItsKeysWouldOnWindows) {
  struct Stroke {
    int key;
    const char* text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
  };
  struct Case {
    const char* name;
    std::vector<Stroke> keys;  // 4 ms apart, then Enter
    QString code;
    // Keys before the code, which pass at once: no code begins with them.
    int before = 0;
  };
  const std::vector<Case> cases{
      {"digits", {{'4', "4"}, {'6', "6"}, {'0', "0"}}, "460"},
      {"letters, Shift in the middle",
       {{'S', "S", Qt::ShiftModifier}, {Qt::Key_Shift, ""}, {'m', "m"}, {'1', "1"}},
       "SM1"},
      {"separators", {{'.', "."}, {';', ";"}, {'-', "-"}}, QStringLiteral("\u00BE\u00BA\u00BD")},
      {"the keypad with Num Lock on and off",
       {{'5', "5", Qt::KeypadModifier},
        {Qt::Key_End, "", Qt::KeypadModifier},
        {Qt::Key_Delete, "", Qt::KeypadModifier},
        {'7', "7"}},
       QStringLiteral("51\u00BE7")},
      {"a letter before the code, a space inside",
       {{'A', "A"}, {'4', "4"}, {' ', " "}, {'6', "6"}, {'0', "0"}},
       "A4 60"},
      {"Num Lock switched on around each keypad digit",
       {{Qt::Key_NumLock, ""},
        {'4', "4", Qt::KeypadModifier},
        {Qt::Key_NumLock, ""},
        {Qt::Key_NumLock, ""},
        {'7', "7", Qt::KeypadModifier},
        {Qt::Key_NumLock, ""},
        {Qt::Key_NumLock, ""},
        {'8', "8", Qt::KeypadModifier},
        {Qt::Key_NumLock, ""}},
       "478",
       1},
      {"Caps Lock around letters, the right Shift, AltGr",
       {{'K', "K"},
        {Qt::Key_CapsLock, ""},
        {'V', "V"},
        {Qt::Key_CapsLock, ""},
        {Qt::Key_Shift, "", Qt::ShiftModifier},
        {'Z', "Z", Qt::ShiftModifier},
        {Qt::Key_AltGr, ""},
        {Qt::Key_ScrollLock, ""},
        {'1', "1"}},
       "KVZ1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GateRig t;
    ulong gap = 300;
    for (const auto& k : c.keys) {
      t.key(k.key, QString::fromLatin1(k.text), gap, k.modifiers);
      gap = 4;
    }
    t.key(Qt::Key_Return, "\r", 4);
    EXPECT_EQ(t.reachedInTheEnd(), t.sent.mid(0, 2 * c.before));
    EXPECT_EQ(t.scans, QStringList{c.code});
  }
  // As the code is printed, for a search.
  EXPECT_EQ(KeyGate::printed(QStringLiteral("A1\u00BE2\u00BA3\u00BD4")), "A1.2;3-4");
}

TEST(KeyGate, KeysOfACyrillicLayoutCountByTheirPlace) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "X11 key codes";
  // The keys that carry S and M on a US layout, typed with a Russian one ("ы", "ь").
  const QKeyEvent s(QEvent::KeyRelease, 0x42B, Qt::NoModifier, 39, 0x6fb, 0, "ы");
  const QKeyEvent m(QEvent::KeyRelease, 0x42C, Qt::NoModifier, 58, 0x6d8, 0, "ь");
  EXPECT_EQ(KeyGate::characterOf(s), QChar('S'));
  EXPECT_EQ(KeyGate::characterOf(m), QChar('M'));
}

// A scanner whose code holds a space, or that ends it with a space: once its keys stop, or the
// next key comes later, the long burst is a scan, and its space pressed nothing. A person's
// quick word and space reach the window, and so does a burst with nothing after it.
TEST(KeyGate, ASpaceOrTheSilenceAfterAScannersCodeEndsIt) {
  enum class End { enter, next, silence };
  struct Case {
    const char* name;
    QString keys;  // one after the other, `gap` apart; "\r" is Enter
    ulong gap;
    End end;  // what follows: an Enter among the keys, a key 200 ms later, or nothing
    QStringList scans;
  };
  const std::vector<Case> cases{
      {"a space inside the code", "ABC 12345\r", 4, End::enter, {"ABC 12345"}},
      {"a space after the code, then a key", "4780000000001 ", 4, End::next, {"4780000000001"}},
      {"a space after the code, then nothing",
       "4780000000001 ",
       8,
       End::silence,
       {"4780000000001"}},
      {"nothing after the code: typing as fast", "47800001", 8, End::next, {}},
      {"a short code and a space", "12345 ", 4, End::next, {}},
      {"a quick person's words", "milk bread ", 76, End::next, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GateRig t;
    for (int i = 0; i < c.keys.size(); ++i) {
      const QChar ch = c.keys[i];
      t.key(ch == u'\r' ? int(Qt::Key_Return) : int(ch.toUpper().unicode()), QString(ch),
            i == 0 ? 300 : c.gap);
    }
    const qsizetype typed = t.sent.size();
    if (c.end == End::next) t.key(Qt::Key_Shift, QString(), 200);
    const auto reached = t.reachedInTheEnd();
    EXPECT_EQ(t.scans, c.scans);
    // The key after a scan reaches the window; a person's keys all do.
    EXPECT_EQ(reached, c.scans.isEmpty() ? t.sent : t.sent.mid(typed));
  }
}

// A burst at a scanner's pace that begins right after a person's key is the rest of what was
// being typed (by a scanner too slow for the gate, or split by a busy program): it reaches the
// window with the rest, and the whole makes one typed code; its tail is never looked up alone,
// and its Enter, a scanner's, confirms nothing there. A pause before it, and it is a scan of its
// own.
TEST(KeyGate, ABurstRightAfterAPersonsKeyIsNeverScannedInPart) {
  struct Case {
    const char* name;
    ulong pause;  // between the person's 2 and the 3 that goes on at a scanner's pace
    bool scan;
  };
  for (const Case& c : {Case{"right after them", 4, false}, Case{"after a pause", 150, true}}) {
    SCOPED_TRACE(c.name);
    GateRig t;
    t.key('1', "1", 300);
    t.key('2', "2", 70);  // a person's: 70 ms after the 1
    const qsizetype personsKeys = t.sent.size();
    t.key('3', "3", c.pause);
    t.key('4', "4", 4);
    t.key('5', "5", 4);
    t.key(Qt::Key_Return, "\r", 4);
    const auto reached = t.reachedInTheEnd();
    EXPECT_EQ(t.scans, c.scan ? QStringList{"345"} : QStringList{});
    EXPECT_EQ(reached, c.scan ? t.sent.mid(0, personsKeys) : t.sent.mid(0, t.sent.size() - 2));
    EXPECT_EQ(t.typed, c.scan ? QStringList{} : QStringList{"12345"});
  }
}

// The X server's times are 32-bit milliseconds, which wrap every 49.7 days of its uptime, and a
// till is often left running: keys typed across the wrap are judged as any others, one stamped
// 0 too. A scanner's code is scanned whole; a person's keys reach the window in order, and a
// quick typed code is whole.
TEST(KeyGate, KeysTypedAcrossTheClocksWrapAreJudgedAsAnyOther) {
  constexpr quint64 kWrap = quint64(1) << 32;
  const QString code = QStringLiteral("4780000000017");
  struct Case {
    const char* name;
    quint64 first;  // the first key's time, before it is cut to 32 bits
    quint64 gap;
    bool scanner;
  };
  const Case cases[] = {
      {"a scanner far from the wrap", 1'000'000, 4, true},
      {"a scanner, its sixth key stamped 0", kWrap - 20, 4, true},
      {"a scanner, the wrap after its first key", kWrap - 2, 4, true},
      {"a scanner at its slowest", kWrap - 130, 50, true},
      {"a quick person", kWrap - 170, 80, false},
      {"a person", kWrap - 250, 250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GateRig t(Route::throughTheApplication);
    t.stamp = c.first - 300;
    const QString keys = c.scanner ? code : code.left(4);
    for (int i = 0; i < keys.size(); ++i)
      t.key(keys[i].unicode(), QString(keys[i]), i ? c.gap : 300);
    t.key(Qt::Key_Return, "\r", c.gap);
    const auto reached = t.reachedInTheEnd();
    EXPECT_EQ(t.scans, c.scanner ? QStringList{code} : QStringList{});
    EXPECT_EQ(reached, c.scanner ? QList<GateKey>{} : t.sent);
    EXPECT_EQ(t.typed,
              c.gap <= KeyGate::kTypedCodeMs && !c.scanner ? QStringList{keys} : QStringList{});
  }
}

// A scanner, or the X server reading it, stalls for longer than a person's pause inside a code:
// the keys before the stall, at a scanner's pace, were handed on as a person's. The rest is
// never looked up on its own, nor is any part of the code a typed one: every key of the code
// reaches the window in order, its Enter or Tab nothing, and the cashier scans again, which is
// scanned whole. The stall may come after any of the code's keys but the first (one key has no
// pace), or before its last key.
TEST(KeyGate, AStallInsideACodeLooksNothingUpInPart) {
  const QString code = QStringLiteral("4780000000017");
  for (const quint64 stall : {150, 800})
    for (const auto& lastKey : {kLastKeys[0], kLastKeys[2]})
      for (const qsizetype at : {2, 7, 12, 13}) {
        SCOPED_TRACE(::testing::Message()
                     << stall << " ms after key " << at << ", then " << lastKey.name);
        GateRig t;
        for (qsizetype i = 0; i < code.size(); ++i)
          t.key(code[i].unicode(), QString(code[i]), i == 0 ? 300 : i == at ? stall : 4);
        t.key(lastKey.key, QString::fromLatin1(lastKey.text), at == code.size() ? stall : 4,
              lastKey.modifiers);
        EXPECT_EQ(t.reachedInTheEnd(), t.sent.mid(0, t.sent.size() - 2));
        EXPECT_EQ(t.scans, QStringList{});
        EXPECT_EQ(t.typed, QStringList{});
        const qsizetype typed = t.sent.size();
        for (qsizetype i = 0; i < code.size(); ++i)
          t.key(code[i].unicode(), QString(code[i]), i == 0 ? 300 : 4);
        t.key(lastKey.key, QString::fromLatin1(lastKey.text), 4, lastKey.modifiers);
        EXPECT_EQ(t.reachedInTheEnd(), t.sent.mid(0, typed - 2)) << "scanned again";
        EXPECT_EQ(t.scans, QStringList{code});
      }
}

// The Enter or Tab after keys at a scanner's pace that were typed into the control (a scan that
// stalled before its end, or inside it; a scan within the second after a person's rolled pair)
// is judged by those keys, however long ago within their second: it reaches nothing, so it
// neither confirms nor presses what has the keyboard, while a code typed quickly still makes a
// typed code. A person's short roll and Enter, an Enter past the second and one after a key no
// scanner sends all reach the window, and so does a space.
TEST(KeyGate, TheEndOfAScannersKeysTypedIntoTheControlReachesNothing) {
  struct Keys {
    QString text;  // "\r" is Enter, "\t" Tab, "\b" Backspace
    ulong first;   // ms before the first of them
    ulong gap;     // and between the others
  };
  struct Case {
    const char* name;
    std::vector<Keys> keys;  // the last key is the end
    bool endReaches;
    QStringList typed;
  };
  const QString code = QStringLiteral("4780001");
  const Case cases[] = {
      {"a stall of 150 ms before the Enter", {{code, 300, 4}, {"\r", 150, 0}}, false, {}},
      {"a stall of 600 ms before the Enter", {{code, 300, 4}, {"\r", 600, 0}}, false, {}},
      {"a stall of 600 ms before the Tab", {{code, 300, 4}, {"\t", 600, 0}}, false, {}},
      {"a stall just short of a second", {{code, 300, 4}, {"\r", 990, 0}}, false, {}},
      {"an Enter 75 ms after the code", {{code, 300, 4}, {"\r", 75, 0}}, false, {code}},
      {"a stall before the code's last key",
       {{code.chopped(1), 300, 4}, {"1\r", 300, 4}},
       false,
       {}},
      {"a stall before its last key and another before the Enter",
       {{code.chopped(1), 300, 4}, {"1", 300, 0}, {"\r", 600, 0}},
       false,
       {}},
      {"a rolled pair, and 300 ms later a code and its Enter",
       {{"12", 300, 20}, {code + "\r", 300, 4}},
       false,
       {}},
      {"a rolled pair, and 300 ms later a code that stalls before its Enter",
       {{"12", 300, 20}, {code, 300, 4}, {"\r", 600, 0}},
       false,
       {}},
      {"a stall past the second", {{code, 300, 4}, {"\r", 1100, 0}}, true, {}},
      // A space ends a person's words as often as a scanner's code: it is typed.
      {"a space after a stall before the code's last key",
       {{code.chopped(1), 300, 4}, {"1 ", 300, 4}},
       true,
       {}},
      {"a person's Backspace after the stall", {{code, 300, 4}, {"\b\r", 150, 100}}, true, {}},
      {"a person's rolled pair and Enter", {{"12", 300, 20}, {"\r", 150, 0}}, true, {}},
      {"a person's rolled pair with its Enter", {{"12\r", 300, 20}}, true, {"12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GateRig t;
    for (const Keys& keys : c.keys)
      for (qsizetype i = 0; i < keys.text.size(); ++i) {
        const QChar ch = keys.text[i];
        const int key = ch == u'\r'   ? int(Qt::Key_Return)
                        : ch == u'\t' ? int(Qt::Key_Tab)
                        : ch == u'\b' ? int(Qt::Key_Backspace)
                                      : int(ch.unicode());
        t.key(key, QString(ch), i == 0 ? keys.first : keys.gap);
      }
    EXPECT_EQ(t.reachedInTheEnd(), c.endReaches ? t.sent : t.sent.mid(0, t.sent.size() - 2));
    EXPECT_EQ(t.scans, QStringList{});
    EXPECT_EQ(t.typed, c.typed);
  }
}

// A person's keys reach the window a scanner's interval after the last at most, whatever the
// pace, in the order they were sent and as they were sent: Shift and its letter, keys pressed
// over each other, a fast typist's two keys 20 ms apart and then a pause. Keys and Enter each
// quick after the other also make a code for a place that takes typed codes.
TEST(KeyGate, APersonsKeysArriveInOrderAndUnchanged) {
  for (const ulong gap : {60, 120, 250}) {
    SCOPED_TRACE(gap);
    GateRig t;
    t.key('1', "1", 300);
    t.key('A', "A", gap, Qt::ShiftModifier);
    // Pressed over each other: b down, c down, b up, c up.
    t.key('B', "b", gap, {}, false);
    t.key('C', "c", gap, {}, false);
    t.send(QEvent::KeyRelease, 'B', "b", {}, t.stamp + 1);
    t.send(QEvent::KeyRelease, 'C', "c", {}, t.stamp + 2);
    t.key(Qt::Key_Return, "\r", gap);
    EXPECT_EQ(t.reachedInTheEnd(), t.sent);
    EXPECT_EQ(t.scans, QStringList{});
    EXPECT_EQ(t.typed, gap <= KeyGate::kTypedCodeMs ? QStringList{"1ABC"} : QStringList{});
  }
  GateRig fast;
  fast.key('4', "4", 300);
  fast.key('2', "2", 20);
  EXPECT_TRUE(fast.gate.holding()) << "at a scanner's pace so far";
  EXPECT_EQ(fast.reachedInTheEnd(), fast.sent);
  fast.key(Qt::Key_Return, "\r", 200);
  EXPECT_EQ(fast.reachedInTheEnd(), fast.sent);
  EXPECT_EQ(fast.scans, QStringList{});
}

// No scanner sends a shortcut, a function or move key, Escape or Backspace, nor repeats a key
// held down: such a key reaches the window at once, after the keys held back before it, and a
// held key's repeats, though at a scanner's pace, never make a scan. A space, Enter, Tab or
// Shift with nothing held back passes at once too.
TEST(KeyGate, KeysNoScannerSendsPassAtOnce) {
  struct Stroke {
    const char* name;
    int key;
    const char* text;
    Qt::KeyboardModifiers modifiers;
  };
  const Stroke strokes[] = {{"Ctrl+C", 'C', "\x03", Qt::ControlModifier},
                            {"Alt+F", 'F', "", Qt::AltModifier},
                            {"Meta+K", 'K', "", Qt::MetaModifier},
                            {"F5", Qt::Key_F5, "", Qt::NoModifier},
                            {"Escape", Qt::Key_Escape, "\x1b", Qt::NoModifier},
                            {"Backspace", Qt::Key_Backspace, "\b", Qt::NoModifier},
                            {"an arrow", Qt::Key_Left, "", Qt::NoModifier}};
  for (const auto& s : strokes) {
    SCOPED_TRACE(s.name);
    GateRig t;
    t.key('1', "1", 300);
    t.key('2', "2", 4);
    ASSERT_TRUE(t.gate.holding());
    t.key(s.key, QString::fromLatin1(s.text), 4, s.modifiers, false);
    EXPECT_FALSE(t.gate.holding());
    EXPECT_EQ(t.reached, t.sent) << "at once, after the keys before it";
  }
  for (const Stroke& s : {Stroke{"space", ' ', " ", Qt::NoModifier},
                          Stroke{"Enter", Qt::Key_Return, "\r", Qt::NoModifier},
                          Stroke{"Tab", Qt::Key_Tab, "\t", Qt::NoModifier},
                          Stroke{"Shift", Qt::Key_Shift, "", Qt::NoModifier}}) {
    SCOPED_TRACE(s.name);
    GateRig t;
    t.key(s.key, QString::fromLatin1(s.text), 300, s.modifiers);
    EXPECT_FALSE(t.gate.holding());
    EXPECT_EQ(t.reached, t.sent);
  }
  // A digit, Backspace and an arrow held down, then Enter: the repeats come every 30 ms after
  // the first.
  for (const auto& [key, text] : {std::pair{int('7'), "7"}, std::pair{int(Qt::Key_Backspace), "\b"},
                                  std::pair{int(Qt::Key_Down), ""}}) {
    SCOPED_TRACE(text);
    GateRig t;
    t.key(key, QString::fromLatin1(text), 300, {}, false);
    ASSERT_TRUE(t.reachedInTheEnd() == t.sent);
    for (int i = 0; i < 8; ++i) {
      t.stamp += i == 0 ? 500 : 30;  // the keyboard's delay before it repeats, then its rate
      t.send(QEvent::KeyRelease, key, QString::fromLatin1(text), {}, t.stamp, true);
      t.send(QEvent::KeyPress, key, QString::fromLatin1(text), {}, t.stamp, true);
      EXPECT_FALSE(t.gate.holding());
    }
    t.send(QEvent::KeyRelease, key, QString::fromLatin1(text), {}, t.stamp + 20);
    t.key(Qt::Key_Return, "\r", 30);
    EXPECT_EQ(t.reachedInTheEnd(), t.sent);
    EXPECT_EQ(t.scans, QStringList{});
  }
}

// A scanner striking one key twice in a row ("00") sends what the window system takes for the
// key held down: a release and a press close together, both marked as repeated. Within the time
// a keyboard waits before it repeats a key, they are two strokes of the code.
TEST(KeyGate, AKeyStruckTwiceAtAScannersPaceIsNotAKeyHeldDown) {
  GateRig t;
  t.key('4', "4", 300);
  t.stamp += 4;
  t.send(QEvent::KeyPress, '0', "0", {}, t.stamp);
  t.send(QEvent::KeyRelease, '0', "0", {}, t.stamp + 1, true);
  t.stamp += 3;
  t.send(QEvent::KeyPress, '0', "0", {}, t.stamp, true);
  t.send(QEvent::KeyRelease, '0', "0", {}, t.stamp + 1);
  t.key('7', "7", 4);
  t.key(Qt::Key_Return, "\r", 4);
  EXPECT_EQ(t.reachedInTheEnd(), QList<GateKey>{});
  EXPECT_EQ(t.scans, QStringList{"4007"});
}

// While a screen reader listens, the toolkit's accessibility layer keeps each key as it arrives
// and hands the window a copy without its time once the screen reader has answered, so a busy
// machine spreads the copies out or bunches them up. What counts is when the keys arrived: a
// scanner's burst is a scan and reaches nothing; a person's keys all reach the window.
TEST(KeyGate, KeysHandedOnLateByAScreenReaderCountByWhenTheyArrived) {
  class ScreenReaderLayer : public QObject {
   public:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QKeyEvent>>> held;

   protected:
    bool eventFilter(QObject* target, QEvent* event) override {
      if (!event->spontaneous() ||
          (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
      const auto* e = static_cast<QKeyEvent*>(event);
      held.emplace_back(target, std::make_unique<QKeyEvent>(
                                    e->type(), e->key(), e->modifiers(), e->nativeScanCode(),
                                    e->nativeVirtualKey(), e->nativeModifiers(), e->text()));
      return true;
    }
  };
  class Reached : public QObject {
   public:
    QStringList keys;

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress) keys << static_cast<QKeyEvent*>(event)->text();
      return false;
    }
  };
  struct Case {
    const char* name;
    ulong typedGap;    // ms between the keys as they arrived
    int handedGap;     // ms between the copies the window gets
    bool scan;
  };
  const Case cases[] = {
      {"a scanner, its copies spread out", 4, 80, true},
      {"a person, the copies bunched up", 90, 1, false},
  };
  const QString code = QStringLiteral("46000011");
  // This test's own gate stands for the application's.
  KeyGate::instance().stop();
  const auto restart = qScopeGuard([] { KeyGate::instance().start(); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWindow window;
    window.show();
    Reached reached;
    KeyGate gate;
    QStringList scans;
    QObject::connect(&gate, &KeyGate::scanned,
                     [&](QWindow*, const QString& text) { scans << text; });
    window.installEventFilter(&reached);
    ScreenReaderLayer layer;
    qApp->installEventFilter(&layer);
    const auto removeLayer = qScopeGuard([&] { qApp->removeEventFilter(&layer); });
    gate.start();
    ulong stamp = 5000;
    const auto arrive = [&](int key, const QString& text) {
      for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, key, Qt::NoModifier, text);
        e.setTimestamp(type == QEvent::KeyPress ? stamp : stamp + 1);
        QSpontaneKeyEvent::setSpontaneous(&e);
        qApp->notify(&window, &e);
      }
      stamp += c.typedGap;
    };
    for (const QChar ch : code) arrive(ch.unicode(), QString(ch));
    arrive(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_EQ(layer.held.size(), 2 * (code.size() + 1));
    // The screen reader hands the copies back one by one, at its own pace.
    QTimer handing;
    handing.setTimerType(Qt::PreciseTimer);
    size_t handed = 0;
    QObject::connect(&handing, &QTimer::timeout, [&] {
      if (handed == layer.held.size()) return;
      auto& [target, copy] = layer.held[handed++];
      QCoreApplication::sendEvent(target, copy.get());
    });
    handing.start(int(c.handedGap));
    EXPECT_TRUE(waitUntil([&] { return handed == layer.held.size() && !gate.holding(); }));
    EXPECT_EQ(scans, c.scan ? QStringList{code} : QStringList{});
    EXPECT_EQ(reached.keys,
              c.scan ? QStringList{} : (code + u'\r').split(QString(), Qt::SkipEmptyParts));
  }
}

// A press of the pointer right after a person's key (a tap on another field, say) comes after
// that key: the key reaches the window first, as it was typed first.
TEST(KeyGate, APressOfThePointerComesAfterTheKeysTypedBeforeIt) {
  class Order : public QObject {
   public:
    QStringList seen;

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::KeyPress) seen << static_cast<QKeyEvent*>(event)->text();
      if (event->type() == QEvent::MouseButtonPress) seen << QStringLiteral("press");
      return false;
    }
  };
  KeyGate::instance().stop();
  const auto restart = qScopeGuard([] { KeyGate::instance().start(); });
  QWindow window;
  window.show();
  Order order;
  window.installEventFilter(&order);
  KeyGate gate;
  gate.start();
  QKeyEvent key(QEvent::KeyPress, '7', Qt::NoModifier, QStringLiteral("7"));
  key.setTimestamp(1000);
  QCoreApplication::sendEvent(&window, &key);
  ASSERT_TRUE(gate.holding());
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&window, &press);
  EXPECT_EQ(order.seen, (QStringList{"7", "press"}));
  EXPECT_FALSE(gate.holding());
}
