#pragma once
// One gate in front of every control of the application, for the keys a barcode scanner types.
// A scanner is a keyboard that types its code fast and ends it with the key it was set up with:
// Enter (the main one or the keypad's), Tab, or a space; its digits come from the main row or
// from the numeric keypad, with Num Lock on or off (then as the moves printed under them), and
// some press Shift, Caps Lock or Num Lock around the keys that need them. A control acts on a
// key as it arrives (a price worked out from a quantity, a PIN checked, a list filtered, a
// drop-down moved), so a scan must be known before its first key is delivered, not after. The
// keys a scanner could be typing are therefore held back here while their pace may still be a
// scanner's, and handed to the window in order and unchanged (the same events, press and
// release, text, modifiers) as soon as they are known to be a person's: when no key was typed
// within a scanner's interval after the last, or a key no scanner sends comes. A burst that
// turns out to be a scan is handed on as a code (scanned()) and none of its keys reaches
// anything: no text, no Enter that confirms, no Tab that moves the focus, no space that presses
// a button. Where the code then goes is ScanTarget's matter.
//
// The pace is judged by when the keys were typed (the window system's times), never by when the
// program got round to them: a till busy drawing a search result takes a burst's keys late and
// all at once. A burst is over only once the program knows no key typed within the interval
// after its last is still on its way: the interval has passed on the window system's clock, and
// a round trip to the window system has brought in every key it had already sent (WindowMark).
// The window system's times are 32-bit milliseconds that wrap every 49.7 days, and a till is
// left running for longer: they are read onto a clock that runs on across the wrap
// (timeOfStamp()) before anything compares them.
//
// Keys no scanner sends pass at once: those with Control, Alt or Meta (shortcuts and hotkeys),
// function and move keys, Escape, Backspace, and a key held down (its repeats come at a
// scanner's pace, and a held Backspace or arrow must neither wait nor read as a scan). Shift,
// AltGr and the lock keys keep a burst going and add nothing to its code; their effect on the
// keyboard stays with the window system, which keeps it whoever gets their events. A space,
// Enter, Tab or one of those with no burst before it passes at once too: no code begins with
// one. A screen reader takes its own keys before the window sees them (below), and an input
// method's text arrives as its own events, not as keys: neither comes here. Such a key, a press
// of the pointer and an input method's text each come after the keys held back before them:
// those are a person's, and are handed on first.
//
// A code is never looked up in part: a burst that follows a person's key closer than
// kTypedCodeMs is the rest of what was being typed (a scanner too slow for the gate, say), and
// is handed on as typing too. So is one that follows keys at a scanner's pace handed on as a
// person's closer than kBrokenScanMs: a scanner, or the window system reading it, that stalls
// inside a code has its head typed into the control, and its tail, looked up alone, could find
// another product. Neither makes a typed code in part either: the cashier sees the code in the
// control and scans again.
//
// The Enter or Tab that ends keys at a scanner's pace handed on as typing (a scan's length of
// them, or the tail that follows such keys within their second) reaches nothing: it would
// confirm a field with what a scanner typed into it (a quantity put back to the whole stock, say)
// or press the focused button. An Enter after a stall is judged by the keys before it, however
// long ago within their second. A person's quick short roll ("12") and Enter still reach the
// control, and so does the Enter of keys each more than a scanner's interval apart.
//
// The keys are taken at the shown window they go to, after the application's own filters:
// while a screen reader listens, the toolkit's accessibility layer takes every key there, asks
// the screen reader, and only then hands the window a copy. The copy comes without the window
// system's time, each a round trip to the screen reader later, so a busy machine would spread a
// scanner's burst out to a person's pace: the times are taken from the keys as they arrive,
// ahead of that layer, and given back to their copies (ArrivalTimes).

#include <QElapsedTimer>
#include <QHash>
#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <memory>
#include <optional>

namespace kelvu {

class KeyGate : public QObject {
  Q_OBJECT
 public:
  // No person keeps up a key every 50 ms, while a scanner types one every few (the slowest
  // sold, 30 to 45). Keys held back wait until this long has passed after the last was typed.
  static constexpr qint64 kScannerKeyMs = 50;
  // The window system's clock and the gate's are read in whole milliseconds, each cut down, and
  // an X server may read the kernel's coarse clock, up to a millisecond behind: a key stamped
  // kScannerKeyMs after the last may have reached the window system this much later than the
  // gate's clock says the interval ended. The gate waits that long too before it asks the
  // window system whether a key is on its way.
  static constexpr qint64 kClockEdgeMs = 3;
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
  // does; those keys reach their control all the same. A burst that begins this soon after a
  // person's key is typing as well.
  static constexpr qint64 kTypedCodeMs = 100;
  // Keys at a scanner's pace handed on as a person's because no key followed within the
  // interval may be the head of a code whose scanner stalled: a burst that begins this soon
  // after them is its tail, and typing, until an Enter or a Tab ends what was typed.
  static constexpr qint64 kBrokenScanMs = 1000;
  // No keyboard repeats a key held down sooner than this (they wait a quarter of a second and
  // more), while a scanner strikes one key twice within its interval.
  static constexpr qint64 kHeldKeyMs = 200;
  // How long a round trip to the window system may take before the gate stops waiting for it
  // (a window closed under it): the burst is then judged on the keys in hand.
  static constexpr qint64 kRoundTripLimitMs = 500;
  // How long a key that reached the application may take to come back from a screen reader
  // before it is taken as kept there.
  static constexpr qint64 kScreenReaderLimitMs = 1000;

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

 signals:
  // A scanner's code; its keys were meant for `window` and reached nothing.
  void scanned(QWindow* window, const QString& code);
  // A person's quick keys and Enter (kTypedCodeMs): they reached their control.
  void typed(QWindow* window, const QString& code);
  // The Enter of quick keys goes on to `window`, also one that ends keys that are no code: it
  // belongs to those keys, and presses no button.
  void codeEnds(QWindow* window);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct KeyId {
    int key;
    quint32 scanCode;
    bool operator==(const KeyId&) const = default;
  };
  static KeyId idOf(const QKeyEvent& e) { return {e.key(), e.nativeScanCode()}; }
  // When a key was typed: the window system's time where it gives one (timeOfStamp()), else
  // when it arrived.
  struct Typed {
    qint64 at;
    bool stamped;
    // When it reached the application, on the gate's own clock.
    qint64 arrived;
    // The key held down, repeating.
    bool repeat = false;
  };
  // Whether `later` was typed at most `ms` after `earlier` (and not before it), on one clock.
  static bool typedWithin(const std::optional<Typed>& earlier, const Typed& later, qint64 ms) {
    return earlier && earlier->stamped == later.stamped && later.at >= earlier->at &&
           later.at - earlier->at <= ms;
  }
  // A window system's time of a key on a clock that runs on across the wrap of its 32 bits:
  // the time nearest the one read last (keys come less than 24 days apart, and in order but
  // for a few).
  qint64 timeOfStamp(quint64 stamp);
  struct Held {
    QPointer<QWindow> window;
    std::shared_ptr<QKeyEvent> event;
    Typed typed;
    // A key of the burst: dropped with it when it is a scan.
    bool ofBurst;
  };
  enum class Kind { other, character, end, modifier };
  static Kind kindOf(const QKeyEvent& e, bool repeat);
  // Whether the key comes of a key held down; notes the presses that do not.
  bool repeats(const QKeyEvent& e, const Typed& typed);
  qint64 now() const { return m_elapsed.elapsed(); }
  bool takePress(QWindow* window, const QKeyEvent& e, Typed typed);
  bool takeRelease(QWindow* window, const QKeyEvent& e, Typed typed);
  void hold(QWindow* window, const QKeyEvent& e, Typed typed, bool ofBurst);
  // The burst, ended by `end` (an Enter or a Tab) or by the silence after a space: a scan
  // unless it is the rest of a person's typing.
  bool isScan() const;
  // Whether the burst began soon after keys at a scanner's pace handed on as a person's.
  bool followsABrokenBurst() const;
  // Whether a key typed at `at` comes within the second after a scanner's keys handed on as
  // typing.
  bool followsScannersKeys(const Typed& at) const;
  // Keeps the Enter or Tab that ends a scanner's keys handed on as typing from every control.
  bool dropEnd(QWindow* window, const QKeyEvent& e, const Typed& typed);
  // The key's release is kept from the window when it comes.
  void dropRelease(const QKeyEvent& e);
  // An Enter or a Tab ended what was typed.
  void endTyping();
  // The interval after the last key has passed, or will: once it has on the window system's
  // clock and every key it sent before is in, the burst is over.
  void settle();
  // When the interval after the burst's last key ends, on the gate's clock.
  qint64 intervalEnd() const;
  // No key came for a scanner's interval, or the next came later: a long burst ended by a
  // space is a scan, anything else typing.
  void silence();
  void scan(QString code);
  void deliver(const Held& held);
  void endBurst();
  // A person's key press on its way to the window (or an Enter kept from it), for the codes
  // typed quickly.
  void noteTyped(QWindow* window, const QKeyEvent& e, Typed at, bool delivered = true);

  QList<Held> m_held;
  // The burst held back: its code, how many characters, when its first and last presses were
  // typed.
  QString m_code;
  int m_chars = 0;
  bool m_endsWithSpace = false;
  Typed m_first{0, false, 0};
  Typed m_last{0, false, 0};
  // How much later than typed the burst's keys arrived, at least: the window system's clock
  // read on the gate's, for the end of the interval (a key that arrived late says nothing of
  // when the next may come; the quickest one bounds the clocks' difference).
  qint64 m_lag = 0;
  QPointer<QWindow> m_burstWindow;
  // Presses of the burst whose release has not come yet, and presses of a scan whose release
  // is to be dropped when it comes.
  QList<KeyId> m_burstKeys;
  QList<KeyId> m_dropped;
  QTimer m_silence;
  // Presses of the burst (characters, Shift and lock keys).
  int m_presses = 0;
  // A person's quick keys so far, and when the last came; whether the first followed a broken
  // burst, which makes them no code.
  QString m_typed;
  std::optional<Typed> m_typedAt;
  bool m_typedInPart = false;
  // The last character that reached a control as a person's.
  std::optional<Typed> m_personAt;
  // The last press of keys at a scanner's pace handed on as a person's for want of a key
  // within the interval, until an Enter or a Tab.
  std::optional<Typed> m_brokenAt;
  // The last press of a scanner's keys handed on as typing (a scan's length of them at its
  // pace, or the tail after them within their second), until an Enter, a Tab or a key no
  // scanner sends.
  std::optional<Typed> m_scannersKeysAt;
  // The last window system's time read, and where it lies on the gate's clock of typed times.
  quint32 m_lastStamp = 0;
  std::optional<qint64> m_lastStampTime;
  // When each key was last struck (not repeated).
  QHash<int, Typed> m_pressed;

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
    // When the key was typed and arrived; keys that arrived before it are dropped (they went
    // elsewhere, or a screen reader kept them). Not found: stamped false.
    std::optional<Typed> take(const QKeyEvent& event);
    // A press typed after `after` and at most `within` later that has arrived and not yet come
    // back from a screen reader (which has handed a key back lately).
    bool onItsWay(const Typed& after, qint64 within) const;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    struct Arrival {
      QEvent::Type type;
      int key;
      quint32 scanCode;
      // When typed (timeOfStamp()).
      qint64 at;
      qint64 arrived;
    };
    QList<Arrival> m_keys;
    // When the last key came back to the gate: a screen reader still handing keys back is
    // still working through them.
    qint64 m_lastBack = 0;
    KeyGate& m_gate;
  };
  ArrivalTimes m_arrivals{*this};
  // A round trip to the window system: a mark sent to one of the application's windows comes
  // back behind every event the window system sent before it.
  class WindowMark;
  std::unique_ptr<WindowMark> m_mark;
  QElapsedTimer m_elapsed;
};

}  // namespace kelvu
