// ctest-label: ui
// The application's key gate against keys typed through the X server at a device's pace, from a
// thread of their own, while the program is now and then too busy to read them: the keys come
// to it late and bunched, stamped with when they were typed. A scanner's code within the gate's
// pace, to its very edge, is scanned whole and once, whichever keys it types its characters
// with, and none of its keys reaches the window; one that stalls inside a code has no part of it
// looked up; a person's keys all reach the window, in order.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QThread>
#include <QWindow>
#include <random>

#include "presentation/widgets/key_gate.h"
#include "support/async.h"
#include "support/x_keyboard.h"

using namespace kelvu;
using namespace kelvu::test;
using test::waitUntil;

namespace {

// What reaches the window past the gate.
class KeyWindow : public QWindow {
 public:
  QStringList reached;

 protected:
  void keyPressEvent(QKeyEvent* e) override { reached << describe(*e); }

 private:
  static QString describe(const QKeyEvent& e) {
    if (KeyGate::isEnter(e)) return QStringLiteral("Enter");
    if (KeyGate::isTab(e)) return QStringLiteral("Tab");
    const QChar c = KeyGate::characterOf(e);
    return c.isNull() ? QStringLiteral("key %1").arg(e.key(), 0, 16) : QString(c);
  }
};

// The keys as they come to the program (their window system's times), and a busy spell of the
// program when the chosen one comes.
class Arrivals : public QObject {
 public:
  // Times of the presses that add to a code or end it.
  QList<qint64> stamps;
  int stallAt = -1;
  int stallMs = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !event->spontaneous()) return false;
    const auto* e = static_cast<QKeyEvent*>(event);
    if (KeyGate::characterOf(*e).isNull() && !KeyGate::isEnter(*e) && !KeyGate::isTab(*e))
      return false;
    stamps << qint64(e->timestamp());
    if (stamps.size() - 1 == stallAt) {
      // Drawing a search result, say: the program reads no key meanwhile.
      QElapsedTimer busy;
      busy.start();
      while (busy.elapsed() < stallMs) {
      }
    }
    return false;
  }
};

using Keys = XKeyboard::Keys;
const char* nameOf(Keys k) {
  switch (k) {
    case Keys::mainRow: return "main row";
    case Keys::keypadInNumLock: return "keypad with Num Lock around each digit";
    case Keys::capsLock: return "Caps Lock around each letter";
    case Keys::rightShift: return "capitals with the right Shift";
  }
  return "";
}
QString codeFor(Keys k) {
  return k == Keys::mainRow || k == Keys::keypadInNumLock ? QStringLiteral("4780000000017")
                                                          : QStringLiteral("KV0A7Z00B");
}
const unsigned kEnds[] = {keysym::kReturn, keysym::kKeypadEnter, keysym::kTab};

struct Typing {
  QList<XKeyboard::Stroke> strokes;
  QString trace;
};
Typing typingOf(const QString& code, Keys keys, const QList<double>& gaps, unsigned end) {
  Typing t{XKeyboard::scanOf(code, keys, gaps, end), {}};
  for (const double gap : gaps) t.trace += QStringLiteral(" +%1").arg(gap, 0, 'f', 1);
  return t;
}

// The X server stamps a key when it handles it, and on a busy machine it handles one now and
// then a few milliseconds late, which takes a sample off the pace it was typed at. A device's
// keys are stamped as they come: this process's own server (support/own_display) handles them
// at once, as the keyboard's real-time thread types them, where the process may make it so.
void serverOnTime() {
  const QByteArray self = QByteArray::number(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state parent ..."
    const QByteArray line = stat.readAll();
    const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (!line.contains("(Xvfb)") || after.value(1) != self) continue;
    sched_param realTime{};
    realTime.sched_priority = 1;
    ::sched_setscheduler(pid.toInt(), SCHED_FIFO, &realTime);
  }
}

class Rig {
 public:
  Rig() {
    serverOnTime();
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    focused = waitUntil([&] { return QGuiApplication::focusWindow() == &window; });
    QObject::connect(&KeyGate::instance(), &KeyGate::scanned, &window,
                     [this](QWindow*, const QString& c) { scans << c; });
    QObject::connect(&KeyGate::instance(), &KeyGate::typed, &window,
                     [this](QWindow*, const QString& c) { typed << c; });
    qApp->installEventFilter(&arrivals);
  }
  ~Rig() { qApp->removeEventFilter(&arrivals); }

  // Types and waits until every key has come and the gate holds none back.
  bool type(const Typing& t, qsizetype presses) {
    keyboard.type(t.strokes);
    const QString error = keyboard.finish();
    EXPECT_EQ(error, QString());
    return error.isEmpty() && waitUntil([&] {
             return arrivals.stamps.size() >= presses && !KeyGate::instance().holding();
           });
  }
  // The gaps between the keys as the X server stamped them: the first, between the first and
  // the second character.
  QList<qint64> gaps() const {
    QList<qint64> out;
    for (qsizetype i = 1; i < arrivals.stamps.size(); ++i)
      out << arrivals.stamps[i] - arrivals.stamps[i - 1];
    return out;
  }
  QString stampedGaps() const {
    QString out;
    for (const qint64 gap : gaps()) out += QStringLiteral(" %1").arg(gap);
    return out;
  }
  qint64 largestGap() const {
    const QList<qint64> all = gaps();
    return all.isEmpty() ? 0 : *std::max_element(all.cbegin(), all.cend());
  }
  void clear() {
    window.reached.clear();
    scans.clear();
    typed.clear();
    arrivals.stamps.clear();
  }

  KeyWindow window;
  XKeyboard keyboard;
  Arrivals arrivals;
  QStringList scans;
  QStringList typed;
  bool focused = false;
};

// A scanner's pace: a few ms either side of it, never past the gate's interval, or exactly the
// interval itself.
struct Pace {
  double ms;
  bool jitter;
};
void PrintTo(const Pace& pace, std::ostream* out) {
  *out << pace.ms << " ms" << (pace.jitter ? " and a few" : " exactly");
}
QList<double> gapsAt(Pace pace, qsizetype keys, std::mt19937& random) {
  std::uniform_real_distribution<double> jitter(-3, 3);
  QList<double> gaps{120};  // the pause before a scan
  for (qsizetype i = 0; i < keys; ++i)
    gaps << (pace.jitter
                 ? std::clamp(pace.ms + jitter(random), 1.0, double(KeyGate::kScannerKeyMs) - 1)
                 : pace.ms);
  return gaps;
}

// The rig, and random choices that a failure can be repeated from: its seed is in every message.
class TypingThroughX : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(rig.focused);
    ASSERT_EQ(rig.keyboard.error(), QString());
  }

  Rig rig;
  const unsigned seed = std::random_device{}();
  const ::testing::ScopedTrace trace{__FILE__, __LINE__, ::testing::Message() << "seed " << seed};
  std::mt19937 random{seed};
};

class ScannerPace : public TypingThroughX, public ::testing::WithParamInterface<Pace> {};

TEST_P(ScannerPace, AScanIsTakenWholeAndOnceWhileTheProgramIsBusy) {
  const Pace pace = GetParam();
  for (const Keys keys : {Keys::mainRow, Keys::keypadInNumLock, Keys::capsLock, Keys::rightShift}) {
    for (int sample = 0; sample < 2; ++sample) {
      const QString code = codeFor(keys);
      const unsigned end = kEnds[random() % std::size(kEnds)];
      // Busy for 60 to 100 ms when one of the keys, or the end, comes; once not at all.
      rig.arrivals.stallAt = sample == 0 ? int(random() % (code.size() + 1)) : -1;
      rig.arrivals.stallMs = 60 + int(random() % 41);
      // A sample the X server stamped slower than the pace (it got the processor late on a busy
      // machine) is typed again: the gate promises nothing past its interval.
      for (int attempt = 0;; ++attempt) {
        const Typing typing = typingOf(code, keys, gapsAt(pace, code.size(), random), end);
        const std::string trace = std::string(nameOf(keys)) + ", end " + std::to_string(end) +
                                  ", busy at key " + std::to_string(rig.arrivals.stallAt) +
                                  " for " + std::to_string(rig.arrivals.stallMs) + " ms, gaps" +
                                  typing.trace.toStdString();
        SCOPED_TRACE(trace);
        rig.clear();
        ASSERT_TRUE(rig.type(typing, code.size() + 1));
        // At the interval itself, a sample whose largest gap the X server did not stamp
        // exactly at it (a key it took a millisecond late) does not test the edge.
        if (pace.jitter ? rig.largestGap() > KeyGate::kScannerKeyMs
                        : rig.largestGap() != KeyGate::kScannerKeyMs) {
          if (attempt < 30) continue;
          GTEST_SKIP() << "the X server could not keep the pace on this machine: the gaps were"
                       << rig.stampedGaps().toStdString();
        }
        EXPECT_EQ(rig.scans, QStringList{code}) << "whole and once";
        EXPECT_EQ(rig.window.reached.filter(QRegularExpression("^(.|Enter|Tab)$")), QStringList{})
            << "no key of the scan reached the window";
        EXPECT_EQ(rig.typed, QStringList{});
        break;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paces, ScannerPace,
                         ::testing::Values(Pace{3, true}, Pace{30, true}, Pace{40, true},
                                           Pace{45, true}, Pace{49, true}, Pace{50, false}),
                         [](const auto& info) {
                           return "Every" + std::to_string(int(info.param.ms)) + "ms" +
                                  (info.param.jitter ? "" : "Exactly");
                         });

// A scanner, or the X server reading it, stalls inside a code for longer than a person's pause
// (the X server's stamps are what count): the keys before the stall, at a scanner's pace, went
// to the window as a person's, so nothing is looked up in part. Every character of the code
// reaches the window in order, its end key nothing, and no code is scanned or typed. The stall
// comes after the second character at the earliest (one key alone has no pace), or before the
// end key.
using ScannerStall = TypingThroughX;

TEST_F(ScannerStall, NothingIsLookedUpInPart) {
  for (const Keys keys : {Keys::mainRow, Keys::keypadInNumLock, Keys::capsLock, Keys::rightShift}) {
    for (const double stall : {150.0, 800.0}) {
      const QString code = codeFor(keys);
      const unsigned end = kEnds[random() % std::size(kEnds)];
      const qsizetype at = 2 + qsizetype(random() % (code.size() - 1));
      const QStringList expected = code.split(QString(), Qt::SkipEmptyParts);
      for (int attempt = 0;; ++attempt) {
        QList<double> gaps = gapsAt({30, true}, code.size(), random);
        gaps[at] = stall;
        const Typing typing = typingOf(code, keys, gaps, end);
        SCOPED_TRACE(std::string(nameOf(keys)) + ", end " + std::to_string(end) + ", gaps" +
                     typing.trace.toStdString());
        rig.clear();
        ASSERT_TRUE(rig.type(typing, code.size() + 1));
        // As stamped: within the interval but for the stall, which is past a person's pause
        // and within the time a broken code's tail is looked for.
        QList<qint64> stamped = rig.gaps();
        const qint64 stalled = stamped.takeAt(at - 1);
        if (stalled <= KeyGate::kTypedCodeMs || stalled > KeyGate::kBrokenScanMs ||
            *std::max_element(stamped.cbegin(), stamped.cend()) > KeyGate::kScannerKeyMs) {
          if (attempt < 30) continue;
          GTEST_SKIP() << "the X server could not keep the pace on this machine: the gaps were"
                       << rig.stampedGaps().toStdString();
        }
        EXPECT_EQ(rig.scans, QStringList{});
        EXPECT_EQ(rig.typed, QStringList{});
        EXPECT_EQ(rig.window.reached.filter(QRegularExpression("^(.|Enter|Tab)$")), expected);
        break;
      }
    }
  }
}

// A person's keys, however the program's busy spells bunch them up, reach the window all and in
// order, Enter included.
TEST(PersonsPace, EveryKeyReachesTheWindowInOrder) {
  Rig rig;
  ASSERT_TRUE(rig.focused);
  ASSERT_EQ(rig.keyboard.error(), QString());
  const QString text = QStringLiteral("4780");
  for (const double pace : {60.0, 120.0, 250.0}) {
    for (const int stallAt : {-1, 1}) {
      SCOPED_TRACE(::testing::Message() << pace << " ms a key, busy at key " << stallAt);
      rig.clear();
      rig.arrivals.stallAt = stallAt;
      rig.arrivals.stallMs = 100;
      QList<double> gaps(text.size() + 1, pace);
      ASSERT_TRUE(rig.type(typingOf(text, Keys::mainRow, gaps, keysym::kReturn), text.size() + 1));
      EXPECT_EQ(rig.window.reached, (QStringList{"4", "7", "8", "0", "Enter"}));
      EXPECT_EQ(rig.scans, QStringList{});
    }
  }
}

}  // namespace
