#include "infrastructure/core/http/system_error_interceptor.h"

#include "core/logging.h"
#include "infrastructure/core/http/request_logger.h"

namespace kelvu::http {

NetworkFailure SystemErrorInterceptor::failureFor(const HttpError& error) {
  switch (error.kind) {
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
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
      return NoInternetException();
    case HttpErrorKind::unknown:
      break;
  }
  if (error.socketError) return NoInternetException();
  return UnknownNetworkException();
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
  if (!error.failure) error.failure = failureFor(error);
  co_return error;
}

}  // namespace kelvu::http
