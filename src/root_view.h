#pragma once

#include <QQmlApplicationEngine>

namespace kelvu {

// Loads the root view into the engine and makes sure its window is shown and listed in the
// taskbar. Returns false when the root view failed to load.
bool runRootView(QQmlApplicationEngine& engine);

}  // namespace kelvu
