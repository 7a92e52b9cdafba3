#include "startup_failure.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QQmlContext>
#include <QQuickWindow>

#include "core/error_text.h"
#include "core/http_overrides.h"
#include "core/injector.h"
#include "core/storage/secure_storage_service.h"
#include "core/storage/storage_helper.h"
#include "generated/messages.h"
#include "presentation/widgets/widgets_registration.h"

namespace kelvu {

namespace {

// The stored language when the settings could be read, else the system's where it is one of
// ours, else the application's default.
QString failureLanguage() {
  auto& injector = appInjector();
  if (injector.isRegistered<SecureStorageService>()) {
    const auto stored = injector.get<SecureStorageService>()->getString(StorageKeys::language);
    if (stored && S::isSupported(QLocale(*stored))) return *stored;
  }
  const QLocale system;
  if (S::isSupported(system)) return system.name().section(QLatin1Char('_'), 0, 0);
  return QStringLiteral("ru");
}

}  // namespace

StartupFailure describeStartupFailure(const std::exception_ptr& error) {
  StartupFailure failure;
  failure.detail = errorText(error);
  try {
    std::rethrow_exception(error);
  } catch (const SecureStoreError& e) {
    failure.file = e.file();
    switch (e.kind()) {
      case SecureStoreError::Kind::FileDamaged:
        failure.reason = StartupFailure::Reason::SettingsFileDamaged;
        break;
      case SecureStoreError::Kind::FileUnreadable:
        failure.reason = StartupFailure::Reason::SettingsFileUnreadable;
        break;
      case SecureStoreError::Kind::Store:
      case SecureStoreError::Kind::Locked:
        failure.reason = StartupFailure::Reason::SecretStoreUnreadable;
        break;
    }
  } catch (const CertificateAssetError&) {
    failure.reason = StartupFailure::Reason::CertificateUnreadable;
    failure.file = QString::fromLatin1(CertificateAssetError::kFile);
  } catch (...) {
  }
  return failure;
}

QString StartupFailure::message() const {
  const S& s = S::current();
  switch (reason) {
    case Reason::SettingsFileDamaged:
      return s.startupSettingsFileDamaged();
    case Reason::SettingsFileUnreadable:
      return s.startupSettingsFileUnreadable();
    case Reason::SecretStoreUnreadable:
      return s.startupSecretStoreUnreadable();
    case Reason::CertificateUnreadable:
      return s.startupCertificateUnreadable();
    case Reason::Other:
      break;
  }
  return s.startupServicesFailed();
}

QString StartupFailureView::detail() const {
  // For a damaged file the message says it all; the error's own text would only repeat the path.
  if (m_failure.reason == StartupFailure::Reason::SettingsFileDamaged) return {};
  // A cause the till knows (a locked keyring, a full disk) in the user's language; any other in
  // its own words, for the administrator.
  return S::causeInWords(m_failure.detail);
}

bool StartupFailureView::dark() const {
  return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
}

bool showStartupFailure(QQmlApplicationEngine& engine, const StartupFailure& failure,
                        std::function<void()> closed) {
  S::load(failureLanguage());
  registerWidgetTypes();
  auto* view = new StartupFailureView(failure, &engine);
  engine.rootContext()->setContextProperty(QStringLiteral("failure"), view);
  // Closing the window is what ends the run, with the failure's status, not the last-window rule.
  QGuiApplication::setQuitOnLastWindowClosed(false);
  engine.load(QUrl(QStringLiteral("qrc:/qml/StartupFailureWindow.qml")));
  if (engine.rootObjects().isEmpty()) return false;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constLast());
  if (!window) return false;
  QObject::connect(window, &QQuickWindow::visibleChanged, window,
                   [closed = std::move(closed)](bool visible) {
                     if (!visible && closed) closed();
                   });
  window->show();
  window->raise();
  window->requestActivate();
  return true;
}

}  // namespace kelvu

#include "moc_startup_failure.cpp"
