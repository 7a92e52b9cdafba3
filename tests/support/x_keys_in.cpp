/*
 * Checks the gaps between key stamps against a pace string, and watches key events on their way to
 * the application's windows. The watcher counts releases and keeps the thread busy at the first
 * Enter press, yet lets every event through.
 */
#include "support/x_keys_in.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include "presentation/widgets/key_gate.h"

namespace kelvu::test {

bool stampedAt(const QList<qint64>& stamps, const char* pace) {
  // There is one letter per gap, so three stamps need two letters; a letter without a case accepts
  // any gap.
  if (stamps.size() != qsizetype(qstrlen(pace)) + 1) return false;
  for (qsizetype i = 1; i < stamps.size(); ++i) {
    const qint64 gap = stamps[i] - stamps[i - 1];
    switch (pace[i - 1]) {
      case 's':
        if (gap > KeyGate::kScannerKeyMs) return false;
        break;
      case 'q':
        if (gap <= KeyGate::kScannerKeyMs || gap > KeyGate::kTypedCodeMs) return false;
        break;
      case 'x':
        if (gap <= KeyGate::kTypedCodeMs || gap > KeyGate::kBrokenScanMs) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

XKeysIn::XKeysIn(int busyMs) : m_busyMs(busyMs) { qApp->installEventFilter(this); }

XKeysIn::~XKeysIn() { qApp->removeEventFilter(this); }

bool XKeysIn::eventFilter(QObject* watched, QEvent* event) {
  // Events a test sends with sendEvent() are not spontaneous and are passed over.
  if (!watched->isWindowType() || !event->spontaneous()) return false;
  if (event->type() == QEvent::KeyRelease) ++releases;
  if (event->type() != QEvent::KeyPress || m_busyDone ||
      !KeyGate::isEnter(*static_cast<QKeyEvent*>(event)))
    return false;
  m_busyDone = true;
  QElapsedTimer busy;
  busy.start();
  // Spins without handling events, so keys arriving meanwhile have to wait.
  while (busy.elapsed() < m_busyMs) {
  }
  return false;
}

}  // namespace kelvu::test
