#pragma once
// Fetches the prepared database file from the link of its setting. The file is written under
// a temporary name and takes its name only once complete; the request carries no token.

#include <functional>
#include <memory>

#include "infrastructure/core/http/http_client.h"

namespace kelvu {

class FileDownloadService {
 public:
  // Bytes received so far and the total; only reports whose total is known reach it.
  using Progress = std::function<void(qint64 received, qint64 total)>;

  explicit FileDownloadService(std::shared_ptr<http::HttpClient> client,
                               std::optional<QString> link = std::nullopt)
      : m_client(std::move(client)), m_link(std::move(link)) {}
  virtual ~FileDownloadService() = default;

  // Raises the client's transport error when the download fails.
  virtual QCoro::Task<> downloadFile(QString path, Progress onProgress);

  // The share of a download in percent; 0 while the total is unknown or zero.
  static double percentOf(qint64 received, qint64 total);

 private:
  std::shared_ptr<http::HttpClient> m_client;
  std::optional<QString> m_link;
};

}  // namespace kelvu
