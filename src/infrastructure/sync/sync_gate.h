#pragma once
// One synchronisation at a time in the whole process. A periodic pass, a manual start and the
// resend of one order each enter the gate and leave it when they end, however they end; whoever
// comes while it is taken waits.

#include <qcoro/qcorotask.h>

#include <QObject>
#include <memory>

namespace kelvu {

class SyncGate : public QObject {
  Q_OBJECT
 public:
  // Held while inside; leaving happens when the last copy goes.
  using Pass = std::shared_ptr<void>;

  QCoro::Task<Pass> enter();
  bool isTaken() const { return m_taken; }

 signals:
  void left();

 private:
  bool m_taken = false;
};

}  // namespace kelvu
