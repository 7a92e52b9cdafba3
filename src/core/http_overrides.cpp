#include "core/http_overrides.h"

#include <QFile>
#include <QFuture>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtConcurrent>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "core/logging.h"

namespace kelvu {

namespace {
std::atomic_bool g_installed{false};
QList<QSslCertificate>& addedCertificates() {
  static QList<QSslCertificate> certs;
  return certs;
}

// Reading the system's store takes a few hundred milliseconds (every file of the system's
// certificate folder is parsed), so the start-up reads it on a worker while the window comes
// up; the trust store is completed before the first client is handed out.
std::mutex g_storeMutex;
QFuture<QList<QSslCertificate>> g_systemStore;

QList<QSslCertificate> systemStore() {
  std::lock_guard lock(g_storeMutex);
  if (g_systemStore.isValid()) {
    const auto store = g_systemStore.result();
    g_systemStore = {};
    return store;
  }
  return QSslConfiguration::systemCaCertificates();
}

// Setting a CA list turns off Qt's on-demand loading of the system store, so the system's
// certificates are listed explicitly in front of ours.
void installTrustStore(const QList<QSslCertificate>& system) {
  auto config = QSslConfiguration::defaultConfiguration();
  config.setCaCertificates(system + addedCertificates());
  QSslConfiguration::setDefaultConfiguration(config);
}

QList<QSslCertificate> parsed(const QByteArray& pem) {
  const auto certs = QSslCertificate::fromData(pem, QSsl::Pem);
  if (certs.isEmpty()) throw std::runtime_error("the certificate asset holds no PEM certificate");
  return certs;
}

std::atomic_bool g_storePending{false};

void completeTrustStore() {
  if (!g_storePending.exchange(false)) return;
  installTrustStore(systemStore());
}
}  // namespace

void MyHttpOverrides::trustCertificates(const QByteArray& pem) {
  addedCertificates() += parsed(pem);
  g_storePending = false;
  installTrustStore(systemStore());
}

void MyHttpOverrides::installWithAsset() {
  QFile file(QString::fromLatin1(kCertificateAsset));
  if (!file.open(QIODevice::ReadOnly))
    throw CertificateAssetError("cannot load the certificate asset assets/ca/lets-encrypt-r3.pem");
  try {
    addedCertificates() += parsed(file.readAll());
  } catch (const std::runtime_error& e) {
    throw CertificateAssetError(e.what());
  }
  {
    std::lock_guard lock(g_storeMutex);
    if (!g_systemStore.isValid())
      g_systemStore = QtConcurrent::run([] { return QSslConfiguration::systemCaCertificates(); });
  }
  g_storePending = true;
  g_installed = true;
}

bool MyHttpOverrides::isInstalled() { return g_installed; }

std::unique_ptr<QNetworkAccessManager> MyHttpOverrides::createHttpClient(QObject* parent) {
  devLog(QStringLiteral("createHttpClient"));
  completeTrustStore();
  auto nam = std::make_unique<QNetworkAccessManager>(parent);
  // Requests use QSslConfiguration::defaultConfiguration(), which trustCertificates extended.
  return nam;
}

}  // namespace kelvu
