#pragma once
// A keyboard on the X server's test extension that types at the moments it is told, from a
// thread of its own: a scanner keeps its pace however busy the program reading it is, and the
// server stamps each key when it takes it, as it does a device's.

#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <thread>

namespace kelvu::test {

class XKeyboard {
 public:
  // One key going down or up, `atMs` after the typing starts; keys by their X keysym.
  struct Stroke {
    unsigned keysym;
    bool press;
    double atMs;
  };
  // How a scanner types its characters: keys of the main row; the keypad with Num Lock switched
  // on around each digit (as the X server's test keyboard and scanners set to override Num Lock
  // send them); letters with Caps Lock switched on around each; capitals with the right Shift.
  enum class Keys { mainRow, keypadInNumLock, capsLock, rightShift };
  // What a scanner sends for `code` and its end key (a keysym), the characters `gapsMs` apart:
  // the first gap before the first character, the last before the end key. Digits and letters.
  static QList<Stroke> scanOf(const QString& code, Keys keys, const QList<double>& gapsMs,
                              unsigned endKeysym);

  XKeyboard();
  ~XKeyboard();
  XKeyboard(const XKeyboard&) = delete;
  XKeyboard& operator=(const XKeyboard&) = delete;

  // Empty when the server takes test keys; otherwise why not.
  QString error() const { return m_error; }
  // Starts typing the strokes on the thread; returns at once.
  void type(QList<Stroke> strokes);
  // Waits until every stroke has gone to the server and the server has taken it. Empty, or
  // what went wrong (a key no key of the keyboard types).
  QString finish();
  // When the X server stamped the presses of the last typing's characters and end key (not of
  // its locks and Shift), as the window with the keyboard got them; after finish().
  QList<qint64> stamps() const { return m_stamps; }
  // The largest gap between those, in ms.
  qint64 largestGap() const;
  QString gaps() const;
  // When each stroke of the last typing went to the server, on the monotonic clock; after
  // finish().
  QList<std::chrono::steady_clock::time_point> sentAt() const { return m_sentAt; }

 private:
  struct Connection;
  std::unique_ptr<Connection> m_x;
  std::thread m_thread;
  QString m_error;
  QString m_typingError;
  QList<qint64> m_stamps;
  QList<std::chrono::steady_clock::time_point> m_sentAt;
  // The keys whose presses count for stamps().
  QList<unsigned> m_counted;
};

// X keysyms the tests type with.
namespace keysym {
inline constexpr unsigned kReturn = 0xff0d, kKeypadEnter = 0xff8d, kTab = 0xff09, kSpace = 0x20,
                          kShiftLeft = 0xffe1, kShiftRight = 0xffe2, kCapsLock = 0xffe5,
                          kNumLock = 0xff7f, kKeypadZero = 0xffb0, kKeypadInsert = 0xff9e;
}  // namespace keysym

}  // namespace kelvu::test
