import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/client"

// The customers found, counted in the header, one row each, built as they scroll into view.
Rectangle {
    id: root
    property var model: null
    property var bloc: null
    property bool compact: false
    readonly property bool dark: Material.theme === Material.Dark
    readonly property alias list: list

    radius: 12
    color: WidgetPalette.card(dark)
    border.width: 1
    border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.35)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        Label {
            objectName: "clientsCount"
            Layout.fillWidth: true
            Layout.margins: root.compact ? 12 : 16
            text: S.clientCount(root.model ? root.model.count : 0)
            font.pixelSize: root.compact ? 14 : 16
            font.weight: Font.Bold
        }
        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
        }
        ListView {
            id: list
            objectName: "clientsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.model
            spacing: 8
            topMargin: root.compact ? 8 : 12
            bottomMargin: root.compact ? 8 : 12
            leftMargin: root.compact ? 8 : 12
            rightMargin: root.compact ? 8 : 12
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: ClientListTile {
                required property var model
                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                bloc: root.bloc
                clientId: model.id
                firstName: model.firstName
                lastName: model.lastName
                phoneNumber: model.phoneNumber
                gender: model.gender
                status: model.status
                barcodeId: model.barcodeId
                qrCodeId: model.qrCodeId
                avatar: model.avatar
                balance: model.balance
                refused: model.refused
                unconfirmed: model.unconfirmed
            }
        }
    }
}
