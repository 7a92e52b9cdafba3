#pragma once
// An HTTP client over QNetworkAccessManager: a base URL, three time-outs and a chain of
// interceptors. `fetch` returns the reply of a successful call and raises HttpException for
// every failure, after the chain has seen it.

#include <QNetworkAccessManager>
#include <memory>
#include <vector>

#include "infrastructure/core/http/interceptor.h"

namespace kelvu::http {

struct HttpClientOptions {
  QString baseUrl;
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds receiveTimeout{15000};
  std::chrono::milliseconds sendTimeout{10000};
};

class HttpClient {
 public:
  HttpClient(HttpClientOptions options, std::vector<std::shared_ptr<Interceptor>> interceptors);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  const HttpClientOptions& options() const { return m_options; }
  const std::vector<std::shared_ptr<Interceptor>>& interceptors() const { return m_interceptors; }

  // A request carrying this client's settings.
  HttpRequest request(QByteArray method, QString path) const;

  // Sends a request whose settings are already filled (a retried request keeps its own).
  QCoro::Task<HttpResponse> fetch(HttpRequest request);

  QCoro::Task<HttpResponse> get(QString path, QList<QPair<QString, QString>> query = {});
  QCoro::Task<HttpResponse> post(QString path, QJsonValue body);
  QCoro::Task<HttpResponse> put(QString path, QJsonValue body);

  // Streams a GET's reply into `savePath`: the bytes go to a temporary file beside it that
  // takes the name only when the whole body arrived; on failure nothing is left behind.
  QCoro::Task<HttpResponse> download(QString urlOrPath, QString savePath,
                                     std::function<void(qint64, qint64)> onProgress = {});

 private:
  QCoro::Task<ErrorOutcome> transport(const HttpRequest& request);

  HttpClientOptions m_options;
  std::vector<std::shared_ptr<Interceptor>> m_interceptors;
  std::unique_ptr<QNetworkAccessManager> m_nam;
};

}  // namespace kelvu::http
