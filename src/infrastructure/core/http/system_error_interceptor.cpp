#include "infrastructure/core/http/system_error_interceptor.h"

#include "core/logging.h"
#include "infrastructure/core/http/request_logger.h"

namespace kelvu::http {

NetworkFailure SystemErrorInterceptor::failureFor(const HttpError& error, bool deviceOffline) {
  switch (error.kind) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
      // Nothing came back in time: from a silent server, unless the device has no network.
      if (deviceOffline) return NoInternetException();
      return ConnectionTimedOutException();
    case HttpErrorKind::receiveTimeout:
      return ReceiveTimedOutException();
    case HttpErrorKind::badCertificate:
    case HttpErrorKind::badResponse:
      return BadRequestException(
          error.response ? std::optional(error.response->data) : std::nullopt,
          error.response ? std::optional(error.response->statusCode) : std::nullopt);
    case HttpErrorKind::cancel:
      return RequestCancelException();
    case HttpErrorKind::connectionError:
      break;
    case HttpErrorKind::unknown:
      // Something answered, in words the client could not read (a page where JSON was due).
      if (error.response) return UnreadableAnswerException();
      if (!error.socketError) return UnknownNetworkException();
      break;
  }
  // No connection was made: the device has no network, or the server is out of its reach.
  if (deviceOffline) return NoInternetException();
  return ServerOutOfReachException();
}

QCoro::Task<ErrorOutcome> SystemErrorInterceptor::onError(HttpError error) {
  const QString body =
      error.response ? loggableBody(error.request, error.response->data) : QStringLiteral("null");
  devLog(QStringLiteral("onError of SystemErrorInterceptor called\n"
                        "type: %1\nerror type: %2\nmessage: %3\nstatus: %4\nbody: %5")
             .arg(httpErrorKindName(error.kind),
                  error.underlyingType.isEmpty() ? QStringLiteral("null") : error.underlyingType,
                  error.message,
                  error.response ? QString::number(error.response->statusCode)
                                 : QStringLiteral("null"),
                  body),
         QStringLiteral("SystemErrorInterceptor"));
  // An interceptor before this one may already have said what failed the call.
  if (!error.failure) error.failure = failureFor(error, m_deviceOffline && m_deviceOffline());
  co_return error;
}

}  // namespace kelvu::http
