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
    // A tab pressed by the user. The page keeps the choice: the bar itself starts again at the
    // first tab whenever a layout makes it anew, so its own index is not reported.
    signal tabChosen(int index)

    // The chosen tab's title is drawn in the accent: the green as text reads on the theme.
    Material.accent: WidgetPalette.accentText(bar.dark)
    implicitHeight: 48

    // The tab to show, as the page keeps it.
    property int chosen: 0
    onChosenChanged: setCurrentIndex(chosen)

    Repeater {
        id: buttons

        // Adding the tabs moves the index to the first one: take the chosen one once all are in.
        onItemAdded: (index) => {
            if (index === buttons.count - 1) Qt.callLater(() => bar.setCurrentIndex(bar.chosen))
        }
        model: [S.mainData, S.balance]
        TabButton {
            required property string modelData
            required property int index
            objectName: index === 0 ? "mainDataTab" : "balanceTab"
            onClicked: bar.tabChosen(index)
            text: modelData
            width: bar.isMobile ? Math.max(implicitWidth + 16, bar.width / 2) : undefined
            font.pixelSize: bar.isDesktop ? 15 : 14
            font.weight: bar.currentIndex === index ? 600 : 400
            Material.foreground: bar.currentIndex === index
                                 ? WidgetPalette.accentText(bar.dark)
                                 : WidgetPalette.withAlpha(WidgetPalette.onSurface(bar.dark), 0.6)
        }
    }

    // Drawn behind the tabs: an item among the tabs would be taken for a tab.
    background: Rectangle {
        color: bar.isMobile ? WidgetPalette.card(bar.dark) : "transparent"
        Rectangle {
            visible: !bar.isMobile
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
        }
    }
}
