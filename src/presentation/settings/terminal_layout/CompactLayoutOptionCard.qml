import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import QtQuick.Controls.Material.impl
import ".."

// One tile layout to choose: icon, name, description and, when chosen, a check mark.
AbstractButton {
    id: root
    // 0 gridLarge, 1 gridSmall, 2 listHorizontal, 3 compact, 4 modern.
    property int layoutValue: 0
    property bool isSelected: false
    // Tells a category card from a product card; both read their value by the same index.
    property bool isCategory: false

    readonly property var names: ["gridLarge", "gridSmall", "listHorizontal", "compact", "modern"]
    readonly property var icons: ["grid_view", "grid_on", "view_list", "view_compact", "dashboard"]
    readonly property string key: names[layoutValue] || ""
    readonly property bool dark: Material.theme === Material.Dark

    objectName: (isCategory ? "categoryLayout_" : "productLayout_") + key
    text: key === "" ? "" : S[key]
    // A screen reader says which layout is the chosen one, and a walk through the settings knows
    // its press was taken. Not checkable, so a press does not flip it, the holder does. When a
    // reader connects, the button writes its own checkable (false) over the declared one: kept
    // true.
    Accessible.checkable: true
    Accessible.onCheckableChanged: Accessible.checkable = true
    Accessible.checked: isSelected
    checked: isSelected
    hoverEnabled: true
    padding: 10

    background: Rectangle {
        radius: 10
        color: root.isSelected ? Qt.tint(app.theme.theme.card, WidgetPalette.withAlpha(root.Material.primary, 0.08))
                               : root.hovered || root.visualFocus ? Qt.tint(app.theme.theme.card, WidgetPalette.withAlpha(root.Material.primary, 0.03))
                                                                  : app.theme.theme.card
        border.width: root.isSelected ? 2 : 1
        border.color: root.isSelected ? root.Material.primary
                                      : WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
        layer.enabled: Effects.drawn
        layer.effect: ElevationShadow { elevation: root.isSelected ? 1 : 0 }
        Behavior on color { ColorAnimation { duration: 200 } }
        // The card with the keyboard, chosen or not, has a ring around its frame, since the
        // frame already tells the chosen one: Tab shows where Space would land.
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            anchors.margins: -4
            radius: parent.radius + 4
            color: "transparent"
            border.width: 2
            border.color: root.Material.primary
            visible: root.visualFocus
        }
    }

    contentItem: Item {
        // As high as the name and its description need, so a long description takes a second
        // line instead of being cut. The texts keep the same width and weight whether the card
        // is chosen or not, so choosing one moves no card.
        implicitHeight: Math.max(tile.height, texts.implicitHeight)
        Rectangle {
            id: tile
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            radius: 8
            color: root.isSelected ? root.Material.primary : WidgetPalette.withAlpha(root.Material.primary, 0.1)
            Behavior on color { ColorAnimation { duration: 200 } }
            SettingsIcon {
                anchors.centerIn: parent
                width: 18
                height: 18
                name: root.icons[root.layoutValue] || ""
                color: root.isSelected ? "#FFFFFF" : WidgetPalette.accentText(root.dark)
            }
        }
        Column {
            id: texts
            anchors.left: tile.right
            anchors.leftMargin: 10
            anchors.right: check.left
            anchors.rightMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1
            Label {
                width: parent.width
                text: root.key === "" ? "" : S[root.key]
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.isSelected ? WidgetPalette.accentText(root.dark) : WidgetPalette.onSurface(root.dark)
            }
            Label {
                width: parent.width
                text: root.key === "" ? "" : S[root.key + "Description"]
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
                font.pixelSize: 12
                color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.6)
            }
        }
        SettingsIcon {
            id: check
            opacity: root.isSelected ? 1 : 0
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            name: "check_circle"
            color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
        }
    }
}
