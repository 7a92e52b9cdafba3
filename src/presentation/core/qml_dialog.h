#pragma once
// Shows a dialog made in QML (one of the Qt Quick dialogs, or one of ours with the same open(),
// accepted() and rejected()) over the application's active window and waits for the answer.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace kelvu {

// Makes the dialog from `qml` with `properties`, names it `objectName` while it is open and
// answers its `resultProperty` once accepted; nothing when it was rejected or its window
// closed. Raises when there is no window to show it over or it cannot be made.
QCoro::Task<std::optional<QUrl>> runQmlDialog(QByteArray qml, QVariantMap properties,
                                              QString objectName, QByteArray resultProperty);

}  // namespace kelvu
