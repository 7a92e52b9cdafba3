import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.Clients
import "qrc:/presentation/client"

// One customer to choose: picture, name with the balance chip, phone and gender.
ItemDelegate {
    id: tile
    required property var model
    required property int index
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool negative: !(model.balance >= 0)
    // Kept from creation: a row replaced by a newer list leaves its tile without data for a
    // moment, and a tap then must still name the customer shown.
    property string clientId: ""
    Component.onCompleted: clientId = model.id
    signal chosen()

    objectName: "clientTile_" + model.id
    focusPolicy: Qt.StrongFocus
    highlighted: ListView.isCurrentItem && ListView.view.activeFocus
    onClicked: chosen()
    Accessible.name: model.fullName
    topPadding: 10
    bottomPadding: 10

    contentItem: RowLayout {
        spacing: 12
        ClientAvatar {
            radius: 22
            client: tile.model
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: tile.model.firstName + " " + tile.model.lastName
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
                Rectangle {
                    objectName: "balanceChip"
                    implicitWidth: chipText.implicitWidth + 14
                    implicitHeight: 22
                    radius: 11
                    color: WidgetPalette.withAlpha(tile.negative ? WidgetPalette.red : WidgetPalette.green, 0.12)
                    Label {
                        id: chipText
                        objectName: "balanceChipText"
                        anchors.centerIn: parent
                        text: Format.money(tile.model.balance)
                        font.pixelSize: 12
                        font.bold: true
                        color: tile.negative ? WidgetPalette.red : WidgetPalette.green
                    }
                }
                Item { Layout.fillWidth: true }
            }
            Row {
                spacing: 6
                SvgGenImage {
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    path: "qrc:/presentation/client/icons/phone.svg"
                    color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                }
                Label {
                    text: tile.model.phoneNumber !== "" ? tile.model.phoneNumber : S.notSpecified
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
            Row {
                spacing: 6
                SvgGenImage {
                    width: 14
                    height: 14
                    anchors.verticalCenter: parent.verticalCenter
                    path: tile.model.gender === 1 ? "qrc:/presentation/client/icons/male.svg"
                        : tile.model.gender === 2 ? "qrc:/presentation/client/icons/female.svg"
                        : "qrc:/presentation/client/icons/person_outline.svg"
                    color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                }
                Label {
                    text: tile.model.gender === 1 ? S.male : tile.model.gender === 2 ? S.female : S.notSpecified
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }
        }
        SvgGenImage {
            width: 18
            height: 18
            path: "qrc:/presentation/client/icons/arrow_back.svg"
            rotation: 180
            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
        }
    }
}
