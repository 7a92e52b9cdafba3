/*
 * Sorts the exception caught around a REST call into a NetworkFailure by rethrowing it and
 * matching its type.
 */
#include "infrastructure/core/http/rest_api_request_capability.h"

#include "core/logging.h"
#include "infrastructure/core/http/http_types.h"
#include "infrastructure/core/http/json_read.h"

namespace kelvu::http {

NetworkFailure RestApiRequestCapability::mapErrorToNetworkException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpException& e) {
    if (e.error().failure) {
      const auto& f = *e.error().failure;
      devLog(QStringLiteral("Returning ") + f.typeName() +
                 QStringLiteral(" from makeRestApiRequest in RestApiRequestCapability"),
             QStringLiteral("RestApiRequestCapability"));
      return f;
    }
  } catch (const NetworkException& e) {
    // clone() is used because e is seen only through its base class, and a plain copy would lose
    // the derived type.
    return NetworkFailure(e.clone());
  } catch (const JsonReadError&) {
    // The call was answered, but not with the record it asked for.
    return UnreadableAnswerException();
  } catch (...) {
  }
  // Also reached by an HttpException whose error carries no failure.
  return UnknownNetworkException();
}

}  // namespace kelvu::http
