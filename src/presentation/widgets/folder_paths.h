#pragma once
// The folders of the application's own file dialogs: the folder above the one shown, the folder
// a path typed by the user names, and what a name in a folder already is.

#include <QObject>
#include <QString>
#include <QUrl>

namespace kelvu {

class FolderPaths : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // The folder above `folder`; empty for the file system's root.
  Q_INVOKABLE static QUrl parentOf(const QUrl& folder);
  // The folder `typed` names: a full path, "~" for the home folder, or a path from `from`. Empty
  // when no folder is there (nothing, a file, or nothing that can be read).
  Q_INVOKABLE static QUrl resolve(const QUrl& from, const QString& typed);
  // The folder's path as the user reads and types it.
  Q_INVOKABLE static QString pathOf(const QUrl& folder);
  // The file `name` in `folder`.
  Q_INVOKABLE static QUrl fileIn(const QUrl& folder, const QString& name);
  // What `name` is in `folder` as the disk has it now, hidden or not: "folder", "file", or ""
  // when there is nothing of that name.
  Q_INVOKABLE static QString entryKind(const QUrl& folder, const QString& name);
};

}  // namespace kelvu
