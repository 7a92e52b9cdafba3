#pragma once
// The start of the user interface, apart from the root view's class: main() need not compile
// the headers of every state holder the root view keeps.

class QQmlApplicationEngine;

namespace kelvu {

// Loads the root view into the engine and makes sure its window is shown and listed in the
// taskbar. Returns false when the root view failed to load.
bool runRootView(QQmlApplicationEngine& engine);

}  // namespace kelvu
