#include "injection.h"

namespace kelvu {

QCoro::Task<> configureInjection(Injector& injector) {
  injector.setEnvironment(QStringLiteral("production"));
  // Each feature registers its classes here, in the order of the registry table.
  co_return;
}

}  // namespace kelvu
