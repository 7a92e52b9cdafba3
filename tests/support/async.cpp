#include "support/async.h"

#include <qcoro/qcorosignal.h>

namespace kelvu::test {

QCoro::Task<> Gate::wait() {
  if (m_open) co_return;
  co_await qCoro(this, &Gate::opened);
}

void Gate::open() {
  m_open = true;
  emit opened();
}

}  // namespace kelvu::test
