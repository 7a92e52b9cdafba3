import QtQuick
import QtQuick.Controls.Material.impl

// A light shadow under an item (used as its layer effect).
ElevationEffect {
    elevation: 2
}
