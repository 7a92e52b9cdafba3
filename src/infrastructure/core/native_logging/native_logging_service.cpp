/*
 * Registers a handler for the native logging channel and answers its calls by method name;
 * exceptions it throws become failures in MethodChannel::handleCall.
 */
#include "infrastructure/core/native_logging/native_logging_service.h"

#include <cstdio>

#include "core/logging.h"

namespace kelvu {

NativeLoggingService::NativeLoggingService() {
  // The temporary channel may go at once, since the handler is stored in the shared table.
  MethodChannel(QString::fromLatin1(kChannel)).setMethodCallHandler(&handleMethodCall);
}

QCoro::Task<QVariant> NativeLoggingService::handleMethodCall(MethodCall call) {
  if (call.method == QStringLiteral("onLoggingStateChanged")) {
    // The type must match exactly: an integer 1 is not converted but refused.
    if (call.arguments.typeId() != QMetaType::Bool)
      throw std::invalid_argument("onLoggingStateChanged expects a boolean");
    co_return QVariant();
  }
  if (call.method == QStringLiteral("onError")) {
    if (call.arguments.typeId() != QMetaType::QString)
      throw std::invalid_argument("onError expects a text");
    const QString line = QStringLiteral("Native logging error: ") + call.arguments.toString();
    devLog(line);
    co_return QVariant();
  }
  // PlatformError keeps its own code, whereas std::invalid_argument is answered as "error".
  throw PlatformError(PlatformException{
      QStringLiteral("Unimplemented"),
      QStringLiteral("Method ") + call.method + QStringLiteral(" not implemented")});
}

}  // namespace kelvu
