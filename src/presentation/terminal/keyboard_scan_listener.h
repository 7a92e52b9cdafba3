#pragma once
// Catches what a barcode scanner types: the scanner is a keyboard that types its code fast and
// ends with Enter, the main one or the keypad's, as it was set up. Key releases anywhere in the
// application are observed and their characters still reach the focused control (the search
// field, say); once a burst turns out to be a scanner's, every field it typed into gets back the
// text it had before (the focus can move in the middle of a burst, when a dialog closes), and
// the scan's Enter reaches no control, so a scan never confirms a form or presses a button. A
// person's quick typing still forms a scan, but keeps its text and its Enter.
//
// The keys are observed at the window that has the focus, after the application's own
// filters: while a screen reader listens, the toolkit's accessibility layer takes every key
// there, asks the screen reader, and only then hands the window a copy. Observed before that
// layer, a scan was over (its fields given back their text, its Enter kept away) before its
// keys reached the field, which then typed the code in.
//
// The copies that layer hands on carry no window-system time, and each comes only once the
// screen reader has answered about it: on a busy till the answers came more than the scan window
// apart, so a scan fell into pieces, none of them a code. The originals are therefore also seen
// at the application, ahead of that layer, and each copy is timed by its original.

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>
#include <deque>
#include <functional>
#include <memory>

namespace kelvu {

class KeyboardScanListener : public QObject {
  Q_OBJECT
 public:
  // A key that comes more than this long after the previous one starts a new scan.
  static constexpr qint64 kBufferMs = 100;
  // A burst this long or longer, each key and the Enter at most kScannerKeyMs after the one
  // before, is a scanner's. A quick person types a few keys and Enter within kBufferMs of each
  // other often enough, so the scan window alone cannot tell them apart; no person keeps up a
  // key every 50 ms, while a scanner types a key every few.
  static constexpr int kGuardedScanLength = 3;
  static constexpr qint64 kScannerKeyMs = 50;

  explicit KeyboardScanListener(QObject* parent = nullptr);
  ~KeyboardScanListener() override;

  // Observes the keys of the application's windows until stop() or destruction.
  void start();
  void stop();

  // Feeds one key release: the character it adds, or Enter (either) that hands the scan on.
  // Keys that do not count are ignored.
  void keyReleased(const QKeyEvent& event);
  // Feeds one key press, before the focused item (`focus`, may be null) gets it. True when the
  // press must not reach it: the Enter that ends a scan.
  bool keyPressed(QObject* focus, const QKeyEvent& event);

  // Whether the last scan handed on was typed while a dialog over the page had the focus, and
  // whether it was long and quick enough to be certainly a scanner's.
  bool lastScanInDialog() const { return m_lastScanInDialog; }
  bool lastScanGuarded() const { return m_lastScanGuarded; }
  // Whether the item lies inside a popup, drawer or dialog.
  static bool isInDialog(QObject* item);

  // The character a key adds to a scan, as a Windows virtual-key code would read it: upper-case
  // letters and digits, "¾" for ".", "º" for ";", "½" for "-". Keys of a non-Latin layout count
  // by their place on the keyboard. Null for a key that does not count.
  static QChar characterOf(const QKeyEvent& event);
  // The main Enter or the keypad's: scanners are sold set up with either as their last key.
  static bool isEnter(const QKeyEvent& event);

  // For tests: the clock in milliseconds, for keys that carry no time of their own.
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

 signals:
  // Every Enter hands on what was collected, also when that is nothing.
  void scanned(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Notes the window-system time of each key as the window system hands it to the application,
  // before any application filter installed earlier (the accessibility layer's) can hold it back.
  class KeyTimes : public QObject {
   public:
    explicit KeyTimes(KeyboardScanListener& listener) : m_listener(listener) {}

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    KeyboardScanListener& m_listener;
  };
  struct SeenKey {
    QEvent::Type type;
    int key;
    quint32 scanCode;
    ulong timestamp;
  };
  // The event as the window gets it, timed by its original when it came without a time of its
  // own; null when it needs nothing.
  std::unique_ptr<QKeyEvent> timedCopy(const QKeyEvent& event);
  qint64 now() const;
  // Keeps the text of the focused field as it is before the burst types into it, once per field.
  void takeSnapshot(QObject* focus);
  void restoreSnapshots();
  QString m_buffer;
  // Presses of the current burst: when the last came, how many characters, and the text and
  // cursor of each field it typed into, from before its first key there.
  qint64 m_lastPressAt = -1;
  bool m_lastPressStamped = false;
  int m_pressChars = 0;
  bool m_burstAtScannerPace = false;
  struct Snapshot {
    QPointer<QObject> field;
    QString text;
    int cursor = 0;
  };
  QList<Snapshot> m_snapshots;
  bool m_burstInDialog = false;
  bool m_swallowEnterRelease = false;
  bool m_lastScanInDialog = false;
  bool m_lastScanGuarded = false;
  qint64 m_lastKeyAt = -1;
  bool m_lastKeyStamped = false;
  bool m_started = false;
  // The windows observed: each that has had the focus since start().
  QList<QPointer<QWindow>> m_windows;
  QMetaObject::Connection m_focusWatch;
  KeyTimes m_keyTimes{*this};
  // The originals' times, oldest first, until their event reaches a window.
  std::deque<SeenKey> m_seenKeys;
  void observe(QWindow* window);
  std::function<qint64()> m_clock;
  QElapsedTimer m_elapsed;
};

}  // namespace kelvu
