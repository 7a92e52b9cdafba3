// ctest-label: integration
#include "infrastructure/core/receipt_image_cache/persistent_receipt_image_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "core/http_overrides.h"
#include "core/logging.h"
#include "infrastructure/core/http/api_config.h"
#include "support/async.h"
#include "support/paths.h"
#include "support/qt_gtest_printers.h"

using namespace kelvu;

namespace {

// Runs the receipt image cache against an HTTP server on the loopback address and a temporary
// folder that stands in for the system's. The server counts requests by path, and these counts
// tell the sources apart: a result that leaves its count unchanged came from memory or from a
// file. The fixture redirects TMPDIR before a test makes its cache, so the files appear under
// receipts in that folder, where fileOf() looks for them.
const QByteArray kLogo = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(2000, '\x7f');

// An image host on 127.0.0.1 that counts the requests of each path.
class ImageHost {
 public:
  ImageHost() {
    server.route("/<arg>", [this](const QString& name, const QHttpServerRequest& request) {
      ++requests[name];
      // Images have to be asked for without credentials; the tests expect this count to stay 0.
      if (!request.value("Authorization").isEmpty()) ++authorized;
      if (name == "logo.png") return QHttpServerResponse("image/png", kLogo);
      if (name == "empty.png")
        return QHttpServerResponse(QHttpServerResponder::StatusCode::NoContent);
      // One byte over the limit, the smallest body that has to be refused.
      if (name == "huge.png")
        return QHttpServerResponse(
            "image/png", QByteArray(PersistentReceiptImageCache::kMaxImageBytes + 1, 'x'));
      return QHttpServerResponse("text/plain", "broken",
                                 QHttpServerResponder::StatusCode::InternalServerError);
    });
    // Port 0 lets the system pick a free one. A failed listen leaves 0 here, which SetUp checks.
    port = server.listen(QHostAddress::LocalHost, 0);
  }
  QString url(const QString& name) const {
    return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(name);
  }
  QHttpServer server;
  quint16 port = 0;
  QHash<QString, int> requests;
  int authorized = 0;
};

class ReceiptImageCache : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    previousTmp = qgetenv("TMPDIR");
    // Has to happen before makeCache(), so that the cache finds this folder and not the real one.
    qputenv("TMPDIR", tmp.path().toUtf8());
    ASSERT_NE(host.port, 0);
  }
  void TearDown() override { qputenv("TMPDIR", previousTmp); }

  std::unique_ptr<PersistentReceiptImageCache> makeCache() {
    return std::make_unique<PersistentReceiptImageCache>(
        std::shared_ptr<QNetworkAccessManager>(MyHttpOverrides::createHttpClient()));
  }
  // The name is derived from the full URL, so a test that gives the cache a bare path must pass
  // the resolved URL here.
  QString fileOf(const QString& url) const {
    return tmp.path() + "/receipts/" + PersistentReceiptImageCache::fileName(url);
  }

  QTemporaryDir tmp;
  QByteArray previousTmp;
  ImageHost host;
};

TEST_F(ReceiptImageCache, AnEmptyUrlTouchesNeitherNetworkNorDisk) {
  auto cache = makeCache();
  EXPECT_EQ(test::await(cache->get("")), std::nullopt);
  // The folder must not be created for a request that has nothing to store.
  EXPECT_FALSE(QDir(tmp.path() + "/receipts").exists());
  EXPECT_TRUE(host.requests.isEmpty());
}

TEST_F(ReceiptImageCache, ConcurrentRequestsShareOneDownloadAndTheFileServesTheNextRun) {
  const QString url = host.url("logo.png");
  {
    auto cache = makeCache();
    // All three requests start before the first is awaited; awaiting each in turn would let the
    // later ones be served from memory and leave the sharing of a download untested.
    auto first = cache->get(url);
    auto second = cache->get(url);
    auto third = cache->get(url);  // every waiter gets the bytes, not only the first
    EXPECT_EQ(test::await(std::move(first)), kLogo);
    EXPECT_EQ(test::await(std::move(second)), kLogo);
    EXPECT_EQ(test::await(std::move(third)), kLogo);
    EXPECT_EQ(host.requests.value("logo.png"), 1);
    EXPECT_EQ(test::await(cache->get(url)), kLogo);  // from memory
    EXPECT_EQ(host.requests.value("logo.png"), 1);
  }
  QFile file(fileOf(url));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << fileOf(url).toStdString();
  EXPECT_EQ(file.readAll(), kLogo);

  // A new cache starts with an empty memory, so the logo with the count still at 1 can only have
  // come from the file.
  auto nextRun = makeCache();
  EXPECT_EQ(test::await(nextRun->get(url)), kLogo);
  EXPECT_EQ(host.requests.value("logo.png"), 1);
  EXPECT_EQ(host.authorized, 0);
}

TEST_F(ReceiptImageCache, RefusedAnswersYieldNothingAreLoggedAndAreTriedAgain) {
  struct Case {
    const char* name;
    QString url;
    int requestsPerGet;
  };
  // A count of 0 marks the URLs that must be turned down before any request is sent.
  const std::vector<Case> cases{
      {"server error", host.url("broken.png"), 1},     {"no body", host.url("empty.png"), 1},
      {"over 5 MB", host.url("huge.png"), 1},          {"local file", "file:///etc/hostname", 0},
      {"other scheme", "ftp://127.0.0.1/logo.png", 0}, {"not a URL", "::::", 0},
  };
  auto cache = makeCache();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_EQ(test::await(cache->get(c.url)), std::nullopt);
    EXPECT_EQ(test::await(cache->get(c.url)), std::nullopt);
    const QString path = QUrl(c.url).path().mid(1);
    // Two calls must make two requests where one is made at all: a failure is not remembered. The
    // path loses its leading slash to match the name the server counts by.
    EXPECT_EQ(host.requests.value(path), 2 * c.requestsPerGet);
    EXPECT_FALSE(QFile::exists(fileOf(c.url)));
    // An answer without a body is the one case in which no log entry is demanded.
    if (c.requestsPerGet == 0 || QString(c.name) != "no body")
      EXPECT_TRUE(log.contains("Error in PersistentReceiptImageCache: "));
  }
}

// The back office names its receipt images by their path on its media host, the API's host.
TEST_F(ReceiptImageCache, APathIsFetchedFromTheBackOfficesHost) {
  // A copy, since auto drops the reference; the guard puts it back on every way out of the test,
  // as the configuration is shared by the process.
  const auto saved = http::ApiConfig::current();
  http::ApiConfig::current().apiEndpoint = host.url("api/");
  const auto restore = qScopeGuard([&] { http::ApiConfig::current() = saved; });
  auto cache = makeCache();
  EXPECT_EQ(test::await(cache->get("/logo.png")), kLogo);
  EXPECT_EQ(test::await(cache->get("logo.png")), kLogo);
  // Both spellings resolve to the same URL at the root of the host, not below api/, so the second
  // is served without another request.
  EXPECT_EQ(host.requests.value("logo.png"), 1);
  EXPECT_TRUE(QFile::exists(fileOf(host.url("logo.png"))));
  EXPECT_EQ(host.authorized, 0);
}

TEST_F(ReceiptImageCache, ABrokenFolderYieldsNothing) {
  // A file where the folder should be.
  QFile blocker(tmp.path() + "/receipts");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  LogCapture log;
  auto cache = makeCache();
  // The host would serve this image, so an empty result shows that the unusable folder alone makes
  // the cache give up.
  EXPECT_EQ(test::await(cache->get(host.url("logo.png"))), std::nullopt);
  EXPECT_TRUE(log.contains("Error in PersistentReceiptImageCache: "));
}

TEST_F(ReceiptImageCache, ImagesAreKeptWhereOnlyThisAccountCanReadThem) {
  // With this mask new folders and files would by default get 0755 and 0644, so the 0700 and 0600
  // expected below can only come from the cache itself.
  const mode_t previousMask = ::umask(022);
  auto cache = makeCache();
  EXPECT_EQ(test::await(cache->get(host.url("logo.png"))), kLogo);
  EXPECT_EQ(test::fileMode(tmp.path() + "/receipts"), 0700u);
  EXPECT_EQ(test::fileMode(fileOf(host.url("logo.png"))), 0600u);

  // The folder is shared by every account: one that is not this account's is not used.
  QDir(tmp.path() + "/receipts").removeRecursively();
  QDir().mkpath(tmp.path() + "/elsewhere");
  // The folder is replaced by a symbolic link to another one, to see whether the cache follows it.
  ASSERT_TRUE(QFile::link(tmp.path() + "/elsewhere", tmp.path() + "/receipts"));
  // Giving a file to another account takes root, so this part is skipped for other users. lchown
  // changes the owner of the link itself, not of the folder it points to.
  if (::geteuid() == 0) {
    ASSERT_EQ(::lchown(QFile::encodeName(tmp.path() + "/receipts").constData(), 65534, 65534), 0);
    LogCapture log;
    EXPECT_EQ(test::await(makeCache()->get(host.url("logo.png"))), std::nullopt);
    EXPECT_TRUE(log.contains("belongs to another account"));
    // Nothing may have been written through the link.
    EXPECT_TRUE(QDir(tmp.path() + "/elsewhere").isEmpty());
  }
  ::umask(previousMask);
}

TEST(ReceiptImageCacheFileName, IsStablePerUrlAndDiffersPerCharacter) {
  const QString a = PersistentReceiptImageCache::fileName("https://cdn.example/logo.png");
  EXPECT_EQ(a, PersistentReceiptImageCache::fileName("https://cdn.example/logo.png"));
  EXPECT_NE(a, PersistentReceiptImageCache::fileName("https://cdn.example/logo.pnG"));
  EXPECT_TRUE(a.startsWith("receipt_img_"));
  EXPECT_TRUE(a.endsWith(".bin"));
  // 12 characters of prefix, 64 hexadecimal digits for a digest of 32 bytes and 4 for ".bin", so
  // the length does not depend on the URL.
  EXPECT_EQ(a.size(), 12 + 64 + 4);
  // The digest of the empty text, as a fixed point.
  EXPECT_EQ(PersistentReceiptImageCache::fileName(""),
            "receipt_img_e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855.bin");
}

}  // namespace
