import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets

// The narrow screen's header: the logo and the signed-in staff member, who opens the settings;
// below a line, the search bar.
Rectangle {
    id: header
    objectName: "productSearchHeader"
    property var terminal
    readonly property var palette_: app.theme.theme
    color: palette_.surface
    implicitHeight: column.implicitHeight + 12

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 12
            spacing: 8
            SvgGenImage {
                path: "assets/icons/kelvu_logo.svg"
                alignment: Qt.AlignLeft | Qt.AlignVCenter
                Layout.fillWidth: true
                Layout.preferredHeight: 20
            }
            CustomOutlinedButton {
                objectName: "staffButton"
                implicitHeight: 36
                leftPadding: 10
                rightPadding: 12
                foregroundColor: header.palette_.onSurface
                pressAction: function() {
                    if (header.visible) app.router.pushNamed("SettingsRoute")
                }
                Row {
                    spacing: 6
                    SvgGenImage {
                        width: 20
                        height: 20
                        path: "assets/icons/user_circle.svg"
                        color: header.palette_.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    LimitedTextWidget {
                        objectName: "staffName"
                        fullText: app.terminalWatcherBloc.staffName
                        length: 10
                        font.pixelSize: 14
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.25)
        }

        SearchProductTextFieldAndToggleThemeBtn {
            terminal: header.terminal
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
        }
    }
}
