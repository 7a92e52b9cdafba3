#include "core/http_overrides.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <atomic>
#include <stdexcept>

#include "core/logging.h"

namespace kelvu {

namespace {
std::atomic_bool g_installed{false};
QList<QSslCertificate>& addedCertificates() {
  static QList<QSslCertificate> certs;
  return certs;
}
}  // namespace

void MyHttpOverrides::trustCertificates(const QByteArray& pem) {
  const auto certs = QSslCertificate::fromData(pem, QSsl::Pem);
  if (certs.isEmpty()) throw std::runtime_error("the certificate asset holds no PEM certificate");
  addedCertificates() += certs;
  // Setting a CA list turns off Qt's on-demand loading of the system store, so the system's
  // certificates are listed explicitly in front of ours.
  auto config = QSslConfiguration::defaultConfiguration();
  config.setCaCertificates(QSslConfiguration::systemCaCertificates() + addedCertificates());
  QSslConfiguration::setDefaultConfiguration(config);
}

void MyHttpOverrides::installWithAsset() {
  QFile file(QString::fromLatin1(kCertificateAsset));
  if (!file.open(QIODevice::ReadOnly))
    throw CertificateAssetError("cannot load the certificate asset assets/ca/lets-encrypt-r3.pem");
  try {
    trustCertificates(file.readAll());
  } catch (const std::runtime_error& e) {
    throw CertificateAssetError(e.what());
  }
  g_installed = true;
}

bool MyHttpOverrides::isInstalled() { return g_installed; }

std::unique_ptr<QNetworkAccessManager> MyHttpOverrides::createHttpClient(QObject* parent) {
  devLog(QStringLiteral("createHttpClient"));
  auto nam = std::make_unique<QNetworkAccessManager>(parent);
  // Requests use QSslConfiguration::defaultConfiguration(), which trustCertificates extended.
  return nam;
}

}  // namespace kelvu
