#pragma once
#include <QString>
#include <QtGlobal>

namespace kelvu::test {
QString sourceDir();
QString binaryDir();
// The Python the build runs the code generators with.
QString pythonProgram();
// The shared fixtures beside the project (../shared/fixtures).
inline QString fixturesDir() { return sourceDir() + QStringLiteral("/../shared/fixtures"); }
// Where tests save screenshots for a person to look at: KELVU_SHOT_DIR when set, else
// "screenshots" in the build folder.
QString screenshotDir();
// The permission bits of a file or folder (0644, 0700, ...); 0 when it does not exist.
unsigned fileMode(const QString& path);
}  // namespace kelvu::test
