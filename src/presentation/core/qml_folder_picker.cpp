#include "presentation/core/qml_folder_picker.h"

#include <QDir>
#include <QStandardPaths>

#include "presentation/core/qml_dialog.h"

namespace kelvu {

QCoro::Task<std::optional<QString>> QmlFolderPicker::pickFolder() {
  // It opens on the user's documents folder, or the home folder without one.
  QString start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  const auto folder = co_await runQmlDialog(
      "import Kelvu.Widgets\nFolderPickerDialog {}",
      {{QStringLiteral("folder"), QUrl::fromLocalFile(start)}}, QString::fromLatin1(kObjectName),
      QByteArrayLiteral("selectedFolder"));
  if (!folder) co_return std::nullopt;
  co_return folder->isLocalFile() ? folder->toLocalFile() : folder->toString();
}

}  // namespace kelvu
