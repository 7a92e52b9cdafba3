/*
 * Turns typed settings into stored texts and back, keeping decoded values in m_cache in front of
 * the storage service. A synchronous getter tries that cache first, then decodes the text the
 * service holds in memory. Single writes run the other way: the service must accept the text
 * before the cache takes the value. writeTogether evicts its keys instead, so later reads go back
 * to the service. The reporting writes turn a failure into false, while writeTogether and the
 * secure operations let the service's error through.
 */
#include "core/storage/storage_helper.h"

namespace kelvu {

namespace {
const QString kTrue = QStringLiteral("true");
// Stored lists contain this text, so changing it would make existing entries decode into different
// elements.
const QString kSeparator = QStringLiteral("|;|");
}  // namespace

StorageHelper::StorageHelper(std::shared_ptr<SecureStorageService> storage)
    : m_storage(std::move(storage)) {}

std::optional<QString> StorageHelper::getString(const QString& key) {
  if (const auto* v = cached<QString>(key)) return *v;
  auto text = m_storage->getString(key);
  if (text) m_cache.insert(key, *text);
  return text;
}

std::optional<qint64> StorageHelper::getInt(const QString& key) {
  if (const auto* v = cached<qint64>(key)) return *v;
  const auto text = m_storage->getString(key);
  if (!text) return std::nullopt;
  bool ok = false;
  // Surrounding blanks are tolerated and the base is fixed at ten: " 42 " gives 42 and "010" gives
  // 10, while "4.5" fails and yields null.
  const qint64 value = text->trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  m_cache.insert(key, value);
  return value;
}

std::optional<bool> StorageHelper::getBool(const QString& key) {
  if (const auto* v = cached<bool>(key)) return *v;
  const auto text = m_storage->getString(key);
  if (!text) return std::nullopt;
  // The match is exact, so "True" or "true " reads as false, and that false is cached.
  const bool value = *text == kTrue;
  m_cache.insert(key, value);
  return value;
}

std::optional<QStringList> StorageHelper::getStringList(const QString& key) {
  if (const auto* v = cached<QStringList>(key)) return *v;
  const auto text = m_storage->getString(key);
  if (!text) return std::nullopt;
  // The decoder appends its last piece unconditionally, so an empty text would come back as one
  // empty element; the empty list is answered here instead.
  if (text->isEmpty()) return QStringList{};
  auto list = decodeStringList(*text);
  m_cache.insert(key, list);
  return list;
}

QCoro::Task<bool> StorageHelper::reportingWrite(QString key, QString text, Value decoded) {
  try {
    co_await m_storage->write(key, text);
  } catch (...) {
    co_return false;
  }
  // Reached only when the awaited write did not throw, since the handler above has already
  // returned.
  m_cache.insert(key, std::move(decoded));
  co_return true;
}

// std::visit needs a matching overload for each alternative, so a type added to Value needs its
// encoding here.
QString StorageHelper::encoded(const Value& value) {
  struct {
    QString operator()(const QString& text) const { return text; }
    QString operator()(qint64 number) const { return QString::number(number); }
    QString operator()(bool flag) const { return flag ? kTrue : QStringLiteral("false"); }
    QString operator()(const QStringList& list) const { return encodeStringList(list); }
  } encode;
  return std::visit(encode, value);
}

QCoro::Task<bool> StorageHelper::setString(QString key, QString value) {
  return reportingWrite(key, value, value);
}

QCoro::Task<bool> StorageHelper::setInt(QString key, qint64 value) {
  return reportingWrite(key, encoded(value), value);
}

QCoro::Task<bool> StorageHelper::setBool(QString key) { return reportingWrite(key, kTrue, true); }

QCoro::Task<bool> StorageHelper::setStringList(QString key, QStringList list) {
  return reportingWrite(key, encoded(list), list);
}

QCoro::Task<> StorageHelper::writeTogether(QList<Setting> settings) {
  QList<SecureStorageService::Change> changes;
  for (const auto& [key, value] : settings)
    changes.append({key, value ? std::optional(encoded(*value)) : std::nullopt});
  // The error is held rather than returned at once, so that the eviction below runs on success and
  // failure alike before it is raised again.
  std::exception_ptr failure;
  try {
    co_await m_storage->writeTogether(std::move(changes));
  } catch (...) {
    failure = std::current_exception();
  }
  // Read again from the store's copy, which holds what it took.
  for (const auto& setting : settings) m_cache.remove(setting.key);
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> StorageHelper::remove(QString key) {
  try {
    co_await m_storage->deleteKey(key);
  } catch (...) {
    co_return false;
  }
  m_cache.remove(key);
  co_return true;
}

QCoro::Task<std::optional<QString>> StorageHelper::getSecureString(QString key) {
  if (const auto* v = cached<QString>(key)) co_return *v;
  auto text = co_await m_storage->read(key);
  if (text) m_cache.insert(key, *text);
  co_return text;
}

QCoro::Task<> StorageHelper::setSecureString(QString key, QString value) {
  co_await m_storage->write(key, value);
  m_cache.insert(key, value);
}

QCoro::Task<> StorageHelper::removeSecure(QString key) {
  co_await m_storage->deleteKey(key);
  m_cache.remove(key);
}

QCoro::Task<> StorageHelper::clearAll(QStringList kept) {
  co_await m_storage->deleteAllExcept(StorageKeys::installation + kept);
  // Kept keys leave the cache too and are fetched again on their next read. Clearing comes before
  // the signal, so that a listener reading settings in its slot gets no old cached value.
  m_cache.clear();
  emit cleared();
}

QString StorageHelper::crashReportEndpoint() {
  return getString(StorageKeys::crashReportEndpoint).value_or(QString());
}

QString StorageHelper::encodeStringList(const QStringList& list) {
  QStringList escaped;
  escaped.reserve(list.size());
  for (const auto& element : list) {
    auto e = element;
    // Doubling happens before joining, so the separator's own bars stay single: "a|b" and "c"
    // become "a||b|;|c".
    escaped << e.replace(QLatin1Char('|'), QStringLiteral("||"));
  }
  return escaped.join(kSeparator);
}

QStringList StorageHelper::decodeStringList(const QString& text) {
  // Read left to right: "||" is always an escaped "|", so a "|;|" that starts inside an
  // escaped pair (an element holding "|;") is never taken for a separator.
  QStringList list;
  QString current;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    // The doubled bar must be tested before the separator. In "a|||;|b" the first two bars add one
    // "|" to the element, then "|;|" ends it, giving "a|" and "b".
    if (c == QLatin1Char('|') && i + 1 < n && text[i + 1] == QLatin1Char('|')) {
      current += QLatin1Char('|');
      ++i;
    } else if (c == QLatin1Char('|') && text.mid(i, kSeparator.size()) == kSeparator) {
      list << current;
      current.clear();
      // The loop's own increment supplies the last step past the separator.
      i += kSeparator.size() - 1;
    } else {
      current += c;
    }
  }
  list << current;
  return list;
}

}  // namespace kelvu

#include "moc_storage_helper.cpp"
