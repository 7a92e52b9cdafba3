#pragma once
// What the cashier sees when start-up cannot go on: a small window that says what failed in
// plain words, names the file concerned, and closes the application (with exit status 1).
// Nothing here touches the file: a damaged settings file stays as it is for recovery.

#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>
#include <exception>
#include <functional>

namespace kelvu {

struct StartupFailure {
  enum class Reason {
    SettingsFileDamaged,
    SettingsFileUnreadable,
    SecretStoreUnreadable,
    CertificateUnreadable,
    Other,
  };
  Reason reason = Reason::Other;
  // The file concerned; empty when the failure concerns none.
  QString file;
  // The error's own text, for the administrator.
  QString detail;

  // The reason in plain words, in the current language.
  QString message() const;
};

StartupFailure describeStartupFailure(const std::exception_ptr& error);

// The failure as the window's QML reads it.
class StartupFailureView : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString file READ file CONSTANT)
  Q_PROPERTY(QString detail READ detail CONSTANT)
  Q_PROPERTY(bool dark READ dark CONSTANT)
 public:
  explicit StartupFailureView(StartupFailure failure, QObject* parent = nullptr)
      : QObject(parent), m_failure(std::move(failure)) {}
  QString message() const { return m_failure.message(); }
  QString file() const { return m_failure.file; }
  // Shown where the message alone does not say what went wrong.
  QString detail() const;
  // The theme is kept with the data that could not be opened: the window follows the system's
  // colours instead.
  bool dark() const;

 private:
  StartupFailure m_failure;
};

// Loads the messages in the language the settings name (or the system's, or Russian) and shows
// the window; `closed` runs once it has been closed (the program then ends with status 1).
// Returns false when the window could not be shown.
bool showStartupFailure(QQmlApplicationEngine& engine, const StartupFailure& failure,
                        std::function<void()> closed);

}  // namespace kelvu
