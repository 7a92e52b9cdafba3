import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Messages
import Kelvu.Widgets

// Shown in place of the application when start-up cannot go on. The settings could not be
// read, so nothing here depends on them: the system's light or dark colours, and texts only.
ApplicationWindow {
    id: window
    objectName: "startupFailureWindow"
    title: "Kelvu"
    width: 560
    // As high as what it says: the column sets the height and the window follows it, never the
    // other way round, so no frame shows a window larger than what is painted in it.
    height: body.implicitHeight + 2 * body.x
    minimumWidth: 360
    minimumHeight: height
    maximumHeight: height
    visible: true
    color: WidgetPalette.surface(dark)
    font.family: "Inter"

    property bool dark: failure.dark
    readonly property color primary: WidgetPalette.green
    readonly property color danger: WidgetPalette.readable(WidgetPalette.red, dark)
    readonly property color hint: dark ? "#B4BAC0" : "#6B7278"
    readonly property color text: dark ? "#F2F4F5" : "#1F2328"

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: primary
    Material.accent: primary
    Material.foreground: text

    ColumnLayout {
        id: body
        x: 28
        y: 28
        width: window.width - 2 * x
        spacing: 16

        RowLayout {
            spacing: 14
            Layout.fillWidth: true

            Rectangle {
                implicitWidth: 44
                implicitHeight: 44
                radius: 22
                color: WidgetPalette.tint(WidgetPalette.red, window.dark)
                SvgGenImage {
                    anchors.centerIn: parent
                    width: 26
                    height: 26
                    path: "error"
                    color: window.danger
                }
            }
            Label {
                objectName: "startupFailureTitle"
                text: S.startupFailed
                font.pixelSize: 20
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
        }

        Label {
            objectName: "startupFailureMessage"
            text: failure.message
            font.pixelSize: 15
            lineHeight: 1.15
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        FailureSection {
            dark: window.dark
            hint: window.hint
            ink: window.text
            primary: window.primary
            fontFamily: window.font.family
            visible: failure.file !== ""
            title: S.startupFailureFile
            value: failure.file
            valueName: "startupFailureFile"
            monospace: true
        }

        FailureSection {
            dark: window.dark
            hint: window.hint
            ink: window.text
            primary: window.primary
            fontFamily: window.font.family
            visible: failure.detail !== ""
            title: S.startupFailureDetails
            value: failure.detail
            valueName: "startupFailureDetail"
        }

        Label {
            text: S.startupFailureHint
            font.pixelSize: 13
            color: window.hint
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }

        CustomFilledButton {
            objectName: "startupFailureClose"
            backgroundColor: window.primary
            implicitWidth: Math.max(120, closeText.implicitWidth + 40)
            implicitHeight: 40
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 4
            focus: true
            pressAction: function() { window.close() }
            Keys.onEscapePressed: window.close()
            Label {
                id: closeText
                text: S.close
                color: "#FFFFFF"
                font.pixelSize: 15
                font.weight: Font.Medium
            }
        }
    }
}
