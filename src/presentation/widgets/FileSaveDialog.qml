import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt.labs.folderlistmodel
import Kelvu.Widgets
import Kelvu.Messages

// Asks where a file goes, drawn like every other dialog: the folder being looked at with a button
// one level up and its path, which can be typed over, the file's name, the folders inside (a tap
// opens one) and the files of the kind being saved (a tap takes its name), and Cancel or Save.
// Save puts the file in the folder the path names (a path typed without Enter too) and refuses
// one that is not there. A name without the kind's extension gets it. Saving over a file that is
// there asks first. It answers through accepted() with `selectedFile`, or rejected(); closing it
// any other way (Escape, a tap outside) is a rejection.
DialogFrame {
    id: saver
    // The window it is shown over.
    property var parentWindow: null
    // The folder being looked at.
    property url folder: ""
    // The name the field starts with.
    property string fileName: ""
    // As the dialogs take them: "PNG image (*.png)".
    property var nameFilters: []
    // What Save answers: the file in the folder being looked at.
    property url selectedFile: ""
    property bool answered: false
    signal accepted()
    signal rejected()

    function accept() {
        if (saver.answered) return
        saver.answered = true
        saver.close()
        saver.accepted()
    }
    function reject() {
        if (saver.answered) return
        saver.answered = true
        saver.close()
        saver.rejected()
    }
    function browse(url) { saver.folder = url }

    // The patterns of the filters: ["*.png"] from "PNG image (*.png)".
    readonly property var patterns: {
        const found = []
        for (const filter of saver.nameFilters || []) {
            const inside = /\(([^)]*)\)/.exec(filter)
            for (const p of (inside ? inside[1] : filter).split(/\s+/))
                if (p !== "") found.push(p)
        }
        return found
    }
    // The name as it will be written: trimmed, with the first pattern's extension when it has
    // none of them.
    function finalName(typed) {
        const name = typed.trim()
        if (name === "") return ""
        const lower = name.toLowerCase()
        let extension = ""
        for (const p of saver.patterns) {
            if (!p.startsWith("*.") || /[*?\[]/.test(p.substring(2))) continue
            if (lower.endsWith(p.substring(1).toLowerCase())) return name
            if (extension === "") extension = p.substring(1)
        }
        return name + extension
    }
    function usable(name) {
        return name !== "" && name !== "." && name !== ".." && name.indexOf("/") < 0
               && name.indexOf("\\") < 0
    }
    readonly property string targetName: finalName(nameField.text)

    function save() {
        const folder = pathBar.takeTyped()
        if (folder.toString() === "") return
        const name = saver.targetName
        // What is there now, hidden or not: what the save would overwrite.
        const there = usable(name) ? FolderPaths.entryKind(folder, name) : ""
        if (!usable(name) || there === "folder") {
            nameField.field.errorText = S.fileNameNotUsable
            return
        }
        saver.selectedFile = FolderPaths.fileIn(folder, name)
        if (there === "file") replaceQuestion.open()
        else saver.accept()
    }

    parent: parentWindow ? parentWindow.contentItem : Overlay.overlay
    preferredWidth: 560
    destroyOnClose: false
    onClosed: saver.reject()
    // The name is ready to be typed over, its extension kept.
    onOpened: {
        nameField.field.forceActiveFocus()
        const dot = nameField.text.lastIndexOf(".")
        nameField.field.select(0, dot > 0 ? dot : nameField.text.length)
    }

    FolderListModel {
        id: entries
        folder: saver.folder
        nameFilters: saver.patterns
        showDirs: true
        showDirsFirst: true
        showFiles: true
        showDotAndDotDot: false
        showHidden: false
        sortField: FolderListModel.Name
        caseSensitive: false
    }

    SelfTextFormField {
        id: nameField
        width: parent.width
        label: S.fileName
        fieldObjectName: "fileSaverName"
        text: saver.fileName
        onSubmitted: if (saveButtons.canAccept) saver.save()
    }

    FolderPathBar {
        id: pathBar
        width: parent.width
        folder: saver.folder
        dark: saver.dark
        upObjectName: "fileSaverUp"
        pathObjectName: "fileSaverPath"
        onGo: function(folder) { saver.browse(folder) }
    }

    Rectangle {
        width: parent.width
        // The name field sits above the list: it takes what the folder picker's list would.
        height: Math.max(120, Math.min(320, (saver.parent ? saver.parent.height : 600) - 380))
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.3)
        clip: true

        ListView {
            id: list
            objectName: "fileSaverList"
            anchors.fill: parent
            anchors.margins: 1
            model: entries
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: AbstractButton {
                id: row
                required property string fileName
                required property url fileUrl
                required property bool fileIsDir
                objectName: (fileIsDir ? "folder_" : "file_") + fileName
                width: list.width
                height: Math.max(44, name.implicitHeight + 16)
                hoverEnabled: true
                focusPolicy: Qt.NoFocus
                Accessible.name: fileName
                onClicked: {
                    if (row.fileIsDir) {
                        saver.browse(row.fileUrl)
                    } else {
                        nameField.text = row.fileName
                        nameField.field.errorText = ""
                    }
                }
                background: Rectangle {
                    color: WidgetPalette.withAlpha(saver.Material.primary,
                                                   row.pressed ? 0.16 : row.hovered ? 0.08 : 0)
                }
                contentItem: Item {
                    SvgGenImage {
                        id: icon
                        x: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22
                        height: 22
                        path: row.fileIsDir ? "folder" : "file"
                        color: row.fileIsDir ? WidgetPalette.accentText(saver.dark)
                                             : WidgetPalette.onSurface(saver.dark)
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
                        color: WidgetPalette.onSurface(saver.dark)
                    }
                }
            }
        }
        Label {
            objectName: "fileSaverEmpty"
            anchors.centerIn: parent
            width: parent.width - 32
            visible: entries.status === FolderListModel.Ready && list.count === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: S.noFoldersInside
            font.pixelSize: 14
            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
        }
    }

    DialogButtons {
        id: saveButtons
        width: parent.width
        fill: saver.width < 420
        acceptText: S.save
        acceptObjectName: "fileSaverSave"
        cancelObjectName: "fileSaverCancel"
        canAccept: saver.folder.toString() !== "" && saver.targetName !== "" && !pathBar.refused
        onAccept: saver.save()
        onCancel: saver.reject()
    }

    // Asked in the save dialog's place: it shows again for another name after a No.
    QuestionDialog {
        id: replaceQuestion
        objectName: "fileSaverReplace"
        parent: saver.parent
        over: saver
        destroyOnClose: false
        icon: "warning"
        question: S.fileAlreadyExists(saver.targetName)
        yesText: S.replace
        noText: S.cancel
        yesObjectName: "fileSaverReplaceYes"
        noObjectName: "fileSaverReplaceNo"
        onConfirmed: saver.accept()
    }
}
