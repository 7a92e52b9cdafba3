// How long the application's key gate keeps a person's key from its control. A key a scanner
// could be typing waits for the scanner's interval (50 ms) to pass without another and for a
// round trip to the X server; a key no scanner sends goes through at once, for comparison. The
// keys typed through the X server (its test extension, from a real-time thread) are timed from
// the moment they went to the server to the moment the focused field got them: what a person
// sees, the server's own delays included. The others are handed to the window directly, with the
// times the server would have stamped, and time the gate alone. Runs under a display (xvfb-run);
// for a loaded machine, two busy loops on the cores the X server and the benchmark run on.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "presentation/widgets/key_gate.h"
#include "support/x_keyboard.h"

namespace {

// A shown window whose text field holds the keyboard.
struct Field {
  QQmlEngine engine;
  std::unique_ptr<QQuickWindow> window;
  QQuickItem* input = nullptr;

  Field() {
    QQmlComponent component(&engine);
    component.setData(
        "import QtQuick\n"
        "Window { width: 300; height: 80; visible: true\n"
        "  TextInput { objectName: 'input'; anchors.fill: parent; focus: true } }",
        QUrl());
    window.reset(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) throw std::runtime_error(component.errorString().toStdString());
    input = window->findChild<QQuickItem*>(QStringLiteral("input"));
    input->forceActiveFocus();
    window->requestActivate();
  }
  QString text() const { return input->property("text").toString(); }
  void clear() { input->setProperty("text", QString()); }
};

unsigned long stamp = 1'000'000;

void key(QQuickWindow* window, int code, const QString& text, unsigned long gapMs) {
  stamp += gapMs;
  for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent e(type, code, Qt::NoModifier, text);
    e.setTimestamp(type == QEvent::KeyPress ? stamp : stamp + 1);
    QCoreApplication::sendEvent(window, &e);
  }
}

// Runs the event loop until the field shows `expected`; the time it took, in seconds.
double untilTyped(Field& field, const QString& expected, const QElapsedTimer& since) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (field.text() == expected) loop.quit();
  });
  poll.start(0);
  if (field.text() != expected) loop.exec();
  return double(since.nsecsElapsed()) / 1e9;
}

// One key after a pause, as a person types: it waits for the scanner's interval.
void BM_APersonsKeyReachesItsField(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    field.clear();
    QElapsedTimer since;
    since.start();
    key(field.window.get(), Qt::Key_7, QStringLiteral("7"), 300);
    if (!kelvu::KeyGate::instance().holding()) state.SkipWithError("the gate let the key through");
    state.SetIterationTime(untilTyped(field, QStringLiteral("7"), since));
  }
}
BENCHMARK(BM_APersonsKeyReachesItsField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// A fast typist's second key, 20 ms after the first (at a scanner's pace), then a pause: the
// time from the second key to both in the field.
void BM_AFastTypistsSecondKeyReachesItsField(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    field.clear();
    key(field.window.get(), Qt::Key_4, QStringLiteral("4"), 300);
    QElapsedTimer since;
    since.start();
    key(field.window.get(), Qt::Key_2, QStringLiteral("2"), 20);
    state.SetIterationTime(untilTyped(field, QStringLiteral("42"), since));
  }
}
BENCHMARK(BM_AFastTypistsSecondKeyReachesItsField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

// A quick person's roll: four keys 40 ms apart, as they come in real time. Each may still be
// a scanner's until the roll ends, so the first waits for the whole roll and the interval after
// its last key: the time from the first key to it in the field.
void BM_AQuickRollsFirstKeyReachesItsField(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    field.clear();
    stamp += 300;
    QElapsedTimer since;
    since.start();
    const unsigned long first = stamp;
    const char* const keys[] = {"4", "7", "8", "0"};
    int sent = 0;
    QTimer pace;
    pace.setTimerType(Qt::PreciseTimer);
    const auto sendNext = [&] {
      if (sent == 4) return;
      for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, Qt::Key_0 + (keys[sent][0] - '0'), Qt::NoModifier,
                    QString::fromLatin1(keys[sent]));
        e.setTimestamp(first + since.elapsed());
        QCoreApplication::sendEvent(field.window.get(), &e);
      }
      ++sent;
    };
    QObject::connect(&pace, &QTimer::timeout, sendNext);
    sendNext();
    pace.start(40);
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (!field.text().isEmpty()) loop.quit();
    });
    poll.start(0);
    loop.exec();
    state.SetIterationTime(double(since.nsecsElapsed()) / 1e9);
    pace.stop();
    // The rest of the roll reaches the field before the next one starts.
    while (field.text() != QStringLiteral("4780")) QCoreApplication::processEvents();
    stamp = first + since.elapsed();
  }
}
BENCHMARK(BM_AQuickRollsFirstKeyReachesItsField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

// Runs the event loop for `ms`, waiting for events rather than spinning: busy here, the benchmark
// would load the cores it measures.
void runFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The field, and a keyboard that types into it through the X server.
class XTyping : public QObject {
 public:
  using Clock = std::chrono::steady_clock;

  XTyping() {
    field.window->installEventFilter(this);
    for (int i = 0; i < 500 && QGuiApplication::focusWindow() != field.window.get(); ++i)
      runFor(10);
  }
  QString error() const {
    if (!keyboard.error().isEmpty()) return keyboard.error();
    return QGuiApplication::focusWindow() == field.window.get() ? QString()
                                                                : QStringLiteral("no focus");
  }
  // Types the strokes and waits until `presses` keys have reached the field; when the first
  // of them went to the X server and when it reached the field. Empty when they did not.
  std::optional<std::pair<Clock::time_point, Clock::time_point>> type(
      const QList<kelvu::test::XKeyboard::Stroke>& strokes, size_t presses) {
    field.clear();
    m_reached.clear();
    QEventLoop loop;
    m_loop = &loop;
    m_awaited = presses;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    keyboard.type(strokes);
    if (m_reached.size() < presses) loop.exec();
    m_loop = nullptr;
    if (!keyboard.finish().isEmpty() || m_reached.size() < presses) return std::nullopt;
    return std::pair{keyboard.sentAt().at(0), m_reached.front()};
  }
  // A person's pause before the next keys, after every key held back has reached the field.
  void pause() {
    runFor(300);
    while (kelvu::KeyGate::instance().holding()) runFor(10);
  }

  Field field;
  kelvu::test::XKeyboard keyboard;

 protected:
  // A key press the window gets has passed the gate: the field takes it in the same turn.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    m_reached.push_back(Clock::now());
    if (m_loop && m_reached.size() >= m_awaited) m_loop->quit();
    return false;
  }

 private:
  std::vector<Clock::time_point> m_reached;
  QEventLoop* m_loop = nullptr;
  size_t m_awaited = 0;
};

// The median, the 90th percentile and the largest of the samples, in ms, beside the mean that
// the benchmark's time gives.
void reportSpread(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p90_ms"] = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
  state.counters["max_ms"] = ms.back();
}

// Keys as a person types them through the X server, each held down 80 ms, `gap` ms between the
// presses: from the first press sent to the server to the field getting it.
void timeThroughX(benchmark::State& state, const char* keys, double gapMs) {
  XTyping typing;
  if (!typing.error().isEmpty()) {
    state.SkipWithError(typing.error().toStdString().c_str());
    return;
  }
  std::vector<double> samples;
  for (auto _ : state) {
    QList<kelvu::test::XKeyboard::Stroke> strokes;
    size_t presses = 0;
    for (const char* k = keys; *k; ++k, ++presses) {
      strokes << kelvu::test::XKeyboard::Stroke{unsigned(*k), true, double(presses) * gapMs};
      strokes << kelvu::test::XKeyboard::Stroke{unsigned(*k), false, double(presses) * gapMs + 80};
    }
    std::sort(strokes.begin(), strokes.end(),
              [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    const auto times = typing.type(strokes, presses);
    if (!times) {
      state.SkipWithError("the keys did not reach the field");
      return;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(times->second - times->first).count();
    state.SetIterationTime(ms / 1000);
    samples.push_back(ms);
    typing.pause();
  }
  reportSpread(state, samples);
}

// A person's key typed through the X server.
void BM_APersonsKeyThroughX(benchmark::State& state) { timeThroughX(state, "7", 0); }
BENCHMARK(BM_APersonsKeyThroughX)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// A quick roll's first key through the X server: four keys 40 ms apart.
void BM_AQuickRollsFirstKeyThroughX(benchmark::State& state) { timeThroughX(state, "4780", 40); }
BENCHMARK(BM_AQuickRollsFirstKeyThroughX)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

// A key no scanner sends (Backspace) goes through at once.
void BM_AKeyNoScannerSendsReachesItsField(benchmark::State& state) {
  Field field;
  for (auto _ : state) {
    field.input->setProperty("text", QStringLiteral("7"));
    QMetaObject::invokeMethod(field.input, "selectAll");
    QElapsedTimer since;
    since.start();
    key(field.window.get(), Qt::Key_Backspace, QStringLiteral("\b"), 300);
    state.SetIterationTime(untilTyped(field, QString(), since));
  }
}
BENCHMARK(BM_AKeyNoScannerSendsReachesItsField)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
