#pragma once
// One gate in front of every control of the application, for the keys a barcode scanner types.
// A scanner is a keyboard that types its code fast and ends it with the key it was set up with:
// Enter (the main one or the keypad's), Tab, or a space; its digits come from the main row or
// from the numeric keypad, with Num Lock on or off (then as the moves printed under them). A
// control acts on a key as it arrives (a price worked out from a quantity, a PIN checked, a list
// filtered, a drop-down moved), so a scan must be known before its first key is delivered, not
// after. The keys a scanner could be typing are therefore held back here while their pace may
// still be a scanner's, and handed to the window in order and unchanged (the same events, press
// and release, text, modifiers) as soon as they are known to be a person's: when no key follows
// within a scanner's interval, or a key no scanner sends comes. A burst that turns out to be a
// scan is handed on as a code (scanned()) and none of its keys reaches anything: no text, no
// Enter that confirms, no Tab that moves the focus, no space that presses a button. Where the
// code then goes is ScanTarget's matter.
//
// Keys no scanner sends pass at once: those with Control, Alt or Meta (shortcuts and hotkeys),
// function and move keys, Escape, Backspace, and a key held down (its repeats come at a
// scanner's pace, and a held Backspace or arrow must neither wait nor read as a scan). A space,
// Enter, Tab or Shift with no burst before it passes at once too: no code begins with one. A
// screen reader takes its own keys before the window sees them (below), and an input method's
// text arrives as its own events, not as keys: neither comes here. Such a key, a press of the
// pointer and an input method's text each come after the keys held back before them: those are
// a person's, and are handed on first.
//
// The keys are taken at the shown window they go to, after the application's own filters:
// while a screen reader listens, the toolkit's accessibility layer takes every key there, asks
// the screen reader, and only then hands the window a copy. The copy comes without the window
// system's time, each a round trip to the screen reader later, so a busy machine would spread a
// scanner's burst out to a person's pace: the times are taken from the keys as they arrive,
// ahead of that layer, and given back to their copies (ArrivalTimes).

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

namespace kelvu {

class KeyGate : public QObject {
  Q_OBJECT
 public:
  // No person keeps up a key every 50 ms, while a scanner types one every few (the slowest
  // sold, 30 to 45). Keys held back wait this long for the next before they are handed on.
  static constexpr qint64 kScannerKeyMs = 50;
  // A burst at a scanner's pace of at least this many characters that ends with Enter or Tab,
  // also at that pace, is a scan; a shorter one (a quick person's "12" and Enter) is typing.
  static constexpr int kScanLength = 3;
  // A burst at a scanner's pace that ends with a space (a scanner set up with a space after its
  // code) is a scan when it is at least this long, the shortest shop code (EAN-8) and its
  // space, and no key follows. A burst with nothing after it cannot be told from fast typing
  // and is typing.
  static constexpr int kSpaceEndedScanLength = 9;
  // A person's keys and Enter each within this long of the one before also make a code for a
  // place that takes typed codes (the sales screen), as a keyboard scanner too slow for the gate
  // does; those keys reach their control all the same.
  static constexpr qint64 kTypedCodeMs = 100;

  // The application's gate: it watches every window of the process from the moment the
  // application starts.
  static KeyGate& instance();
  KeyGate();
  ~KeyGate() override;

  // Takes the keys of the application's shown windows until stop() or destruction: a window
  // is watched from the first key that comes to it.
  void start();
  void stop();

  // Whether keys are held back now, waiting to be known a person's or a scanner's.
  bool holding() const { return !m_held.isEmpty(); }

  // Takes one key meant for `window` as it arrives. True when the gate keeps it (held back, or
  // a scan's, never to be delivered); false when it is to go on at once. Held keys are sent to
  // their window later, past every gate.
  bool take(QWindow* window, const QKeyEvent& event);
  // The keys held back are known to be a person's: to their window, in order.
  void handOn();

  // The character a key adds to a code, as a Windows virtual-key code would read it: upper-case
  // letters and digits, "¾" for ".", "º" for ";", "½" for "-". Keys of a non-Latin layout count
  // by their place on the keyboard; the numeric keypad's keys count as what they type with Num
  // Lock on, also when it is off. Null for a key that does not count.
  static QChar characterOf(const QKeyEvent& event);
  // A code as printed: the characters characterOf() gives punctuation turned back into it.
  static QString printed(const QString& code);
  // The main Enter or the keypad's: scanners are sold set up with either as their last key.
  static bool isEnter(const QKeyEvent& event);
  static bool isTab(const QKeyEvent& event);

  // For tests: the clock in milliseconds, for keys that carry no time of their own.
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

 signals:
  // A scanner's code; its keys were meant for `window` and reached nothing.
  void scanned(QWindow* window, const QString& code);
  // A person's quick keys and Enter (kTypedCodeMs): they reached their control.
  void typed(QWindow* window, const QString& code);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct KeyId {
    int key;
    quint32 scanCode;
    bool operator==(const KeyId&) const = default;
  };
  static KeyId idOf(const QKeyEvent& e) { return {e.key(), e.nativeScanCode()}; }
  struct Held {
    QPointer<QWindow> window;
    std::shared_ptr<QKeyEvent> event;
    qint64 at;
    bool stamped;
    // A key of the burst: dropped with it when it is a scan.
    bool ofBurst;
  };
  enum class Kind { other, character, end, shift };
  static Kind kindOf(const QKeyEvent& e);
  qint64 now() const;
  bool takePress(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped);
  bool takeRelease(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped);
  void hold(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped, bool ofBurst);
  // No key came for a scanner's interval, or the next came later: a long burst ended by a
  // space is a scan, anything else typing.
  void silence();
  void scan(QString code);
  void deliver(const Held& held);
  void endBurst();
  // A person's key press on its way to the window, for the codes typed quickly.
  void noteTyped(QWindow* window, const QKeyEvent& e, qint64 at, bool stamped);

  QList<Held> m_held;
  // The burst held back: its code, how many characters, the time of its last press.
  QString m_code;
  int m_chars = 0;
  bool m_endsWithSpace = false;
  qint64 m_lastAt = 0;
  bool m_lastStamped = false;
  QPointer<QWindow> m_burstWindow;
  // Presses of the burst whose release has not come yet, and presses of a scan whose release
  // is to be dropped when it comes.
  QList<KeyId> m_burstKeys;
  QList<KeyId> m_dropped;
  QTimer m_silence;
  // A person's quick keys so far, and when the last came.
  QString m_typed;
  qint64 m_typedAt = -1;
  bool m_typedStamped = false;

  void observe(QWindow* window);
  bool m_started = false;
  QList<QPointer<QWindow>> m_windows;
  QMetaObject::Connection m_focusWatch;
  // The window system's times of the keys as they arrive, before any other of the application's
  // filters takes them, for copies that reach the window without one.
  class ArrivalTimes : public QObject {
   public:
    explicit ArrivalTimes(KeyGate& gate) : m_gate(gate) {}
    // Ahead of every filter installed until now.
    void putFirst();
    void remove();
    // The time the key arrived with, 0 when unknown; keys that arrived before it are dropped
    // (they went elsewhere, or a screen reader kept them).
    ulong take(const QKeyEvent& event);

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    struct Arrival {
      QEvent::Type type;
      int key;
      quint32 scanCode;
      ulong stamp;
    };
    QList<Arrival> m_keys;
    KeyGate& m_gate;
  };
  ArrivalTimes m_arrivals{*this};
  std::function<qint64()> m_clock;
  QElapsedTimer m_elapsed;
};

}  // namespace kelvu
