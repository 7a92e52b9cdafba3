import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages

// The search bar of the sales screen: the product search, the theme button and the lock button,
// with the two hotkeys that do what the buttons do.
Item {
    id: bar
    objectName: "searchBar"
    property var terminal
    readonly property var palette_: app.theme.theme
    readonly property bool desktopOs: Qt.platform.os === "linux" || Qt.platform.os === "windows"
                                      || Qt.platform.os === "osx"
    // Measured after the first frame; the buttons have no size until then.
    property real fieldHeight: 0
    implicitHeight: Math.max(field.implicitHeight, 44)

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            id: fieldBox
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.fillHeight: true
            radius: 12
            color: bar.palette_.card
            border.width: field.activeFocus ? 1.5 : 1
            border.color: field.activeFocus ? Material.primary
                                            : WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)

            CustomSearchField {
                id: field
                objectName: "searchField"
                anchors.fill: parent
                hintText: S.nameBarcodeCategory
                focus: true
                // Every change of the text is a search, a typed one or one set from outside.
                onTextChanged: if (text !== bar.terminal.searchText) bar.terminal.search(text)
                onClearRequested: {
                    field.clear()
                    field.forceActiveFocus()
                }
            }
        }
        // On a desktop the field takes half of what the buttons leave; a narrow window gives it
        // all of it, or it would be too short to read.
        Item {
            readonly property bool half: bar.desktopOs && bar.width >= 600
            Layout.fillWidth: half
            Layout.preferredWidth: half ? 1 : 10
            Layout.fillHeight: true
        }

        HeaderIconButton {
            objectName: "themeButton"
            buttonHeight: bar.fieldHeight
            iconName: app.theme.isDarkTheme ? "light_mode" : "dark_mode"
            tip: S.switchTheme
            tipKeys: bar.terminal.themeHotkeyText
            pressAction: function() { bar.terminal.toggleTheme() }
        }
        Item { implicitWidth: 8 }
        HeaderIconButton {
            objectName: "lockButton"
            buttonHeight: bar.fieldHeight
            iconName: "lock"
            tip: S.lockScreen
            tipKeys: bar.terminal.lockHotkeyText
            text: S.lockScreen
            pressAction: function() { bar.terminal.lock() }
        }
    }

    // The text set elsewhere (the other layout's bar, the screen itself) shows here too.
    Connections {
        target: bar.terminal
        function onSearchTextChanged() {
            if (field.text !== bar.terminal.searchText) field.text = bar.terminal.searchText
        }
        function onSearchFocusRequested() { field.forceActiveFocus() }
    }

    Component.onCompleted: {
        field.text = bar.terminal.searchText
        field.forceActiveFocus()
        Qt.callLater(function() {
            bar.fieldHeight = fieldBox.height
            bar.terminal.registerHotkeys()
        })
    }
    Component.onDestruction: bar.terminal.unregisterHotkeys()
}
