#pragma once
// The folder picker of the Qt Quick dialogs (the platform's own dialog where it has one),
// shown over the application's active window.

#include "core/folder_picker.h"

namespace kelvu {

class QmlFolderPicker : public FolderPicker {
 public:
  // The object name of the dialog while it is open.
  static constexpr const char* kObjectName = "folderPicker";

  QCoro::Task<std::optional<QString>> pickFolder() override;
};

}  // namespace kelvu
