#include "presentation/core/qml_folder_picker.h"

#include "presentation/core/qml_dialog.h"

namespace kelvu {

QCoro::Task<std::optional<QString>> QmlFolderPicker::pickFolder() {
  const auto folder =
      co_await runQmlDialog("import QtQuick.Dialogs\nFolderDialog {}", {},
                            QString::fromLatin1(kObjectName), QByteArrayLiteral("selectedFolder"));
  if (!folder) co_return std::nullopt;
  co_return folder->isLocalFile() ? folder->toLocalFile() : folder->toString();
}

}  // namespace kelvu
