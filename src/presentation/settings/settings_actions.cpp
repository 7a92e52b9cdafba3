/*
 * Gives QML the settings operations that need C++: events for the page's state holder, navigation
 * through the injected router, and conversions between numbers and texts. The object keeps no
 * state of its own; what it works on comes in as arguments or from the injector. Objects from QML
 * arrive as plain QObject pointers and are cast, so a null or an object of another type is skipped
 * without an error.
 */
#include "presentation/settings/settings_actions.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QRegularExpression>
#include <cmath>

#include "application/settings_page/settings_page_bloc.h"
#include "core/injector.h"
#include "generated/messages.h"
#include "presentation/router/app_router.h"
#include "presentation/settings/settings_section_index.h"
#include "theme.h"

namespace kelvu {

QVariantList SettingsActions::languages() const {
  QVariantList out;
  for (const auto& l : CustomLocale::supported())
    out << QVariantMap{{QStringLiteral("languageCode"), l.languageCode},
                       {QStringLiteral("language"), l.language}};
  return out;
}

// Compares only the part before the first "_" or "-": "uz_UZ" is looked up as "uz". The comparison
// is case-sensitive, and an unknown or empty name gives index 0, so the result always suits a
// selector over languages().
int SettingsActions::languageIndex(const QString& localeName) const {
  const QString code = localeName.section(QRegularExpression(QStringLiteral("[_-]")), 0, 0);
  const auto offered = CustomLocale::supported();
  for (int i = 0; i < offered.size(); ++i)
    if (offered[i].languageCode == code) return i;
  return 0;
}

void SettingsActions::changeLanguage(QObject* settingsPageBloc, QObject* theme,
                                     const QString& languageCode) const {
  CustomLocale chosen;
  for (const auto& l : CustomLocale::supported())
    if (l.languageCode == languageCode) chosen = l;
  // An unknown code leaves the default locale in place; its empty code ends the call before the
  // holder or the theme is told.
  if (chosen.languageCode.isEmpty()) return;
  if (auto* bloc = qobject_cast<SettingsPageBloc*>(settingsPageBloc))
    bloc->add(settings_page_event::LanguageChanged{chosen});
  if (auto* appTheme = qobject_cast<AppTheme*>(theme)) appTheme->changeLanguage(languageCode);
}

void SettingsActions::initialize(QObject* settingsPageBloc) const {
  if (auto* bloc = qobject_cast<SettingsPageBloc*>(settingsPageBloc))
    bloc->add(settings_page_event::Initialized{});
}

void SettingsActions::openSectionPage(int section) const {
  // staffShifts is the upper bound, so a section placed after it in the enum is refused until this
  // check is changed.
  if (section < 0 || section > static_cast<int>(SettingsSection::staffShifts)) return;
  appInjector().get<AppRouter>()->push(
      SettingsSectionRoute(static_cast<SettingsSection>(section), {}, {}, {}));
}

// Gives -1 when the object is not a route entry or its route carries no section arguments.
int SettingsActions::sectionOf(QObject* routeEntry) const {
  if (auto* entry = qobject_cast<RouteEntry*>(routeEntry))
    if (const auto* args = entry->info().argsAs<SettingsSectionRouteArgs>())
      return static_cast<int>(args->section);
  return -1;
}

void SettingsActions::showCashierLogin() const {
  appInjector().get<AppRouter>()->replaceAll(CashierLoginRoute());
}

// Negative means disabled, and minutes are rounded down: 59 stays in seconds, 90 becomes 1 minute.
QString SettingsActions::autoLockLabel(int seconds) const {
  const S s;
  if (seconds < 0) return s.disabled();
  if (seconds < 60) return s.secondCount(seconds);
  return s.minuteCount(seconds / 60);
}

QVariant SettingsActions::parsePercentage(const QString& text) const {
  static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
  const QString trimmed = text.trimmed();
  if (!decimal.match(trimmed).hasMatch()) return {};
  bool ok = false;
  const double value = trimmed.toDouble(&ok);
  if (!ok || !std::isfinite(value) || !(value > 0)) return {};
  return value;
}

QString SettingsActions::percentageLabel(double percentage) const {
  return QString::number(std::floor(percentage + 0.5), 'f', 0) + QLatin1Char('%');
}

// One column per full 220 of width, kept within 1 to 4: 100 gives 1, 500 gives 2, 1000 gives 4.
// The check before it keeps NaN and infinity out of the integer cast.
int SettingsActions::optionColumns(double width) const {
  if (!std::isfinite(width) || width < 0) return 1;
  return std::clamp(static_cast<int>(std::floor(width / 220)), 1, 4);
}

namespace {
void registerSettingsTypes() {
  constexpr auto uri = "Kelvu.Settings";
  qmlRegisterSingletonType<SettingsActions>(
      uri, 1, 0, "SettingsActions",
      [](QQmlEngine*, QJSEngine*) -> QObject* { return new SettingsActions; });
  qmlRegisterSingletonType<SettingsSectionIndex>(
      uri, 1, 0, "SettingsSectionIndex", [](QQmlEngine*, QJSEngine*) -> QObject* {
        auto* held = &SettingsSectionIndex::instance();
        // The engine deletes a singleton it is handed unless told otherwise; this one is shared
        // with C++ code and must outlive the engine.
        QQmlEngine::setObjectOwnership(held, QQmlEngine::CppOwnership);
        return held;
      });
}
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerSettingsTypes)

}  // namespace kelvu

#include "moc_settings_actions.cpp"
