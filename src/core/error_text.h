#pragma once

#include <QString>
#include <exception>

namespace kelvu {

// The text of a caught error, for logs and failure states.
QString errorText(const std::exception_ptr& error);

}  // namespace kelvu
