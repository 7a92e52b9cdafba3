/*
 * Looks an image up by URL in memory, then in a file, then on the network, and keeps a downloaded
 * one in both places. get() lets simultaneous callers for the same URL share one lookup, which
 * fetch() carries out with download() for the network part. An error thrown on the way is logged
 * in fetch() and becomes an empty result. The cache may be destroyed while a lookup is suspended,
 * so the coroutines hold their own reference to the m_alive flag and check it before touching
 * members again.
 */
#include "infrastructure/core/receipt_image_cache/persistent_receipt_image_cache.h"

#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorosignal.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QSaveFile>
#include <QUrl>
#include <stdexcept>

#include "core/logging.h"
#include "core/utils/owner_only.h"
#include "infrastructure/core/http/api_config.h"

namespace kelvu {

// The state of one running lookup, shared by the caller that started it and those that joined.
// Each holds a shared pointer, so it outlives its entry in m_pending.
class PersistentReceiptImageCache::Pending : public QObject {
  Q_OBJECT
 public:
  std::optional<QByteArray> result;
  bool done = false;
  void finish(std::optional<QByteArray> r) {
    // Result and flag are set before the signal, because the callers it wakes read the result at
    // once.
    result = std::move(r);
    done = true;
    emit finished();
  }
 signals:
  void finished();
};

PersistentReceiptImageCache::PersistentReceiptImageCache(
    std::shared_ptr<QNetworkAccessManager> http)
    : m_http(std::move(http)) {}

PersistentReceiptImageCache::~PersistentReceiptImageCache() { *m_alive = false; }

QString PersistentReceiptImageCache::folder() {
  return QDir::tempPath() + QStringLiteral("/receipts");
}

// The hash keeps characters such as "/" out of the name and its length fixed: 12 characters of
// prefix, 64 hex digits and 4 of suffix make 80 for any URL.
QString PersistentReceiptImageCache::fileName(const QString& url) {
  return QStringLiteral("receipt_img_") +
         QString::fromLatin1(
             QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) +
         QStringLiteral(".bin");
}

QCoro::Task<std::optional<QByteArray>> PersistentReceiptImageCache::get(QString url) {
  if (url.isEmpty()) co_return std::nullopt;
  // The mapped URL is the key for the memory, the pending lookups and the file name alike, so it
  // has to be formed before the first search.
  url = http::mediaUrl(url);
  if (auto it = m_memory.constFind(url); it != m_memory.constEnd()) co_return *it;
  if (auto it = m_pending.constFind(url); it != m_pending.constEnd()) {
    auto pending = *it;
    // The signal comes only once; waiting for it after the lookup is done would never end.
    if (!pending->done) co_await qCoro(pending.get(), &Pending::finished);
    // A copy: the task would move the result away from the other callers waiting for it.
    std::optional<QByteArray> result = pending->result;
    co_return result;
  }
  auto pending = std::make_shared<Pending>();
  // Registered before fetch() can suspend, so that a second call for the same URL joins this
  // lookup instead of starting another download.
  m_pending.insert(url, pending);
  auto alive = m_alive;
  auto result = co_await fetch(url);
  // The entry goes before the waiters are woken, so a new call cannot join a finished lookup. If
  // the cache is gone, its map must not be touched, yet the waiters still get their answer through
  // the local pointer.
  if (*alive) m_pending.remove(url);
  pending->finish(result);
  co_return result;
}

QCoro::Task<std::optional<QByteArray>> PersistentReceiptImageCache::fetch(QString url) {
  auto alive = m_alive;
  try {
    const QString dir = folder();
    // The temporary folder is shared by every account: a "receipts" folder that is not this
    // account's own is not used, or others could read the images or plant their own there.
    if (const auto problem = ensureOwnerOnlyFolder(dir))
      throw std::runtime_error(problem->toStdString());
    const QString path = dir + QLatin1Char('/') + fileName(url);
    if (QFile::exists(path)) {
      if (const auto problem = narrowToOwner(path))
        throw std::runtime_error(problem->toStdString());
      QFile file(path);
      if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
      const QByteArray bytes = file.readAll();
      m_memory.insert(url, bytes);
      co_return bytes;
    }
    const QByteArray bytes = co_await download(url);
    // The download may have outlasted the cache, and the next steps write to m_memory.
    if (!*alive) co_return std::nullopt;
    if (bytes.isEmpty()) co_return std::nullopt;
    m_memory.insert(url, bytes);
    // The data goes to a temporary file that takes this name only on commit(), so a later start
    // does not find half an image here.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(bytes) != bytes.size() || !file.commit())
      throw std::runtime_error("cannot write " + path.toStdString());
    co_return bytes;
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("Error in PersistentReceiptImageCache: ") +
                QString::fromUtf8(e.what()));
    co_return std::nullopt;
  }
}

QCoro::Task<QByteArray> PersistentReceiptImageCache::download(const QString& url) {
  const QUrl target(url);
  const QString scheme = target.scheme().toLower();
  // A receipt image is fetched from the web only: a setting from the server must not make the
  // terminal read local files or speak other protocols.
  if (!target.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
    throw std::runtime_error("not an http(s) URL: " + url.toStdString());
  QNetworkRequest request(target);
  request.setTransferTimeout(15000);
  // This copy keeps the network manager alive while the download is suspended. It is declared
  // before the reply, so the reply is destroyed first.
  auto http = m_http;
  std::unique_ptr<QNetworkReply> reply(http->get(request));
  bool tooLarge = false;
  QNetworkReply* raw = reply.get();
  QObject::connect(raw, &QNetworkReply::downloadProgress, raw,
                   [raw, &tooLarge](qint64 received, qint64 total) {
                     // The limit is 5,242,880 bytes. An announced total above it stops the
                     // transfer early; an unknown total is -1, and then the received count
                     // decides.
                     if (received > kMaxImageBytes || total > kMaxImageBytes) {
                       tooLarge = true;
                       raw->abort();
                     }
                   });
  co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
  // Tested before error(), because abort() also sets an error there and would hide the real
  // reason.
  if (tooLarge) throw std::runtime_error("image larger than 5 MB: " + url.toStdString());
  // Without a status attribute toInt() gives 0, which the range check below refuses.
  const int status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (raw->error() != QNetworkReply::NoError)
    throw std::runtime_error(raw->errorString().toStdString());
  if (status < 200 || status > 299)
    throw std::runtime_error("HTTP status " + std::to_string(status) + " for " + url.toStdString());
  const QByteArray body = raw->readAll();
  if (body.size() > kMaxImageBytes)
    throw std::runtime_error("image larger than 5 MB: " + url.toStdString());
  co_return body;
}

}  // namespace kelvu

#include "persistent_receipt_image_cache.moc"
