import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import "placeholder_texts.js" as Messages

// Holds the place of a page whose feature is not built yet. A route with children shows them
// below its bar.
Page {
    id: page
    property var route
    readonly property var palette_: app.theme.theme
    readonly property bool nested: route && route.childRouter !== null
    objectName: "page_" + (route ? route.name : "")
    background: Rectangle { color: page.palette_.scaffoldBackground }

    // A page around nested pages shows only them; the innermost page carries the bar.
    header: page.nested ? null : bar
    ToolBar {
        id: bar
        Material.background: page.palette_.surface
        Material.foreground: page.palette_.onSurface
        Material.elevation: 2
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            ToolButton {
                text: "\u2039"
                font.pixelSize: 28
                visible: app.router.root.depth > 1
                onClicked: app.router.pop()
            }
            Label {
                text: page.route ? Messages.routeTitle(page.route.name, app.theme.locale) : ""
                font.pixelSize: 20
                font.weight: Font.DemiBold
                elide: Label.ElideRight
                Layout.fillWidth: true
                Layout.leftMargin: 8
            }
            Label {
                text: page.route ? page.route.path : ""
                opacity: 0.6
                visible: page.width > 500
            }
        }
    }

    RouterView {
        anchors.fill: parent
        visible: page.nested
        router: page.nested ? page.route.childRouter : null
    }

    Pane {
        visible: !page.nested
        anchors.centerIn: parent
        width: Math.min(page.width - 32, 480)
        padding: 24
        Material.elevation: 2
        Material.background: page.palette_.card
        background: Rectangle {
            color: page.palette_.card
            radius: 12
            border.color: page.palette_.border
            border.width: 0.5
        }
        ColumnLayout {
            width: parent.width
            spacing: 12
            Label {
                text: page.route ? Messages.routeTitle(page.route.name, app.theme.locale) : ""
                font.pixelSize: 22
                font.weight: Font.Bold
                wrapMode: Label.Wrap
                Layout.fillWidth: true
            }
            Label {
                text: Messages.t("pageInPreparation", app.theme.locale)
                wrapMode: Label.Wrap
                opacity: 0.75
                Layout.fillWidth: true
            }
            Label {
                visible: page.route && page.route.argsText.length > 0
                text: page.route ? page.route.argsText : ""
                font.pixelSize: 12
                wrapMode: Label.WrapAnywhere
                opacity: 0.6
                Layout.fillWidth: true
            }
        }
    }
}
