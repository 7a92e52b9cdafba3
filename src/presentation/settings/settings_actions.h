#pragma once
// What the settings screens do beyond their state holders' own events: opening a section page,
// the language change, the few texts worked out from numbers, and the percentage input.
// QML: "import Kelvu.Settings", singleton SettingsActions.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kelvu {

class SettingsActions : public QObject {
  Q_OBJECT
  // The offered languages in their order: maps of languageCode and language.
  Q_PROPERTY(QVariantList languages READ languages CONSTANT)
 public:
  using QObject::QObject;

  QVariantList languages() const;
  // The offered language whose code is that of the locale name ("en", "uz_UZ"); Russian when
  // none is.
  Q_INVOKABLE int languageIndex(const QString& localeName) const;
  // Stores and shows the language: the settings' state holder, then the theme, which
  // re-renders the whole application.
  Q_INVOKABLE void changeLanguage(QObject* settingsPageBloc, QObject* theme,
                                  const QString& languageCode) const;
  // Reloads the stored language and printer settings.
  Q_INVOKABLE void initialize(QObject* settingsPageBloc) const;

  // Pushes the page of a section of the narrow layout.
  Q_INVOKABLE void openSectionPage(int section) const;
  // The section a section page's route carries.
  Q_INVOKABLE int sectionOf(QObject* routeEntry) const;
  // The cashier login in place of everything shown.
  Q_INVOKABLE void showCashierLogin() const;

  // "Disabled", "30 seconds", "1 minutes".
  Q_INVOKABLE QString autoLockLabel(int seconds) const;
  // A percentage typed with a point as the decimal separator, blanks around it ignored; null
  // unless it is a number above 0.
  Q_INVOKABLE QVariant parsePercentage(const QString& text) const;
  // The chip of a percentage: no decimals, halves up, then "%".
  Q_INVOKABLE QString percentageLabel(double percentage) const;
  // The columns of a layout option grid of that width.
  Q_INVOKABLE int optionColumns(double width) const;
};

}  // namespace kelvu
