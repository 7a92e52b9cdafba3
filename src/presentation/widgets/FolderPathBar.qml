import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The folder a file dialog is looking at, with a button one level up: the folder picker's and
// the save dialog's. `upClicked(parentFolder)` asks the dialog to go there.
Row {
    id: bar
    // The folder shown and the folder above it, as the dialog's folder list reads them.
    property url folder: ""
    property url parentFolder: ""
    property bool dark: false
    property string upObjectName: ""
    property string pathObjectName: ""
    signal upClicked(url parentFolder)

    readonly property string shownPath: {
        const text = decodeURIComponent(bar.folder.toString())
        return text.startsWith("file://") ? text.substring(7) : text
    }
    readonly property bool canGoUp: bar.parentFolder.toString() !== ""
                                    && bar.parentFolder.toString() !== bar.folder.toString()

    spacing: 8
    ToolButton {
        id: up
        objectName: bar.upObjectName
        width: 44
        height: 44
        enabled: bar.canGoUp
        focusPolicy: Qt.NoFocus
        Accessible.name: S.parentFolder
        ToolTip.visible: hovered
        ToolTip.text: S.parentFolder
        onClicked: bar.upClicked(bar.parentFolder)
        SvgGenImage {
            anchors.centerIn: parent
            width: 22
            height: 22
            path: "arrow_upward"
            opacity: up.enabled ? 1 : 0.35
            color: WidgetPalette.onSurface(bar.dark)
        }
    }
    Label {
        objectName: bar.pathObjectName
        width: bar.width - up.width - bar.spacing
        anchors.verticalCenter: parent.verticalCenter
        text: bar.shownPath
        // A long path keeps its start and the folder's own name.
        elide: Text.ElideMiddle
        font.pixelSize: 14
        color: WidgetPalette.onSurface(bar.dark)
    }
}
