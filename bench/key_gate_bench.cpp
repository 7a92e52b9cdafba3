// How long the application's key gate keeps a person's key from its control: from the moment
// the key reaches the window to the moment the focused field has typed it. A key a scanner could
// be typing waits for the scanner's interval (50 ms) to pass without another; a key no scanner
// sends goes through at once, for comparison. Runs under a display (xvfb-run).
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
#include <memory>

#include "presentation/widgets/key_gate.h"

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
