/*
 * Puts the application's version and build into the headers of outgoing requests. The pair comes
 * from a replaceable reader, is kept in a process-wide record and is reused from there by later
 * requests. When the reader throws, built-in fallback values take its place, so a request is not
 * held back by an unknown version.
 */
#include "infrastructure/core/http/app_version_interceptor.h"

#include <QCoreApplication>
#include <stdexcept>

#include "core/logging.h"
#include "version.h"

namespace kelvu::http {

namespace {

const QString kSource = QStringLiteral("AppVersionInterceptor");

struct VersionRecord {
  std::optional<QString> version;
  std::optional<QString> build;
  bool read = false;
};

VersionRecord& record() {
  static VersionRecord r;
  return r;
}

QCoro::Task<std::pair<QString, QString>> readFromApplication() {
  auto version = QCoreApplication::applicationVersion();
  if (version.isEmpty()) version = QStringLiteral(KELVU_VERSION);
  const auto build = QStringLiteral(KELVU_BUILD_NUMBER);
  // One missing half fails the whole read, so a real version is not paired with a fallback build.
  if (version.isEmpty() || build.isEmpty())
    throw std::runtime_error("the application's version is not known");
  co_return std::pair{version, build};
}

AppVersionInterceptor::PlatformReader& reader() {
  static AppVersionInterceptor::PlatformReader r = readFromApplication;
  return r;
}

}  // namespace

// An empty function brings back the default reader. A record already read stays in use until
// resetRecord clears it.
void AppVersionInterceptor::setPlatformReader(PlatformReader r) {
  reader() = r ? std::move(r) : PlatformReader(readFromApplication);
}

void AppVersionInterceptor::resetRecord() { record() = {}; }

QCoro::Task<HttpRequest> AppVersionInterceptor::onRequest(HttpRequest request) {
  if (!record().read) {
    try {
      auto [version, build] = co_await reader()();
      record().version = version;
      record().build = build;
      record().read = true;
      devLog(QStringLiteral("App version initialized: ") + version + QLatin1Char('+') + build,
             kSource);
    } catch (const std::exception& e) {
      devLog(QStringLiteral("Failed to initialize app version: ") + QString::fromUtf8(e.what()),
             kSource);
      // The fallback is recorded as read, so later requests do not try the reader again.
      record().version = QString::fromLatin1(kFallbackVersion);
      record().build = QString::fromLatin1(kFallbackBuild);
      record().read = true;
    }
  }
  const auto& r = record();
  if (r.version) request.headers.set(QStringLiteral("app-version"), *r.version);
  if (r.build) request.headers.set(QStringLiteral("app-build"), *r.build);
  // With the fallback values this gives "0.1.8+16".
  if (r.version && r.build)
    request.headers.set(QStringLiteral("app-full-version"),
                        *r.version + QLatin1Char('+') + *r.build);
  co_return request;
}

}  // namespace kelvu::http
