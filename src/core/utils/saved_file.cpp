#include "core/utils/saved_file.h"

#include <QDir>
#include <QFileInfo>

#include "generated/messages.h"

namespace kelvu {

QString folderOfSavedFile(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString savedFileNotice(const QString& path) {
  return S::current().fileSavedIn(QFileInfo(path).fileName(), folderOfSavedFile(path));
}

}  // namespace kelvu
