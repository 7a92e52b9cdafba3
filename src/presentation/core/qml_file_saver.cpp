/*
 * Asks for a target path with a QML dialog and then writes the bytes there. A cancelled dialog
 * gives nullopt, while a failed write throws, so a caller can tell the two apart.
 */
#include "presentation/core/qml_file_saver.h"

#include <QDir>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <stdexcept>

#include "core/utils/saved_file.h"
#include "presentation/core/qml_dialog.h"

namespace kelvu {

QCoro::Task<std::optional<QString>> QmlFileSaver::saveFile(QString title, QString suggestedName,
                                                           QStringList nameFilters,
                                                           QByteArray bytes) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The standard location can be empty or name a folder that does not exist.
  if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
  const auto chosen = co_await runQmlDialog(
      "import Kelvu.Widgets\nFileSaveDialog {}",
      {{QStringLiteral("title"), title},
       {QStringLiteral("nameFilters"), nameFilters},
       {QStringLiteral("folder"), QUrl::fromLocalFile(folder)},
       {QStringLiteral("fileName"), suggestedName}},
      QString::fromLatin1(kObjectName), QByteArrayLiteral("selectedFile"));
  if (!chosen) co_return std::nullopt;
  const QString path = chosen->isLocalFile() ? chosen->toLocalFile() : chosen->toString();
  // With no bytes the chosen path is returned and no file is created or changed.
  if (bytes.isEmpty()) co_return path;
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only in commit(). If opening,
  // writing or committing fails, an existing file at the path keeps its content.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw FileNotSaved(path, file.errorString());
  co_return path;
}

}  // namespace kelvu
