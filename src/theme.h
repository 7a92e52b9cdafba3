#pragma once
// The application's look and language: a light and a dark Material theme, the flag choosing
// between them, and the current language. The root view rebuilds on every change.

#include <qcoro/qcorotask.h>

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/storage/storage_helper.h"
#include "infrastructure/core/terminal_theme/terminal_theme_mode_source.h"

namespace kelvu {

// Stands in where no database is at hand: there is never a terminal row.
class NoTerminalThemeModeSource : public TerminalThemeModeSource {
 public:
  QCoro::Task<std::optional<QString>> firstTerminalThemeMode() override { co_return std::nullopt; }
};

// One theme's values, read by QML.
struct ThemeData {
  Q_GADGET
  Q_PROPERTY(bool dark MEMBER dark CONSTANT)
  Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
  Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
  Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
  Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
  Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
  Q_PROPERTY(QColor error MEMBER error CONSTANT)
  Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
  Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
  Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
  Q_PROPERTY(QColor background MEMBER background CONSTANT)
  Q_PROPERTY(QColor onBackground MEMBER onBackground CONSTANT)
  Q_PROPERTY(QColor scaffoldBackground MEMBER scaffoldBackground CONSTANT)
  Q_PROPERTY(QColor card MEMBER card CONSTANT)
  Q_PROPERTY(QColor icon MEMBER icon CONSTANT)
  Q_PROPERTY(QColor textButton MEMBER textButton CONSTANT)
  Q_PROPERTY(QColor inputLabel MEMBER inputLabel CONSTANT)
  Q_PROPERTY(QColor inputFill MEMBER inputFill CONSTANT)
  Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
  Q_PROPERTY(qreal dividerThickness MEMBER dividerThickness CONSTANT)
  Q_PROPERTY(QColor hint MEMBER hint CONSTANT)
  Q_PROPERTY(QColor border MEMBER border CONSTANT)
  Q_PROPERTY(qreal borderWidth MEMBER borderWidth CONSTANT)
  Q_PROPERTY(QColor focusedBorder MEMBER focusedBorder CONSTANT)
  Q_PROPERTY(QColor errorBorder MEMBER errorBorder CONSTANT)
  Q_PROPERTY(qreal focusedBorderWidth MEMBER focusedBorderWidth CONSTANT)
  Q_PROPERTY(qreal buttonRadius MEMBER buttonRadius CONSTANT)
  Q_PROPERTY(qreal inputRadius MEMBER inputRadius CONSTANT)
  Q_PROPERTY(int errorMaxLines MEMBER errorMaxLines CONSTANT)
 public:
  bool dark = false;
  QString fontFamily = QStringLiteral("Inter");
  QColor primary, secondary, onPrimary, onSecondary, error, onError, surface, onSurface;
  QColor background, onBackground, scaffoldBackground, card, icon, textButton, inputLabel;
  QColor inputFill, divider, hint, border, focusedBorder, errorBorder;
  qreal dividerThickness = 0.5;
  qreal borderWidth = 0.5;
  qreal focusedBorderWidth = 2.0;
  qreal buttonRadius = 10;
  qreal inputRadius = 8;
  int errorMaxLines = 3;

  static ThemeData light();
  static ThemeData darkTheme();
  bool operator==(const ThemeData&) const = default;
};

class AppTheme : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool isDarkTheme READ isDarkTheme NOTIFY changed)
  Q_PROPERTY(kelvu::ThemeData theme READ theme NOTIFY changed)
  Q_PROPERTY(kelvu::ThemeData lightTheme READ lightTheme CONSTANT)
  Q_PROPERTY(kelvu::ThemeData darkTheme READ darkTheme CONSTANT)
  Q_PROPERTY(QString locale READ locale NOTIFY changed)
 public:
  AppTheme(std::shared_ptr<TerminalThemeModeSource> terminals,
           std::shared_ptr<StorageHelper> settings, QObject* parent = nullptr);

  bool isDarkTheme() const { return m_isDarkTheme; }
  const ThemeData& theme() const { return m_isDarkTheme ? m_dark : m_light; }
  const ThemeData& lightTheme() const { return m_light; }
  const ThemeData& darkTheme() const { return m_dark; }

  // The stored language code when there is one, else the one chosen in this run ("ru" at first).
  QString locale() const;

  // Reads the first terminal row's theme mode; a failure leaves the theme as it is.
  QCoro::Task<> init();

  Q_INVOKABLE void setLightTheme();
  Q_INVOKABLE void setDarkTheme();
  Q_INVOKABLE void toggleTheme();
  // Switches the language now and stores it; a failed write still switches it for this run.
  QCoro::Task<> changeLang(QString languageCode);
  Q_INVOKABLE void changeLanguage(const QString& languageCode);
  // The settings were wiped: the language chosen in this run goes with them, and the screens
  // speak the first one again until another is chosen.
  void forgetChosenLanguage();

 signals:
  void changed();

 private:
  std::shared_ptr<TerminalThemeModeSource> m_terminals;
  std::shared_ptr<StorageHelper> m_settings;
  ThemeData m_light = ThemeData::light();
  ThemeData m_dark = ThemeData::darkTheme();
  bool m_isDarkTheme = false;
  static inline const QString kFirstLanguage = QStringLiteral("ru");
  QString m_locale = kFirstLanguage;
};

}  // namespace kelvu
