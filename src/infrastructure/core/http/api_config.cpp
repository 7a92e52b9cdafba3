/*
 * Builds the server settings from built-in defaults and the environment, and completes image paths
 * with the API's host.
 */
#include "infrastructure/core/http/api_config.h"

#include <QUrl>
#include <QtGlobal>

namespace kelvu::http {

ApiConfig ApiConfig::fromEnvironment() {
  ApiConfig config;
  const auto api = qEnvironmentVariable("KELVU_API_URL");
  // An empty variable counts as unset and leaves the default.
  if (!api.isEmpty()) config.apiEndpoint = api;
  const auto db = qEnvironmentVariable("KELVU_PREPARED_DB_URL");
  if (!db.isEmpty()) config.preparedDatabaseUrl = db;
  return config;
}

ApiConfig& ApiConfig::current() {
  static ApiConfig config = fromEnvironment();
  return config;
}

QString mediaUrl(const QString& address) {
  const QUrl given(address);
  if (address.isEmpty() || !given.isValid() || !given.scheme().isEmpty()) return address;
  // Only scheme, host and port are kept, so "img/a.png" becomes the host followed by "/img/a.png",
  // without the API's own path.
  QUrl origin(ApiConfig::current().apiEndpoint);
  origin.setPath(QString());
  origin.setQuery(QString());
  return origin.toString(QUrl::StripTrailingSlash) +
         (address.startsWith(u'/') ? address : u'/' + address);
}

}  // namespace kelvu::http
