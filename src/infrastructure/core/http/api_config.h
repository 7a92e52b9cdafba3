#pragma once
// Settings of the server interface: where the API lives, the prepared-database link and the
// time-outs. Defaults are built in; the environment (KELVU_API_URL, KELVU_PREPARED_DB_URL)
// overrides the addresses, and tests shorten the time-outs.

#include <QString>
#include <chrono>

namespace kelvu::http {

struct ApiConfig {
  static constexpr const char* kDefaultApiEndpoint = "https://api.kelvu.app/api/";
  static constexpr const char* kDefaultPreparedDatabaseUrl =
      "https://files.kelvu.app/prepared/db.sqlite";

  QString apiEndpoint = QString::fromLatin1(kDefaultApiEndpoint);
  QString preparedDatabaseUrl = QString::fromLatin1(kDefaultPreparedDatabaseUrl);
  std::chrono::milliseconds connectTimeout{10000};
  std::chrono::milliseconds receiveTimeout{15000};
  std::chrono::milliseconds sendTimeout{10000};

  // The process-wide settings, read from the environment on first use.
  static ApiConfig& current();
  static ApiConfig fromEnvironment();
};

// The address of a record's image. The back office gives either a full address, used as it
// is, or a path on its media host, which is the API's own host beside the "/api/" root.
QString mediaUrl(const QString& address);

}  // namespace kelvu::http
