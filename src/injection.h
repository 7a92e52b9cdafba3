#pragma once

#include <qcoro/qcorotask.h>

#include "core/injector.h"

namespace kelvu {

// Fills the registry for the "production" environment. Completes once every registration is
// made, the asynchronous ones (the settings store) included.
QCoro::Task<> configureInjection(Injector& injector);

}  // namespace kelvu
