#pragma once
// Catches what a barcode scanner types: the scanner is a keyboard that types its code fast and
// ends it with the key it was set up with: Enter, the main one or the keypad's, Tab, or a space.
// Its digits may come from the main row or from the numeric keypad (with Num Lock on or off). Key releases anywhere in the application are observed and their characters still
// reach the focused control (the search field, say); once a burst turns out to be a scanner's,
// every field it typed into gets back the text it had before (the focus can move in the middle
// of a burst, when a dialog closes), and its last key reaches no control, so a scan never
// confirms a form, presses a button or moves the focus. A person's quick typing still forms a
// scan when it ends with Enter, but keeps its text and its Enter.
//
// The keys are observed at the window that has the focus, after the application's own
// filters: while a screen reader listens, the toolkit's accessibility layer takes every key
// there, asks the screen reader, and only then hands the window a copy. Observed before that
// layer, a scan was over (its fields given back their text, its Enter kept away) before its
// keys reached the field, which then typed the code in. The copy comes without the window
// system's time, each a round trip to the screen reader later, so a busy machine would spread
// a scanner's burst out to a person's pace: the times are taken from the keys as they arrive,
// ahead of that layer, and given back to their copies.

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <memory>

namespace kelvu {

// What the scan listeners know of the keys coming now, for a control that must not act on a
// keystroke before it is known whether a person or a scanner typed it.
// "ScannerBurst" of "Kelvu.LocalAuth" in QML.
class ScannerBurst : public QObject {
  Q_OBJECT
  // Keys are coming at a scanner's pace and it is not known yet whether they make a scan.
  Q_PROPERTY(bool underWay READ underWay NOTIFY underWayChanged)
 public:
  static ScannerBurst& instance();
  bool underWay() const { return m_underWay; }
  void begin();
  // Said once per burst that began.
  void end(bool scan);

 signals:
  void underWayChanged();
  // The burst under way is over: a scan, whose fields have their text back, or typing.
  void ended(bool scan);

 private:
  bool m_underWay = false;
};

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
  // A burst at a scanner's pace that ends with a space (a scanner set up with a space after its
  // code) is a scan when it is at least this long, the shortest shop code (EAN-8) and its
  // space, and when no key follows for kSilenceMs: a person's few quick keys stay typed. A
  // burst with nothing after it cannot be told from fast typing, and stays typed.
  static constexpr int kSilentScanLength = 9;
  static constexpr int kSilenceMs = 300;

  explicit KeyboardScanListener(QObject* parent = nullptr);
  ~KeyboardScanListener() override;

  // Observes the keys of the application's windows until stop() or destruction.
  void start();
  void stop();

  // Feeds one key release: the character it adds, or Enter (either) that hands the scan on, or
  // the Tab that ended a scanner's burst. Keys that do not count are ignored.
  void keyReleased(const QKeyEvent& event);
  // Feeds one key press, before the focused item (`focus`, may be null) gets it. True when the
  // press must not reach it: the Enter or Tab that ends a scan, or a space inside or after a
  // scanner's code where it would press a button.
  bool keyPressed(QObject* focus, const QKeyEvent& event);
  // A burst at a scanner's pace has ended with no key after its space: a long one is a scan.
  // Called kSilenceMs after its last key, and by the first key after a pause.
  void silenceAfterBurst();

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
  static bool isTab(const QKeyEvent& event);

  // For tests: the clock in milliseconds, for keys that carry no time of their own.
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

 signals:
  // Every Enter hands on what was collected, also when that is nothing; so do the Tab and the
  // silence that end a scanner's burst.
  void scanned(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qint64 now() const;
  // Keeps the text of the focused field as it is before the burst types into it, once per field.
  void takeSnapshot(QObject* focus);
  void restoreSnapshots();
  // Hands on the scan a scanner's burst made: the fields it typed into get their text back.
  void endScan(bool inDialog);
  void endBurst(bool scan);
  QString m_buffer;
  // Presses of the current burst: when the last came, how many characters, and the text and
  // cursor of each field it typed into, from before its first key there.
  qint64 m_lastPressAt = -1;
  bool m_lastPressStamped = false;
  int m_pressChars = 0;
  bool m_burstAtScannerPace = false;
  // Whether the burst told ScannerBurst it began, and the keys whose release is kept from the
  // focused control because their press was.
  bool m_burstAnnounced = false;
  QList<int> m_swallowedReleases;
  bool m_tabEndsScan = false;
  QTimer m_silence;
  quint64 m_presses = 0;
  bool m_endsWithSpace = false;
  struct Snapshot {
    QPointer<QObject> field;
    QString text;
    int cursor = 0;
  };
  QList<Snapshot> m_snapshots;
  bool m_burstInDialog = false;
  bool m_lastScanInDialog = false;
  bool m_lastScanGuarded = false;
  qint64 m_lastKeyAt = -1;
  bool m_lastKeyStamped = false;
  bool m_started = false;
  // The windows observed: each that has had the focus since start().
  QList<QPointer<QWindow>> m_windows;
  QMetaObject::Connection m_focusWatch;
  void observe(QWindow* window);
  // The window system's times of the keys as they arrive, before any other of the application's
  // filters takes them, for copies that reach the window without one.
  class ArrivalTimes : public QObject {
   public:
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
  };
  ArrivalTimes m_arrivals;
  // The key as the window system stamped it: `event` itself, or a stamped copy in `stamped`.
  const QKeyEvent& withArrivalTime(const QKeyEvent& event, std::unique_ptr<QKeyEvent>& stamped);
  std::function<qint64()> m_clock;
  QElapsedTimer m_elapsed;
};

}  // namespace kelvu
