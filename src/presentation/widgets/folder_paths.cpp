/*
 * Turns folder URLs and typed paths into local paths and back for file dialogs, asking the disk on
 * each call and keeping no state. An empty result means there is nothing to go to.
 */
#include "presentation/widgets/folder_paths.h"

#include <QDir>
#include <QFileInfo>

namespace kelvu {

QUrl FolderPaths::parentOf(const QUrl& folder) {
  if (!folder.isLocalFile()) return {};
  QDir dir(folder.toLocalFile());
  if (dir.isRoot() || !dir.cdUp()) return {};
  return QUrl::fromLocalFile(dir.absolutePath());
}

QUrl FolderPaths::resolve(const QUrl& from, const QString& typed) {
  QString path = typed.trimmed();
  if (path.isEmpty()) return {};
  // Only the user's own home is expanded: "~/docs" keeps "/docs" after it, while "~anna" is
  // treated as a relative name.
  if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
    path = QDir::homePath() + path.mid(1);
  else if (QDir::isRelativePath(path) && from.isLocalFile())
    path = QDir(from.toLocalFile()).filePath(path);
  const QFileInfo found(QDir::cleanPath(path));
  if (!found.isDir() || !found.isReadable()) return {};
  return QUrl::fromLocalFile(found.absoluteFilePath());
}

QString FolderPaths::pathOf(const QUrl& folder) {
  return folder.isLocalFile() ? QDir::toNativeSeparators(folder.toLocalFile()) : folder.toString();
}

QUrl FolderPaths::fileIn(const QUrl& folder, const QString& name) {
  return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

QString FolderPaths::entryKind(const QUrl& folder, const QString& name) {
  const QFileInfo entry(QDir(folder.toLocalFile()).filePath(name));
  // exists() follows links, so a link whose target is gone needs the second test; its name is
  // still taken and counts as a "file".
  if (!entry.exists() && !entry.isSymLink()) return {};
  return entry.isDir() ? QStringLiteral("folder") : QStringLiteral("file");
}

}  // namespace kelvu

#include "moc_folder_paths.cpp"
