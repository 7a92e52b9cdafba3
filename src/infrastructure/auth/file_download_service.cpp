/*
 * Downloads the prepared database to a path while reporting progress, and turns byte counts into a
 * percentage.
 */
#include "infrastructure/auth/file_download_service.h"

#include "infrastructure/core/http/api_config.h"

namespace kelvu {

double FileDownloadService::percentOf(qint64 received, qint64 total) {
  // Keeps the division below from meeting a zero total; 50 of 200 bytes gives 25.0.
  if (total <= 0 || received < 0) return 0.0;
  return static_cast<double>(received) * 100.0 / static_cast<double>(total);
}

QCoro::Task<> FileDownloadService::downloadFile(QString path, Progress onProgress) {
  // A link given at construction wins over the configured one.
  const QString link = m_link.value_or(http::ApiConfig::current().preparedDatabaseUrl);
  auto client = m_client;
  auto request = client->request("GET", link);
  request.saveTo = path;
  request.sendToken = false;  // a file-sharing host never sees the account's token
  request.onReceiveProgress = [onProgress](qint64 received, qint64 total) {
    // An empty callback is allowed and gets no reports.
    if (onProgress && total > 0) onProgress(received, total);
  };
  co_await client->fetch(std::move(request));
}

}  // namespace kelvu
