import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The two tabs, Main Data and Balance: fixed over a thin line on wide windows, scrollable on
// the card colour on narrow ones.
TabBar {
    id: bar
    property bool isMobile: false
    property bool isDesktop: true
    readonly property bool dark: Material.theme === Material.Dark

    Material.background: isMobile ? WidgetPalette.card(dark) : "transparent"
    Material.accent: Material.primary
    implicitHeight: 48

    Repeater {
        model: [S.mainData, S.balance]
        TabButton {
            required property string modelData
            required property int index
            objectName: index === 0 ? "mainDataTab" : "balanceTab"
            text: modelData
            width: bar.isMobile ? Math.max(implicitWidth + 16, bar.width / 2) : undefined
            font.pixelSize: bar.isDesktop ? 15 : 14
            font.weight: bar.currentIndex === index ? 600 : 400
            Material.foreground: bar.currentIndex === index
                                 ? bar.Material.primary
                                 : WidgetPalette.withAlpha(WidgetPalette.onSurface(bar.dark), 0.6)
        }
    }

    Rectangle {
        visible: !bar.isMobile
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
    }
}
