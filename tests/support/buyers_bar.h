#pragma once
// What a cashier would take for a broken buyers bar, as the window stands.

#include <QQuickWindow>
#include <QStringList>

namespace kelvu::test {

// One line per fault, empty when the bar is whole or not shown: a buyer shown in part at an end
// of the strip; the selected buyer out of sight; an arrow shown with nothing beyond it on its
// side, shown active with nothing there, or missing where buyers lie beyond; the profile or New
// Buyer not whole inside the window, or lying over the strip.
QStringList buyersBarFaults(QQuickWindow& window);

}  // namespace kelvu::test
