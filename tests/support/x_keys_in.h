#pragma once
// The keys the X server sends, as the application gets them, and a busy spell of the program
// when the first Return or Enter of them comes (drawing a search result, say): a test of keys
// typed through the X server waits for their releases, and proves the gate with the program
// behind.

#include <QList>
#include <QObject>

namespace kelvu::test {

// Whether the gaps between the presses the X server stamped (XKeyboard::stamps()) are each of the
// kind `pace` gives in turn, one character a gap: 's' within a scanner's interval, 'q' a quick
// person's (within the time keys and Enter make a typed code), 'x' a stall (past that, within
// the second a broken scan's keys count), '*' any. A test whose keys the X server stamped at
// another pace than they were typed (it got the processor late) types them again.
bool stampedAt(const QList<qint64>& stamps, const char* pace);

class XKeysIn : public QObject {
 public:
  explicit XKeysIn(int busyMs);
  ~XKeysIn() override;
  // Releases of keys the window system sent that have come so far.
  int releases = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int m_busyMs;
  bool m_busyDone = false;
};

}  // namespace kelvu::test
