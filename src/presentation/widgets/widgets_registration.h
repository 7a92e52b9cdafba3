#pragma once

namespace kelvu {

// Makes the shared controls importable as "import Kelvu.Widgets": the C++ types and every
// QML file of this folder. Runs by itself when the application object is made; safe to call
// again.
void registerWidgetTypes();

}  // namespace kelvu
