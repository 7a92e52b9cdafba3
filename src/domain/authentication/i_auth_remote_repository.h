#pragma once
// The account's calls on the server, as the sign-in screens use them.

#include <qcoro/qcorotask.h>

#include <functional>

#include "domain/authentication/sign_in_values.h"
#include "domain/authentication/tokens.h"
#include "domain/core/network_exception.h"

namespace kelvu {

class IAuthRemoteRepository {
 public:
  virtual ~IAuthRemoteRepository() = default;
  // Raises UnexpectedValueError when either value is invalid: callers check first.
  virtual QCoro::Task<NetworkResult<Tokens>> signIn(Username username, Password password) = 0;
  // Buys a new pair with the stored refresh token; stores nothing.
  virtual QCoro::Task<NetworkResult<Tokens>> refreshTokens() = 0;
  // Fetches the prepared database file to `path`; raises when the download fails.
  virtual QCoro::Task<> downloadPreparedDatabase(
      QString path, std::function<void(qint64 received, qint64 total)> onProgress) = 0;
};

}  // namespace kelvu
