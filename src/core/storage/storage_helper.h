#pragma once
// Typed settings over the secure settings store: texts, integers, flags and lists of texts,
// with a cache of decoded values so that screens can read settings synchronously while they
// build.
//
// Encodings in the store: integers as decimal text; a flag as "true" when set (any other text
// reads as false); a list with every "|" of an element doubled and the elements joined by
// "|;|", the empty list as the empty text.

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <variant>

#include "core/storage/secure_storage_service.h"

namespace kelvu {

// The keys of the settings store; each is always used with one value type.
namespace StorageKeys {
inline const QString language = QStringLiteral("language");
inline const QString printer = QStringLiteral("printer");
inline const QString globalCodeTable = QStringLiteral("globalCodeTable");
inline const QString pageSize = QStringLiteral("pageSize");  // integer
inline const QString productLayout = QStringLiteral("productLayout");
inline const QString categoryLayout = QStringLiteral("categoryLayout");
inline const QString customPricePercentages = QStringLiteral("customPricePercentages");  // list
inline const QString selectedPriceTypeId = QStringLiteral("selectedPriceTypeId");        // integer
inline const QString lastSyncDate = QStringLiteral("lastSyncDate");
inline const QString selectedOrganizationId = QStringLiteral("selectedOrganizationId");  // int
inline const QString selectedPosTerminalId = QStringLiteral("selectedPosTerminalId");    // int
inline const QString secondsForLock = QStringLiteral("secondsForLock");                  // int
inline const QString passcodeSaved = QStringLiteral("passcodeSaved");                    // flag
inline const QString needsMigrationSync = QStringLiteral("needsMigrationSync");          // flag
// Read and written through the asynchronous secure operations.
inline const QString accessToken = QStringLiteral("accessToken");
inline const QString refreshToken = QStringLiteral("refreshToken");
inline const QString accountUserId = QStringLiteral("accountUserId");
inline const QString sessionUserId = QStringLiteral("sessionUserId");
// A change of the session cashier under way (JSON), until the settings follow its shifts.
inline const QString cashierChange = QStringLiteral("cashierChange");
// Where crash reports go; empty or absent: reporting is off.
inline const QString crashReportEndpoint = QStringLiteral("crashReportEndpoint");
// The network time server, "host" or "host:port"; absent or empty: a public NTP server.
inline const QString timeServer = QStringLiteral("timeServer");
// The database's passphrase; absent or empty: the built-in one.
inline const QString databasePassphrase = QStringLiteral("databasePassphrase");
// The picture shown for a product without one.
inline const QString placeholderImageUrl = QStringLiteral("placeholderImageUrl");

// The installation's own configuration: set up with the device, not by an organisation or a
// user, so a wipe of the terminal leaves it. Without its passphrase the next start could not
// open its own database.
inline const QStringList installation{databasePassphrase, timeServer, crashReportEndpoint,
                                      placeholderImageUrl};
}  // namespace StorageKeys

class StorageHelper : public QObject {
  Q_OBJECT
 public:
  explicit StorageHelper(std::shared_ptr<SecureStorageService> storage);

  // Synchronous reads: the cache, else the store's in-memory copy; null when the key is absent
  // (or the store has not loaded yet). They never raise.
  std::optional<QString> getString(const QString& key);
  // Null also when the stored text is not an integer (that text is not cached).
  std::optional<qint64> getInt(const QString& key);
  // True only for "true"; null only when the key is absent.
  std::optional<bool> getBool(const QString& key);
  std::optional<QStringList> getStringList(const QString& key);

  // Writes that report: true once the store took the change and the cache follows it; false on
  // any failure, leaving the cache as it was.
  QCoro::Task<bool> setString(QString key, QString value);
  QCoro::Task<bool> setInt(QString key, qint64 value);
  // Flags are only ever set to true; they are cleared with remove().
  QCoro::Task<bool> setBool(QString key);
  QCoro::Task<bool> setStringList(QString key, QStringList list);
  QCoro::Task<bool> remove(QString key);

  using Value = std::variant<QString, qint64, bool, QStringList>;
  // One setting of a writeTogether; no value removes the key.
  struct Setting {
    QString key;
    std::optional<Value> value;
  };
  // Settings that only make sense together: a process killed among them has them all at its
  // next start. Raises the store's error, with none of them changed when the store let them be
  // set back.
  QCoro::Task<> writeTogether(QList<Setting> settings);

  // Secure operations: they wait for the store to load and raise its errors.
  QCoro::Task<std::optional<QString>> getSecureString(QString key);
  QCoro::Task<> setSecureString(QString key, QString value);
  QCoro::Task<> removeSecure(QString key);
  // Deletes every entry of the store, including those written past this layer, except the
  // installation's configuration (StorageKeys::installation) and the keys of `kept`; then says
  // so.
  QCoro::Task<> clearAll(QStringList kept = {});

  QString crashReportEndpoint();

  static QString encodeStringList(const QStringList& list);
  static QStringList decodeStringList(const QString& text);

 signals:
  // The store was emptied: whoever read settings from it reads them again.
  void cleared();

 private:
  template <typename T>
  const T* cached(const QString& key) const {
    const auto it = m_cache.constFind(key);
    return it == m_cache.constEnd() ? nullptr : std::get_if<T>(&*it);
  }
  QCoro::Task<bool> reportingWrite(QString key, QString text, Value decoded);
  static QString encoded(const Value& value);

  std::shared_ptr<SecureStorageService> m_storage;
  QHash<QString, Value> m_cache;
};

}  // namespace kelvu
