/*
 * Turns a signal-based QML dialog into a coroutine that yields one URL or nothing. runQmlDialog()
 * finds a window with a QML engine, builds the dialog from source text in that engine and suspends
 * until a DialogAnswer reports accepted, rejected or destroyed. The dialog belongs to the window
 * and is watched through a QPointer, since it may be deleted during the wait.
 */
#include "presentation/core/qml_dialog.h"

#include <qcoro/qcorosignal.h>

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <memory>
#include <stdexcept>

namespace kelvu {

namespace {

// The window to show the dialog over: the focused one, else the first visible QML window.
QQuickWindow* activeWindow() {
  // A window not made by QML has no engine, and the dialog's component cannot be built without
  // one.
  if (auto* focused = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow()))
    if (qmlEngine(focused)) return focused;
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (auto* quick = qobject_cast<QQuickWindow*>(w);
        quick && quick->isVisible() && qmlEngine(quick))
      return quick;
  return nullptr;
}

// Collects the dialog's answer.
class DialogAnswer : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool accepted = false;

 public slots:
  void accept() {
    accepted = true;
    emit answered();
  }
  void reject() { emit answered(); }

 signals:
  void answered();
};

}  // namespace

QCoro::Task<std::optional<QUrl>> runQmlDialog(QByteArray qml, QVariantMap properties,
                                              QString objectName, QByteArray resultProperty) {
  QQuickWindow* window = activeWindow();
  if (!window) throw std::runtime_error("no window to show the dialog over");
  QQmlComponent component(qmlEngine(window));
  // The URL names the source in error messages and is the base for relative paths. A compile error
  // shows up below as a null dialog.
  component.setData(qml, QUrl(QStringLiteral("qrc:/") + objectName + QStringLiteral(".qml")));
  properties.insert(QStringLiteral("parentWindow"),
                    QVariant::fromValue(static_cast<QWindow*>(window)));
  QPointer<QObject> dialog = component.createWithInitialProperties(properties);
  if (!dialog) throw std::runtime_error(component.errorString().trimmed().toStdString());
  // As the window's child, the dialog is destroyed with it, and its destroyed() signal then ends
  // the wait.
  dialog->setParent(window);
  dialog->setObjectName(objectName);

  auto answer = std::make_unique<DialogAnswer>();
  // The dialog's C++ class is not known here, so the signals are connected by name at run time.
  QObject::connect(dialog, SIGNAL(accepted()), answer.get(), SLOT(accept()));
  QObject::connect(dialog, SIGNAL(rejected()), answer.get(), SLOT(reject()));
  // A window closed with its dialog open counts as cancelled.
  QObject::connect(dialog, SIGNAL(destroyed()), answer.get(), SLOT(reject()));
  QMetaObject::invokeMethod(dialog, "open");
  co_await qCoro(answer.get(), &DialogAnswer::answered);
  // Null means the dialog was destroyed during the wait, so its properties must not be read.
  if (!dialog) co_return std::nullopt;
  const bool accepted = answer->accepted;
  const QUrl result = dialog->property(resultProperty.constData()).toUrl();
  // Deletion is deferred because the coroutine may have been resumed from within one of the
  // dialog's own signals. The answer object dies with the coroutine, so the later destroyed() has
  // no receiver left.
  dialog->deleteLater();
  if (!accepted || result.isEmpty()) co_return std::nullopt;
  co_return result;
}

}  // namespace kelvu

#include "qml_dialog.moc"
