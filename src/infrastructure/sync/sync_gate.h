#pragma once
// One synchronisation at a time in the whole process. A periodic pass, a manual start, the
// resend of one record and every download that writes the organisation's data each enter the
// gate and leave it when they end, however they end; whoever comes while it is taken waits.
// Emptying the till shuts the gate: from then on nobody gets in (those waiting included), and
// the wipe goes in once the one inside has left, so that nothing downloaded or stamped by a pass
// lands in the emptied database or settings.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <memory>

namespace kelvu {

class SyncGate : public QObject {
  Q_OBJECT
 public:
  // Held while inside; leaving happens when the last copy goes. Null: turned away, the gate is
  // shut; the caller does nothing.
  using Pass = std::shared_ptr<void>;

  QCoro::Task<Pass> enter();
  // Turns everyone away from now on, then waits until nobody is inside; the pass keeps the gate
  // shut until it goes.
  QCoro::Task<Pass> shut();
  bool isTaken() const { return m_taken; }
  bool isShut() const { return m_shutters > 0; }

 signals:
  void left();

 private:
  Pass take(bool shutting);

  bool m_taken = false;
  int m_shutters = 0;
};

}  // namespace kelvu
