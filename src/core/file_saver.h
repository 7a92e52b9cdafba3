#pragma once
// The system's save-file dialog: the user picks where a file goes, and the bytes are written
// there. Answers the path written, or nothing when the dialog was cancelled; raises when no
// dialog can be shown or the file cannot be written.

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace kelvu {

class FileSaver {
 public:
  virtual ~FileSaver() = default;
  // `nameFilters` as the dialogs take them: "PNG image (*.png)". Empty bytes write nothing.
  virtual QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName,
                                                       QStringList nameFilters,
                                                       QByteArray bytes) = 0;
};

}  // namespace kelvu
