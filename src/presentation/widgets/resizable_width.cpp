#include "presentation/widgets/resizable_width.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace kelvu {

namespace {
std::optional<WidthStore>& defaultStore() {
  static std::optional<WidthStore> store;
  return store;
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
  if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n')) text += u".0";
  return text;
}

ResizableWidthState::ResizableWidthState(QObject* parent) : QObject(parent) {
  if (defaultStore()) m_store = *defaultStore();
}

void ResizableWidthState::setDefaultStore(std::optional<WidthStore> store) {
  defaultStore() = std::move(store);
}

void ResizableWidthState::setInitialWidth(double w) {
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
      if (const auto parsed = parseStoredWidth(*stored)) w = clamp(*parsed);
    }
  }
  setWidth(w);
}

void ResizableWidthState::dragBy(double dx) { setWidth(clamp(m_width - dx)); }

void ResizableWidthState::dragEnded() {
  if (m_store.write) m_store.write(m_key, formatStoredWidth(m_width));
}

double ResizableWidthState::clamp(double w) const {
  return std::clamp(w, m_minWidth, std::max(m_minWidth, m_maxWidth));
}

void ResizableWidthState::setWidth(double w) {
  if (m_width == w) return;
  m_width = w;
  emit widthChanged();
}

}  // namespace kelvu
