import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The sign-up form on windows narrower than 600 pixels: the fields across the column, and the
// way back to sign-in fixed at the bottom.
Item {
    id: form
    objectName: "signUpFormMobile"
    readonly property var palette_: app.theme.theme

    Flickable {
        id: scroller
        anchors.fill: parent
        anchors.bottomMargin: footer.height
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: scroller.width - 48
            anchors.centerIn: parent
            spacing: 16

            SignUpFields {
                width: parent.width
            }

            CustomFilledButton {
                objectName: "signUpButton"
                width: parent.width
                height: 45
                radius: 10
                pressAction: function() {}
                Label {
                    text: S.signUp
                    color: "#FFFFFF"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
            }
        }
    }

    Item {
        id: footer
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: line.implicitHeight + 8 + (Qt.inputMethod.visible ? 8 : 24)

        Row {
            id: line
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            spacing: 2
            Label {
                text: S.alreadyHaveAnAccount
                font.pixelSize: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            AbstractButton {
                objectName: "signInTextButton"
                padding: 6
                anchors.verticalCenter: parent.verticalCenter
                onClicked: app.router.replaceNamed("LoginFormRoute")
                contentItem: Label {
                    text: S.signIn
                    font.pixelSize: 14
                    font.bold: true
                    color: WidgetPalette.accentText(Material.theme === Material.Dark)
                }
            }
        }
    }
}
