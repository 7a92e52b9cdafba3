/*
 * Words the notices shown after a save. The failure notices rethrow the given exception to learn
 * its type: FileNotSaved gets the detailed wording, anything else the general sentence with the
 * error's text.
 */
#include "core/utils/saved_file.h"

#include <QDir>
#include <QFileInfo>

#include "core/error_text.h"
#include "generated/messages.h"

namespace kelvu {

QString folderOfSavedFile(const QString& path) {
  return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString savedFileNotice(const QString& path) {
  return S::current().fileSavedIn(QFileInfo(path).fileName(), folderOfSavedFile(path));
}

// The base is initialised before the members, so its message is built before the strings are
// moved.
FileNotSaved::FileNotSaved(QString path, QString systemWords)
    : std::runtime_error(
          (QDir::toNativeSeparators(path) + QStringLiteral(": ") + systemWords).toStdString()),
      m_path(std::move(path)),
      m_systemWords(std::move(systemWords)) {}

// The pointer must not be null: rethrowing a null one is undefined behaviour.
std::optional<QString> notSavedNotice(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const FileNotSaved& e) {
    return S::current().fileNotSavedIn(QFileInfo(e.path()).fileName(), folderOfSavedFile(e.path()),
                                       e.systemWords());
  } catch (...) {
  }
  return std::nullopt;
}

QString fileNotSavedNotice(const std::exception_ptr& error) {
  return notSavedNotice(error).value_or(S::current().errorSavingFile() + QStringLiteral(": ") +
                                        errorText(error));
}

}  // namespace kelvu
