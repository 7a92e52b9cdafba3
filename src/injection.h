#pragma once

#include <qcoro/qcorotask.h>

#include "core/injector.h"
#include "core/storage/secure_storage_service.h"

namespace kelvu {

// Fills the registry for the "production" environment. Completes once every registration is
// made, the asynchronous ones (the settings store) included. `secureStore` replaces the
// machine's secret store (tests).
QCoro::Task<> configureInjection(Injector& injector,
                                 SecureStorageService::BackendFactory secureStore = {});

}  // namespace kelvu
