/*
 * Connects the domain's authentication interface to the REST service, the file download and the
 * settings store. Signing in and refreshing go through the inherited request wrapper and answer
 * with a NetworkResult, while the download answers only by completing or raising.
 */
#pragma once

#include <memory>

#include "core/storage/storage_helper.h"
#include "domain/authentication/i_auth_remote_repository.h"
#include "infrastructure/auth/auth_api_service.h"
#include "infrastructure/auth/file_download_service.h"
#include "infrastructure/core/http/rest_api_request_capability.h"

namespace kelvu {

class AuthRepository : public IAuthRemoteRepository, public http::RestApiRequestCapability {
 public:
  AuthRepository(std::shared_ptr<FileDownloadService> fileDownload,
                 std::shared_ptr<AuthApiService> api, std::shared_ptr<StorageHelper> settings)
      : m_fileDownload(std::move(fileDownload)),
        m_api(std::move(api)),
        m_settings(std::move(settings)) {}

  QCoro::Task<NetworkResult<Tokens>> signIn(Username username, Password password) override;
  QCoro::Task<NetworkResult<Tokens>> refreshTokens() override;
  QCoro::Task<> downloadPreparedDatabase(QString path,
                                         std::function<void(qint64, qint64)> onProgress) override;

 private:
  // Shared ownership lets a running coroutine hold its own copy of what it awaits.
  std::shared_ptr<FileDownloadService> m_fileDownload;
  std::shared_ptr<AuthApiService> m_api;
  std::shared_ptr<StorageHelper> m_settings;
};

}  // namespace kelvu
