/*
 * Keeps a panel's width within its limits and carries it between runs as text in a key-value
 * store. The store is chosen when the object is made; load() then reads it once the limits and the
 * key are set, dragBy() changes the width in memory, and dragEnded() writes it. Without a store
 * the panel still works, starting from its initial width.
 */
#include "presentation/widgets/resizable_width.h"

#include <qcoro/qcorotask.h>

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "core/injector.h"
#include "core/logging.h"
#include "core/storage/secure_storage_service.h"

namespace kelvu {

namespace {
// Empty until setDefaultStore() fills it; an empty value sends new panels to the registry.
std::optional<WidthStore>& defaultStore() {
  static std::optional<WidthStore> store;
  return store;
}

// The arguments are taken by value because the coroutine can outlive the call that started it:
// references could dangle after the first suspension, and the shared pointer keeps the service
// alive until the write ends.
QCoro::Task<> writeWidth(std::shared_ptr<SecureStorageService> storage, QString key,
                         QString value) {
  try {
    co_await storage->write(key, value);
  } catch (const std::exception& e) {
    // The service has logged the failure; the panel keeps its width for this run.
    devLogError(QStringLiteral("Panel width not stored: ") + QString::fromUtf8(e.what()),
                QStringLiteral("ResizableWidget"));
  }
}

// The secure settings store of the registry, written directly (not through the typed
// settings): reads come from its in-memory copy.
std::optional<WidthStore> registryStore() {
  if (!appInjector().isRegistered<SecureStorageService>()) return std::nullopt;
  std::shared_ptr<SecureStorageService> storage = appInjector().get<SecureStorageService>();
  if (!storage) return std::nullopt;
  return WidthStore{
      [storage](const QString& key) { return storage->getString(key); },
      [storage](const QString& key, const QString& value) { writeWidth(storage, key, value); }};
}
}  // namespace

std::optional<double> parseStoredWidth(const QString& text) {
  bool ok = false;
  // The C locale: the text is what formatStoredWidth wrote, whatever the UI language.
  const double value = QLocale::c().toDouble(text.trimmed(), &ok);
  // "nan" or "inf" would make a panel without a usable width.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

QString formatStoredWidth(double width) {
  QString text = QString::number(width, 'g', QLocale::FloatingPointShortest);
  // The shortest form of 520 is "520", which gets ".0"; 512.5 has its point already. An exponent,
  // as in "1e+20", or the n of "nan" and "inf" also rules the suffix out.
  if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')) text += u".0";
  return text;
}

ResizableWidthState::ResizableWidthState(QObject* parent) : QObject(parent) {
  // A default store wins over the registry. Panels that already exist keep the store they took
  // here.
  if (defaultStore()) {
    m_store = *defaultStore();
  } else if (auto fromRegistry = registryStore()) {
    m_store = std::move(*fromRegistry);
  }
}

void ResizableWidthState::setDefaultStore(std::optional<WidthStore> store) {
  defaultStore() = std::move(store);
}

void ResizableWidthState::setInitialWidth(double w) {
  // The setters leave the current width alone; load() applies the new values.
  m_initialWidth = w;
  emit configChanged();
}
void ResizableWidthState::setMinWidth(double w) {
  m_minWidth = w;
  emit configChanged();
}
void ResizableWidthState::setMaxWidth(double w) {
  m_maxWidth = w;
  emit configChanged();
}
void ResizableWidthState::setStorageKey(const QString& key) {
  m_key = key;
  emit configChanged();
}

void ResizableWidthState::load() {
  double w = m_initialWidth;
  if (m_store.read) {
    if (const auto stored = m_store.read(m_key)) {
      // A stored "900.0" with limits 300 and 700 gives 700. Missing or unreadable text leaves the
      // initial width, which is used as it stands.
      if (const auto parsed = parseStoredWidth(*stored)) w = clamp(*parsed);
    }
  }
  setWidth(w);
}

// The sign is turned round: from 470, a step of -20 gives 490.
void ResizableWidthState::dragBy(double dx) { setWidth(clamp(m_width - dx)); }

void ResizableWidthState::dragEnded() {
  if (m_store.write) m_store.write(m_key, formatStoredWidth(m_width));
}

double ResizableWidthState::clamp(double w) const {
  // std::clamp is undefined when the lower limit exceeds the upper, so the minimum wins: 300 and
  // 200 give 300.
  return std::clamp(w, m_minWidth, std::max(m_minWidth, m_maxWidth));
}

void ResizableWidthState::setWidth(double w) {
  // A drag held against a limit yields the same width again and emits nothing.
  if (m_width == w) return;
  m_width = w;
  emit widthChanged();
}

}  // namespace kelvu

#include "moc_resizable_width.cpp"
