// ctest-label: integration
#include "core/http_overrides.h"

#include <gtest/gtest.h>
#include <qcoro/qcoronetworkreply.h>

#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include "support/async.h"
#include "support/tls_material.h"

using namespace kelvu;

namespace {

// A one-answer HTTPS server on 127.0.0.1 presenting the given certificate.
class TinyHttpsServer {
 public:
  // The certificate and the key must belong together, as the handshake proves ownership of the
  // certificate with the key. The key is parsed as RSA, so a key file of another kind would not
  // load.
  TinyHttpsServer(const QString& certFile, const QString& keyFile) {
    const auto& tls = test::TlsMaterial::get();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(tls.read(certFile)));
    config.setPrivateKey(QSslKey(tls.read(keyFile), QSsl::Rsa));
    // The server asks the client for no certificate. The check under test runs the other way, in
    // the client that fetch() creates.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(config);
    QObject::connect(&m_server, &QSslServer::pendingConnectionAvailable, [this] {
      // One signal may stand for several waiting connections, so the queue is emptied until it
      // returns null.
      while (auto* socket = m_server.nextPendingConnection()) {
        // The socket is also the context object, so the handler is disconnected when the socket is
        // destroyed.
        QObject::connect(socket, &QIODevice::readyRead, socket, [socket] {
          socket->readAll();
          // Content-Length is 2 for the two bytes of "ok"; a different number would make the
          // client wait for more or cut the body short.
          socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
          // Closing waits until the bytes written above have been sent, so the answer is not lost.
          socket->disconnectFromHost();
        });
      }
    });
    // Port 0 lets the system pick a free port, which url() reads back; runs side by side cannot
    // collide on a fixed number.
    m_server.listen(QHostAddress::LocalHost, 0);
  }
  QUrl url() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(m_server.serverPort()));
  }

 private:
  QSslServer m_server;
};

QNetworkReply::NetworkError fetch(const QUrl& url) {
  auto nam = MyHttpOverrides::createHttpClient();
  // The coroutine reaches nam and url through the lambda's captures. The lambda is therefore a
  // named local that stays alive until await() returns; a temporary would be gone while the
  // request is still suspended.
  auto task = [&]() -> QCoro::Task<QNetworkReply::NetworkError> {
    std::unique_ptr<QNetworkReply> reply(co_await nam->get(QNetworkRequest(url)));
    co_return reply->error();
  };
  return test::await(task());
}

class HttpOverridesTest : public ::testing::Test {
 protected:
  // GoogleTest runs this once for each suite built on the fixture, HttpsVerification included, so
  // both calls must bear being repeated in one process.
  static void SetUpTestSuite() {
    MyHttpOverrides::installWithAsset();
    MyHttpOverrides::trustCertificates(test::TlsMaterial::get().read("ca.pem"));
  }
};

TEST_F(HttpOverridesTest, TrustStoreIsTheSystemStorePlusTheAsset) {
  const auto cas = QSslConfiguration::defaultConfiguration().caCertificates();
  const auto system = QSslConfiguration::systemCaCertificates();
  bool hasAsset = false;
  for (const auto& c : cas) hasAsset |= c.subjectInfo(QSslCertificate::CommonName).contains("R3");
  EXPECT_TRUE(hasAsset);
  for (const auto& c : system) EXPECT_TRUE(cas.contains(c));
  EXPECT_TRUE(MyHttpOverrides::isInstalled());
}

struct TlsCase {
  // GoogleTest finds this by argument lookup and prints the case name in place of the raw bytes of
  // the struct.
  friend void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }
  const char* name;
  const char* cert;
  const char* key;
  bool accepted;
};

class HttpsVerification : public HttpOverridesTest,
                          public ::testing::WithParamInterface<TlsCase> {};

TEST_P(HttpsVerification, ServerCertificateIsVerified) {
  TinyHttpsServer server(GetParam().cert, GetParam().key);
  const auto error = fetch(server.url());
  if (GetParam().accepted)
    EXPECT_EQ(error, QNetworkReply::NoError);
  else
    EXPECT_EQ(error, QNetworkReply::SslHandshakeFailedError);
}

INSTANTIATE_TEST_SUITE_P(Certificates, HttpsVerification,
                         ::testing::Values(TlsCase{"chains_to_trusted_ca", "server.pem",
                                                   "server.key", true},
                                           TlsCase{"self_signed", "self.pem", "self.key", false},
                                           TlsCase{"expired", "expired.pem", "expired.key", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The start-up reads the system's store on a worker; the first client handed out after it must
// already see the whole store, whether or not the reading had finished.
TEST(HttpOverrides, AClientAfterTheStartUpSeesTheSystemStoreAndTheAsset) {
  MyHttpOverrides::installWithAsset();
  auto nam = MyHttpOverrides::createHttpClient();
  const auto cas = QSslConfiguration::defaultConfiguration().caCertificates();
  bool hasAsset = false;
  for (const auto& c : cas) hasAsset |= c.subjectInfo(QSslCertificate::CommonName).contains("R3");
  EXPECT_TRUE(hasAsset);
  const auto system = QSslConfiguration::systemCaCertificates();
  // An empty system store would let the loop below pass without checking anything.
  ASSERT_FALSE(system.isEmpty());
  for (const auto& c : system) EXPECT_TRUE(cas.contains(c));
}

TEST(HttpOverrides, BytesWithoutCertificateAreRefused) {
  EXPECT_THROW(MyHttpOverrides::trustCertificates("not a certificate"), std::runtime_error);
}

}  // namespace
