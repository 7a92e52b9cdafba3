#pragma once
// What the notice after a save says of where the file went, or why it did not: the folder that
// holds it, written as the user types paths on this system.

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

namespace kelvu {

// The folder of the saved file at `path`.
QString folderOfSavedFile(const QString& path);

// `cashiers_list.txt saved in "/home/ann/Documents"`, in the current language.
QString savedFileNotice(const QString& path);

// A file that could not be written where the user chose to save it: its path, and the
// operating system's words for why, which come in the system's language, not the user's.
class FileNotSaved : public std::runtime_error {
 public:
  FileNotSaved(QString path, QString systemWords);
  const QString& path() const { return m_path; }
  const QString& systemWords() const { return m_systemWords; }

 private:
  QString m_path;
  QString m_systemWords;
};

// For a save that failed as FileNotSaved: the file, the folder, the system's words marked as
// the system's, and what to do (choose another folder), in the current language. None for any
// other failure, which is no fault of the folder.
std::optional<QString> notSavedNotice(const std::exception_ptr& error);
// The notice of a file's save that failed: notSavedNotice(), else the error after the plain
// sentence.
QString fileNotSavedNotice(const std::exception_ptr& error);

}  // namespace kelvu
