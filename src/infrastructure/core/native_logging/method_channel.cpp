/*
 * Keeps one process-wide table of handlers by channel name, so a handler outlasts the
 * MethodChannel object that set it, and handleCall turns a handler's exceptions into failures.
 */
#include "infrastructure/core/native_logging/method_channel.h"

namespace kelvu {

namespace {
QHash<QString, MethodChannel::Handler>& handlers() {
  static QHash<QString, MethodChannel::Handler> map;
  return map;
}
}  // namespace

void MethodChannel::setMethodCallHandler(Handler handler) {
  handlers().insert(m_name, std::move(handler));
}

bool MethodChannel::hasHandler(const QString& channel) { return handlers().contains(channel); }

QCoro::Task<Result<QVariant, PlatformException>> MethodChannel::handleCall(QString channel,
                                                                           MethodCall call) {
  auto it = handlers().constFind(channel);
  if (it == handlers().constEnd())
    co_return failure(PlatformException{QStringLiteral("MissingPluginException"),
                                        QStringLiteral("No handler on channel ") + channel});
  // Copied, because the table may change while the handler is suspended, which would leave the
  // iterator dangling.
  auto handler = *it;
  try {
    // Awaiting inside the try lets the catches see what the handler's coroutine throws.
    co_return co_await handler(std::move(call));
  } catch (const PlatformError& e) {
    co_return failure(e.exception);
  } catch (const std::exception& e) {
    co_return failure(PlatformException{QStringLiteral("error"), QString::fromUtf8(e.what())});
  }
}

}  // namespace kelvu
