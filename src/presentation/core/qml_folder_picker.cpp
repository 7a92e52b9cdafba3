#include "presentation/core/qml_folder_picker.h"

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

// The window to show the picker over: the focused one, else the first visible QML window.
QQuickWindow* activeWindow() {
  if (auto* focused = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow()))
    if (qmlEngine(focused)) return focused;
  for (QWindow* w : QGuiApplication::topLevelWindows())
    if (auto* quick = qobject_cast<QQuickWindow*>(w);
        quick && quick->isVisible() && qmlEngine(quick))
      return quick;
  return nullptr;
}

// Collects the dialog's answer.
class PickerAnswer : public QObject {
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

QCoro::Task<std::optional<QString>> QmlFolderPicker::pickFolder() {
  QQuickWindow* window = activeWindow();
  if (!window) throw std::runtime_error("no window to show the folder picker over");
  QQmlComponent component(qmlEngine(window));
  component.setData("import QtQuick.Dialogs\nFolderDialog {}",
                    QUrl(QStringLiteral("qrc:/folder_picker.qml")));
  QPointer<QObject> dialog = component.createWithInitialProperties(
      {{QStringLiteral("parentWindow"), QVariant::fromValue(static_cast<QWindow*>(window))}});
  if (!dialog) throw std::runtime_error(component.errorString().trimmed().toStdString());
  dialog->setParent(window);
  dialog->setObjectName(QString::fromLatin1(kObjectName));

  auto answer = std::make_unique<PickerAnswer>();
  QObject::connect(dialog, SIGNAL(accepted()), answer.get(), SLOT(accept()));
  QObject::connect(dialog, SIGNAL(rejected()), answer.get(), SLOT(reject()));
  // A window closed with its dialog open counts as cancelled.
  QObject::connect(dialog, SIGNAL(destroyed()), answer.get(), SLOT(reject()));
  QMetaObject::invokeMethod(dialog, "open");
  co_await qCoro(answer.get(), &PickerAnswer::answered);
  if (!dialog) co_return std::nullopt;
  const bool accepted = answer->accepted;
  const QUrl folder = dialog->property("selectedFolder").toUrl();
  dialog->deleteLater();
  if (!accepted || folder.isEmpty()) co_return std::nullopt;
  co_return folder.isLocalFile() ? folder.toLocalFile() : folder.toString();
}

}  // namespace kelvu

#include "qml_folder_picker.moc"
