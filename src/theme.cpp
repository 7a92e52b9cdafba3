/*
 * Builds the light and dark colour sets on one shared base, and changes the mode flag and language
 * that the interface reads. Every change that takes effect ends in changed(), the one notifier for
 * the flag, the current theme and the locale. The two coroutines hold their own shared pointer to
 * what they await and check a QPointer before using the object again, since it may be gone by
 * then.
 */
#include "theme.h"

#include <QLocale>
#include <QPointer>

#include "core/logging.h"

namespace kelvu {

namespace {
QColor withAlpha(QColor c, qreal alpha) {
  c.setAlphaF(alpha);
  return c;
}

// Sets the colours both themes share. The others stay invalid QColors here, so light() and
// darkTheme() must each fill them in.
ThemeData common() {
  ThemeData t;
  t.primary = QColor(0x1B8834);
  t.focusedBorder = QColor(0x1B8834);
  t.secondary = QColor(0x03DAC6);
  t.divider = withAlpha(QColor(0x9E9E9E), 0.5);
  t.hint = QColor(0x9E9E9E);
  t.errorBorder = QColor(0xF44336);
  return t;
}
}  // namespace

ThemeData ThemeData::light() {
  ThemeData t = common();
  t.dark = false;
  t.onPrimary = Qt::white;
  t.onSecondary = Qt::black;
  t.error = QColor(0xB00020);
  t.onError = Qt::white;
  t.surface = Qt::white;
  t.onSurface = Qt::black;
  t.background = Qt::white;
  t.onBackground = Qt::black;
  t.scaffoldBackground = QColor(0xDDE2E5);
  t.card = Qt::white;
  t.icon = Qt::black;
  t.textButton = Qt::black;
  t.inputLabel = Qt::black;
  t.inputFill = Qt::white;
  t.border = withAlpha(Qt::black, 0.3);
  return t;
}

ThemeData ThemeData::darkTheme() {
  ThemeData t = common();
  t.dark = true;
  t.onPrimary = Qt::black;
  t.onSecondary = Qt::black;
  t.error = QColor(0xCF6679);
  t.onError = Qt::black;
  t.surface = QColor(0x1F1F1F);
  t.onSurface = Qt::white;
  t.background = QColor(0x121212);
  t.onBackground = Qt::white;
  t.scaffoldBackground = QColor(0x2D2D2D);
  t.card = QColor(0x3C3C3C);
  t.icon = Qt::white;
  t.textButton = Qt::white;
  t.inputLabel = Qt::white;
  t.inputFill = QColor(0x3C3C3C);
  t.border = withAlpha(Qt::white, 0.3);
  return t;
}

AppTheme::AppTheme(std::shared_ptr<TerminalThemeModeSource> terminals,
                   std::shared_ptr<StorageHelper> settings, QObject* parent)
    : QObject(parent), m_terminals(std::move(terminals)), m_settings(std::move(settings)) {}

QString AppTheme::locale() const {
  if (auto stored = m_settings->getString(QStringLiteral("language"))) return *stored;
  return m_locale;
}

QCoro::Task<> AppTheme::init() {
  QPointer<AppTheme> self(this);
  auto terminals = m_terminals;
  std::optional<QString> mode;
  try {
    mode = co_await terminals->firstTerminalThemeMode();
  } catch (const std::exception& e) {
    devLogError(QStringLiteral("theme mode not read: ") + QString::fromUtf8(e.what()),
                QStringLiteral("AppTheme"));
    co_return;
  }
  // No mode leaves the flag alone and sends no signal; a mode other than "dark" selects the light
  // theme.
  if (!self || !mode) co_return;
  m_isDarkTheme = *mode == QStringLiteral("dark");
  emit changed();
}

void AppTheme::setLightTheme() {
  m_isDarkTheme = false;
  emit changed();
}

void AppTheme::setDarkTheme() {
  m_isDarkTheme = true;
  emit changed();
}

void AppTheme::toggleTheme() {
  m_isDarkTheme = !m_isDarkTheme;
  emit changed();
}

QCoro::Task<> AppTheme::changeLang(QString languageCode) {
  QPointer<AppTheme> self(this);
  auto settings = m_settings;
  m_locale = languageCode;
  // The stored code is the canonical language part ("en" of "en_US").
  const QString code = QLocale(languageCode).name().section(QLatin1Char('_'), 0, 0);
  // "en_US" is stored as "en". QLocale answers "C" for a code it does not know, and then the code
  // is stored as given.
  co_await settings->setString(QStringLiteral("language"),
                               code == QStringLiteral("C") ? languageCode : code);
  if (self) emit changed();
}

// The task is not awaited, so the caller learns of the switch through changed().
void AppTheme::changeLanguage(const QString& languageCode) { changeLang(languageCode); }

// Resets only the fallback: locale() prefers a stored code, so the first language shows only once
// the stored one is gone.
void AppTheme::forgetChosenLanguage() {
  m_locale = kFirstLanguage;
  emit changed();
}

}  // namespace kelvu

#include "moc_theme.cpp"
