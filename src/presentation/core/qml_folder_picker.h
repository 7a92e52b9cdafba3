#pragma once
// The application's own folder picker (FolderPickerDialog, on the shared dialog frame), shown
// over the application's active window.

#include "core/folder_picker.h"

namespace kelvu {

class QmlFolderPicker : public FolderPicker {
 public:
  // The object name of the dialog while it is open.
  static constexpr const char* kObjectName = "folderPicker";

  QCoro::Task<std::optional<QString>> pickFolder() override;
};

}  // namespace kelvu
