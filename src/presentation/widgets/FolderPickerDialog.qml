import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt.labs.folderlistmodel
import Kelvu.Widgets
import Kelvu.Messages

// Picks a folder on this computer, drawn like every other dialog: the folder being looked at with
// a button one level up and its path, which can be typed over, the folders inside it (a tap opens
// one), and Cancel or Choose, which takes the folder the path names (a path typed without Enter
// too) and refuses one that is not there. It answers through accepted() with `selectedFolder`,
// or rejected(); closing it any other way (Escape, a tap outside) is a rejection.
DialogFrame {
    id: picker
    // The window it is shown over.
    property var parentWindow: null
    // The folder being looked at.
    property url folder: ""
    // What Choose answers: the folder being looked at.
    property url selectedFolder: folder
    property bool answered: false
    signal accepted()
    signal rejected()

    function accept() {
        if (picker.answered) return
        picker.answered = true
        picker.close()
        picker.accepted()
    }
    function reject() {
        if (picker.answered) return
        picker.answered = true
        picker.close()
        picker.rejected()
    }
    function browse(url) { picker.folder = url }
    function choose() {
        const target = pathBar.takeTyped()
        if (target.toString() === "") return
        picker.selectedFolder = target
        picker.accept()
    }

    parent: parentWindow ? parentWindow.contentItem : Overlay.overlay
    title: S.chooseFolder
    preferredWidth: 560
    destroyOnClose: false
    onClosed: picker.reject()

    FolderListModel {
        id: folders
        folder: picker.folder
        showFiles: false
        showDirs: true
        showDotAndDotDot: false
        showHidden: false
        sortField: FolderListModel.Name
        caseSensitive: false
    }

    FolderPathBar {
        id: pathBar
        width: parent.width
        folder: picker.folder
        dark: picker.dark
        upObjectName: "folderPickerUp"
        pathObjectName: "folderPickerPath"
        onGo: function(folder) { picker.browse(folder) }
    }

    Rectangle {
        width: parent.width
        height: Math.max(160, Math.min(360, (picker.parent ? picker.parent.height : 600) - 280))
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
        clip: true

        ListView {
            id: list
            objectName: "folderPickerList"
            anchors.fill: parent
            anchors.margins: 1
            model: folders
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: AbstractButton {
                id: row
                required property string fileName
                required property url fileUrl
                objectName: "folder_" + fileName
                width: list.width
                height: Math.max(44, name.implicitHeight + 16)
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: fileName
                onClicked: picker.browse(row.fileUrl)
                background: Rectangle {
                    color: WidgetPalette.withAlpha(picker.Material.primary,
                                                   row.pressed ? 0.16 : row.hovered ? 0.08 : 0)
                }
                contentItem: Item {
                    SvgGenImage {
                        id: icon
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        path: "folder"
                        color: WidgetPalette.accentText(picker.dark)
                    }
                    Label {
                        id: name
                        anchors.left: icon.right
                        anchors.leftMargin: 12
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.fileName
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        color: WidgetPalette.onSurface(picker.dark)
                    }
                }
            }
        }
        Label {
            objectName: "folderPickerEmpty"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: folders.status === FolderListModel.Ready && list.count === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: S.noFoldersInside
            font.pixelSize: 14
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }

    DialogButtons {
        width: parent.width
        fill: picker.width < 420
        acceptText: S.choose
        acceptObjectName: "folderPickerChoose"
        cancelObjectName: "folderPickerCancel"
        canAccept: picker.folder.toString() !== "" && !pathBar.refused
        onAccept: picker.choose()
        onCancel: picker.reject()
    }
}
