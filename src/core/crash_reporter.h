#pragma once
// Crash reports to the crash-report endpoint, a setting. An empty endpoint turns reporting off.
// A report never carries tokens, PINs or passwords: its text is scrubbed before it leaves.

#include <QString>
#include <QUrl>
#include <functional>

namespace kelvu {

class CrashReporter {
 public:
  struct Options {
    // "https://<32 hex digits public key>@host/<numeric project id>"; empty = off.
    QString endpoint;
    double tracesSampleRate = 1.0;
    bool sendDefaultPersonalData = true;
  };

  static CrashReporter& instance();

  // Configures the reporter, then runs the application runner.
  void init(const Options& options, const std::function<void()>& runner);
  bool isEnabled() const { return m_storeUrl.isValid(); }
  QUrl storeUrl() const { return m_storeUrl; }

  // Sends one report in the background; does nothing when reporting is off.
  void captureException(const QString& message, const QString& source = {});

  // Removes bearer tokens, JWTs and values of password / pin / token fields.
  static QString scrub(const QString& text);

 private:
  QUrl m_storeUrl;
  QString m_publicKey;
  Options m_options;
};

}  // namespace kelvu
