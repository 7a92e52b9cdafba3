import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// A searchable list of the salesmen; a tap picks one.
DialogFrame {
    id: dialog
    objectName: "salesmanSelectionDialog"
    readonly property var matches: staff.matches

    signal selected(real salesmanId)

    title: S.salesman
    preferredWidth: 480

    SalesmanList {
        id: staff
        Component.onCompleted: load()
    }
    onOpened: search.forceActiveFocus()

    Rectangle {
        width: parent.width
        height: 46
        radius: 10
        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.15)
        CustomSearchField {
            id: search
            objectName: "salesmanSearch"
            anchors.fill: parent
            hintText: S.searchStaffMembers
            onChanged: text => staff.search = text
            onClearRequested: {
                search.text = ""
                staff.search = ""
            }
        }
    }

    Item {
        width: parent.width
        height: 120
        visible: staff.loading
        ProgressSpinner {
            anchors.centerIn: parent
            width: 32
            height: 32
            color: WidgetPalette.accentText(dialog.Material.theme === Material.Dark)
        }
    }

    Column {
        objectName: "noSalesmen"
        visible: !staff.loading && dialog.matches.length === 0
        width: parent.width
        spacing: 8
        topPadding: 16
        bottomPadding: 16
        SvgGenImage {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            path: "qrc:/presentation/terminal/cart_panel/icons/person_search.svg"
            color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: staff.search === "" ? S.noStaffMembersFound : S.nothingFoundHere
            font.pixelSize: 15
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
        Label {
            visible: staff.search !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: "\"" + staff.search + "\""
            font.pixelSize: 14
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }

    Rectangle {
        objectName: "salesmenCard"
        visible: !staff.loading && dialog.matches.length > 0
        width: parent.width
        height: Math.min(header.height + listView.contentHeight, 380)
        radius: 10
        color: "transparent"
        border.color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
        border.width: 1
        clip: true
        Label {
            id: header
            objectName: "salesmenCount"
            width: parent.width
            padding: 10
            text: S.salesmanCount(dialog.matches.length)
            font.pixelSize: 14
            font.bold: true
        }
        ListView {
            id: listView
            anchors.top: header.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            clip: true
            model: dialog.matches
            boundsBehavior: Flickable.StopAtBounds
            delegate: ItemDelegate {
                id: row
                required property var modelData
                required property int index
                objectName: "salesman_" + modelData.username
                // Read out by the name shown.
                Accessible.name: modelData.fullName
                width: listView.width
                onClicked: dialog.selected(modelData.id)
                contentItem: RowLayout {
                    spacing: 12
                    CustomAvatarWidget {
                        objectName: "salesmanAvatar"
                        firstName: row.modelData.firstName
                        lastName: row.modelData.lastName
                        imageUrl: row.modelData.avatar
                        avatarRadius: 20
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            Layout.fillWidth: true
                            text: row.modelData.fullName
                            elide: Text.ElideRight
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            font.pixelSize: 14
                            font.bold: true
                        }
                        Row {
                            spacing: 4
                            SvgGenImage {
                                visible: row.modelData.phoneNumber !== ""
                                width: 14
                                height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                path: "qrc:/presentation/terminal/cart_panel/icons/phone.svg"
                                color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                            }
                            Label {
                                text: row.modelData.phoneNumber !== "" ? row.modelData.phoneNumber
                                                                        : row.modelData.username
                                font.pixelSize: 12
                                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                            }
                        }
                    }
                    SvgGenImage {
                        width: 20
                        height: 20
                        path: "chevron_right"
                        color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                    }
                }
            }
        }
    }
}
