#pragma once
// The system's folder picker: the folder the user chose, or nothing when the picker was
// cancelled. Raises when no picker can be shown.

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

namespace kelvu {

class FolderPicker {
 public:
  virtual ~FolderPicker() = default;
  virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
};

}  // namespace kelvu
