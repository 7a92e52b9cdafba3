#pragma once
// Answers the native host's logging calls. Creating the service installs its handler on the
// channel; nothing in the application creates one.

#include "infrastructure/core/native_logging/method_channel.h"

namespace kelvu {

class NativeLoggingService {
 public:
  static constexpr const char* kChannel = "com.kelvu_terminal/native_logging";
  NativeLoggingService();

 private:
  static QCoro::Task<QVariant> handleMethodCall(MethodCall call);
};

}  // namespace kelvu
