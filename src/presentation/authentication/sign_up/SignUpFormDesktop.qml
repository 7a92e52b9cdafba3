import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// The sign-up form on windows 600 pixels wide and wider: a centred column 300 pixels wide, wider
// where the language's hints need it.
Flickable {
    id: scroller
    objectName: "signUpFormDesktop"
    readonly property var palette_: app.theme.theme

    contentWidth: width
    contentHeight: Math.max(height, column.implicitHeight + 64)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: column
        // Wide enough for the hints of the language shown (Russian's are long).
        width: Math.min(440, Math.max(300, signUpFields.hintRoom))
        anchors.centerIn: parent
        spacing: 16

        SignUpFields {
            id: signUpFields
            width: parent.width
        }

        Row {
            width: parent.width
            spacing: 12
            ButtonBase {
                objectName: "backToSignInButton"
                width: (parent.width - parent.spacing) / 2
                height: 40
                radius: 10
                fillColor: scroller.palette_.card
                elevation: 1
                Material.foreground: scroller.palette_.onSurface
                pressAction: function() { app.router.pop() }
                Row {
                    spacing: 4
                    SvgGenImage {
                        path: "chevron_left"
                        color: scroller.palette_.onSurface
                        width: 18
                        height: 18
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Label {
                        text: S.signIn
                        color: scroller.palette_.onSurface
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            CustomFilledButton {
                objectName: "signUpButton"
                width: (parent.width - parent.spacing) / 2
                height: 40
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

        Rectangle {
            width: parent.width
            height: 1
            color: scroller.palette_.divider
        }

        LanguageRow {
            width: parent.width
        }
    }
}
