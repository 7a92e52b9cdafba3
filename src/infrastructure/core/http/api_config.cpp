#include "infrastructure/core/http/api_config.h"

#include <QtGlobal>

namespace kelvu::http {

ApiConfig ApiConfig::fromEnvironment() {
  ApiConfig config;
  const auto api = qEnvironmentVariable("KELVU_API_URL");
  if (!api.isEmpty()) config.apiEndpoint = api;
  const auto db = qEnvironmentVariable("KELVU_PREPARED_DB_URL");
  if (!db.isEmpty()) config.preparedDatabaseUrl = db;
  return config;
}

ApiConfig& ApiConfig::current() {
  static ApiConfig config = fromEnvironment();
  return config;
}

}  // namespace kelvu::http
