#pragma once
// The images printed at the top and bottom of receipts, kept in memory and in files under the
// temporary folder so that a receipt prints with its images while the server is out of reach.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "domain/orders/receipt_images.h"

namespace kelvu {

class PersistentReceiptImageCache : public ReceiptImages {
 public:
  // Larger answers are refused: a receipt logo is a few kilobytes.
  static constexpr qint64 kMaxImageBytes = 5 * 1024 * 1024;

  // The client must be a plain one: image hosts get no credentials of the back office.
  explicit PersistentReceiptImageCache(std::shared_ptr<QNetworkAccessManager> http);
  ~PersistentReceiptImageCache();

  // The image's bytes; none for an empty URL or when the image cannot be had.
  QCoro::Task<std::optional<QByteArray>> get(QString url) override;

  // "<temp>/receipts" and "receipt_img_<sha256 of the URL>.bin" in it.
  static QString folder();
  static QString fileName(const QString& url);

 private:
  class Pending;
  QCoro::Task<std::optional<QByteArray>> fetch(QString url);
  QCoro::Task<QByteArray> download(const QString& url);

  std::shared_ptr<QNetworkAccessManager> m_http;
  QHash<QString, QByteArray> m_memory;
  QHash<QString, std::shared_ptr<Pending>> m_pending;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace kelvu
