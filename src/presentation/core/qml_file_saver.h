#pragma once
// The application's own save-file dialog (FileSaveDialog, on the shared dialog frame), shown over
// the application's active window, opening in the user's pictures folder with the suggested
// name; the bytes are written atomically to the chosen path.

#include "core/file_saver.h"

namespace kelvu {

class QmlFileSaver : public FileSaver {
 public:
  // The object name of the dialog while it is open.
  static constexpr const char* kObjectName = "fileSaver";

  QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                               QStringList nameFilters, QByteArray bytes) override;
};

}  // namespace kelvu
