#pragma once
// How a state holder that writes the organisation's data takes its turn among the
// synchronisations (the periodic pass, a resend, the downloads of the settings and of the first
// sign-in): the pass it is given keeps every other out until it lets go of it. A null pass: a
// log-out is emptying the till, and nothing may be written into it now.

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kelvu {

using ExclusiveSync = std::function<QCoro::Task<std::shared_ptr<void>>()>;

}  // namespace kelvu
