/*
 * Makes the shared controls known to QML and puts their application-wide helpers in place, once
 * per process. The texts and the installed helpers come first, then the C++ types, and last the
 * QML files found in the resource folder, each registered under its file name. The run is
 * triggered as the application object is constructed; the root view asks for it again, which then
 * does nothing.
 */
#include "presentation/widgets/widgets_registration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QQmlEngine>

#include "generated/messages_qml.h"
#include "presentation/widgets/accessible_reach.h"
#include "presentation/widgets/button_accessibility.h"
#include "presentation/widgets/button_press_action.h"
#include "presentation/widgets/confirmation_controller.h"
#include "presentation/widgets/custom_notification.h"
#include "presentation/widgets/dashed_painters.h"
#include "presentation/widgets/enter_presses_buttons.h"
#include "presentation/widgets/focus_in_view.h"
#include "presentation/widgets/folder_paths.h"
#include "presentation/widgets/graphics_effects.h"
#include "presentation/widgets/item_accessibility.h"
#include "presentation/widgets/notice_cause.h"
#include "presentation/widgets/notification_queue.h"
#include "presentation/widgets/pagination.h"
#include "presentation/widgets/resizable_width.h"
#include "presentation/widgets/scan_target.h"
#include "presentation/widgets/secret_text_accessibility.h"
#include "presentation/widgets/shared_element.h"
#include "presentation/widgets/small_displays.h"
#include "presentation/widgets/stale_tap_guard.h"
#include "presentation/widgets/svg_gen_image.h"

namespace kelvu {

namespace {
constexpr auto kUri = "Kelvu.Widgets";

// The engine calls the factory when the singleton is first used and owns what it returns, so every
// engine gets an object of its own.
template <typename T>
void registerSingleton(const char* name) {
  qmlRegisterSingletonType<T>(kUri, 1, 0, name,
                              [](QQmlEngine*, QJSEngine*) -> QObject* { return new T; });
}
}  // namespace

void registerWidgetTypes() {
  static bool done = false;
  if (done) return;
  // Set before the work begins, so a later call, such as the one from AppWidget's constructor,
  // registers and installs nothing twice.
  done = true;
  // The controls take their texts from S.
  registerMessagesForQml();
  // Installed first, asked last: buttons and secret fields have interfaces of their own.
  installItemAccessibility();
  installButtonPressActions();
  installSecretTextAccessibility();
  installButtonAccessibility();
  NoticeCause::install();
  StaleTapGuard::install();
  EnterPressesButtons::install();
  FocusInView::install();

  registerSingleton<CustomNotification>("CustomNotification");
  registerSingleton<PaginationRules>("PaginationRules");
  registerSingleton<WidgetText>("WidgetText");
  registerSingleton<GraphicsEffects>("Effects");
  registerSingleton<FolderPaths>("FolderPaths");
  // QML can name the type, as for a property, but creating one fails with this text.
  qmlRegisterUncreatableType<NotificationQueue>(kUri, 1, 0, "NotificationQueue",
                                                QStringLiteral("use CustomNotification.queue"));
  qmlRegisterType<ConfirmationController>(kUri, 1, 0, "ConfirmationController");
  qmlRegisterType<ResizableWidthState>(kUri, 1, 0, "ResizableWidthState");
  qmlRegisterType<DashedLinePainter>(kUri, 1, 0, "DashedLinePainter");
  qmlRegisterType<DashedBorderPainter>(kUri, 1, 0, "DashedBorderPainter");
  qmlRegisterType<SvgGenImage>(kUri, 1, 0, "SvgGenImage");
  // Attached properties are reached through the type's name, so the type is registered although
  // QML cannot create one.
  qmlRegisterUncreatableType<ModalLayer>(kUri, 1, 0, "ModalLayer",
                                         QStringLiteral("an attached property only"));
  qmlRegisterUncreatableType<ScanTarget>(kUri, 1, 0, "ScanTarget",
                                         QStringLiteral("an attached property only"));
  qmlRegisterUncreatableType<FrontPage>(kUri, 1, 0, "FrontPage",
                                        QStringLiteral("an attached property only"));
  qmlRegisterUncreatableType<SharedElement>(kUri, 1, 0, "SharedElement",
                                            QStringLiteral("an attached property only"));
  qmlRegisterSingletonType<SharedElements>(kUri, 1, 0, "SharedElements",
                                           [](QQmlEngine*, QJSEngine*) -> QObject* {
                                             auto* one = &SharedElements::instance();
                                             // The engine would otherwise take the returned object
                                             // as its own and delete it when the engine goes,
                                             // though it belongs to instance().
                                             QQmlEngine::setObjectOwnership(
                                                 one, QQmlEngine::CppOwnership);
                                             return one;
                                           });

  // Every QML file of the folder is a type of the module; a file that starts with
  // "pragma Singleton" is a singleton.
  const QDir folder(QStringLiteral(":/presentation/widgets"));
  for (const QString& file : folder.entryList({QStringLiteral("*.qml")}, QDir::Files)) {
    // Cuts off ".qml": "Card.qml" gives the type name "Card".
    const QString name = file.chopped(4);
    const QUrl url(QStringLiteral("qrc:/presentation/widgets/") + file);
    QFile source(folder.filePath(file));
    const bool singleton = source.open(QIODevice::ReadOnly) &&
                           source.readLine().trimmed().startsWith("pragma Singleton");
    // Kept for the life of the process in case the registry holds on to the name.
    static QList<QByteArray> names;
    names.append(name.toUtf8());
    // A later append may move the list's entries, but the bytes behind constData() stay where they
    // are, so names given out earlier remain valid.
    const QByteArray& typeName = names.last();
    if (singleton)
      qmlRegisterSingletonType(url, kUri, 1, 0, typeName.constData());
    else
      qmlRegisterType(url, kUri, 1, 0, typeName.constData());
  }
}

}  // namespace kelvu

namespace {
// The macro builds a new identifier from the name it is given, so it needs an unqualified function
// rather than kelvu::registerWidgetTypes.
void registerAtStartup() { kelvu::registerWidgetTypes(); }
}  // namespace
Q_COREAPP_STARTUP_FUNCTION(registerAtStartup)
