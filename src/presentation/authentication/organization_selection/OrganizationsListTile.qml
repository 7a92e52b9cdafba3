import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import Kelvu.Widgets

// One organisation: its name and a badge of its status.
SelectionTile {
    id: tile
    property var organization: ({})
    icon_: "business"
    name: organization.name || ""
    shadow: true

    readonly property color badgeColor: organization.status === "active" ? WidgetPalette.green
        : organization.status === "onModerate" ? WidgetPalette.grey : WidgetPalette.red

    Rectangle {
        objectName: "statusBadge"
        width: badge.implicitWidth + 12
        height: badge.implicitHeight + 4
        radius: 4
        color: tile.badgeColor
        Label {
            id: badge
            anchors.centerIn: parent
            text: tile.organization.status ? S.text(tile.organization.status) : ""
            color: "#FFFFFF"
            font.pixelSize: 11
        }
    }
}
