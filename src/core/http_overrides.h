#pragma once
// Every HTTP client of the process comes from here, so that all of them verify TLS against one
// trust store: the system's certificates plus the application's certificate asset. Nothing
// ever ignores a TLS error.

#include <QByteArray>
#include <QNetworkAccessManager>
#include <memory>
#include <stdexcept>

namespace kelvu {

// The certificate asset could not be loaded or holds no certificate.
class CertificateAssetError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  static constexpr const char* kFile = "assets/ca/lets-encrypt-r3.pem";
};

class MyHttpOverrides {
 public:
  static constexpr const char* kCertificateAsset = ":/assets/ca/lets-encrypt-r3.pem";

  // Adds PEM certificates to the process-wide trusted certificates. Throws std::runtime_error
  // when the bytes hold no certificate.
  static void trustCertificates(const QByteArray& pem);
  // Loads the certificate asset, trusts it and installs the override. Throws
  // CertificateAssetError.
  static void installWithAsset();
  static bool isInstalled();

  // A new client with the process-wide TLS configuration.
  static std::unique_ptr<QNetworkAccessManager> createHttpClient(QObject* parent = nullptr);
};

// True on Windows, Linux and macOS: screens pick desktop behaviour from it.
constexpr bool isDesktop() {
#if defined(Q_OS_WIN) || defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
  return true;
#else
  return false;
#endif
}

}  // namespace kelvu
