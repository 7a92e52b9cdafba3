#pragma once
// Catches what a barcode scanner types: the scanner is a keyboard that types its code fast and
// ends with Enter. Key releases anywhere in the application are observed, never consumed, so
// the same keys still reach the focused control (the search field, say).

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QObject>
#include <QString>
#include <functional>

namespace kelvu {

class KeyboardScanListener : public QObject {
  Q_OBJECT
 public:
  // A key that comes more than this long after the previous one starts a new scan.
  static constexpr qint64 kBufferMs = 100;

  explicit KeyboardScanListener(QObject* parent = nullptr);
  ~KeyboardScanListener() override;

  // Observes the application's key releases until stop() or destruction.
  void start();
  void stop();

  // Feeds one key release: the character it adds, or Enter that hands the scan on. Keys that
  // do not count are ignored.
  void keyReleased(const QKeyEvent& event);

  // The character a key adds to a scan, as a Windows virtual-key code would read it: upper-case
  // letters and digits, "¾" for ".", "º" for ";", "½" for "-". Keys of a non-Latin layout count
  // by their place on the keyboard. Null for a key that does not count.
  static QChar characterOf(const QKeyEvent& event);

  // For tests: the clock in milliseconds, for keys that carry no time of their own.
  void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

 signals:
  // Every Enter hands on what was collected, also when that is nothing.
  void scanned(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  qint64 now() const;
  QString m_buffer;
  qint64 m_lastKeyAt = -1;
  bool m_lastKeyStamped = false;
  bool m_started = false;
  std::function<qint64()> m_clock;
  QElapsedTimer m_elapsed;
};

}  // namespace kelvu
