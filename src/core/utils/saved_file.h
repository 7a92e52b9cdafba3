#pragma once
// What the notice after a save says of where the file went: the folder that holds it, written
// as the user types paths on this system.

#include <QString>

namespace kelvu {

// The folder of the saved file at `path`.
QString folderOfSavedFile(const QString& path);

// `cashiers_list.txt saved in "/home/ann/Documents"`, in the current language.
QString savedFileNotice(const QString& path);

}  // namespace kelvu
