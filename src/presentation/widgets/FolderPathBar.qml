import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// The folder a file dialog is looking at, the folder picker's and the save dialog's: a button one
// level up (from every folder but the file system's root) and the folder's path, which can be
// typed over; Enter goes to the folder typed, or says there is none. `go(folder)` asks the
// dialog to show that folder. The dialog's own answer (Choose, Save) takes the folder through
// takeTyped(), so what it uses is what the field shows, typed with or without Enter.
Row {
    id: bar
    // The folder shown.
    property url folder: ""
    property bool dark: false
    property string upObjectName: ""
    property string pathObjectName: ""
    signal go(url folder)

    readonly property url parentFolder: FolderPaths.parentOf(bar.folder)
    readonly property bool canGoUp: bar.parentFolder.toString() !== ""
    // The field says that what it holds names no folder: nothing may be saved there until it
    // is changed.
    readonly property bool refused: path.errorText !== ""

    // The path of the folder shown, its end in sight; what was typed and refused goes with it.
    function showFolder() {
        path.text = FolderPaths.pathOf(bar.folder)
        path.field.errorText = ""
        path.field.cursorPosition = path.text.length
    }
    // The folder the field names, gone to as Enter would; empty when there is none, and then
    // the field says so and has the keyboard back to be corrected. The folder shown is looked
    // for again too: it may have gone since it was listed.
    function takeTyped() {
        const typed = path.text.trim()
        const target = typed === "" ? "" : FolderPaths.resolve(bar.folder, typed)
        if (target.toString() === "") {
            path.field.errorText = typed === "" ? S.typeAFolderPath : S.noFolderAtPath(typed)
            path.field.forceActiveFocus()
            path.field.selectAll()
            return target
        }
        if (target.toString() === bar.folder.toString())
            bar.showFolder()
        else
            bar.go(target)
        return target
    }

    onFolderChanged: showFolder()
    Component.onCompleted: showFolder()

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
        onClicked: bar.go(bar.parentFolder)
        SvgGenImage {
            anchors.centerIn: parent
            width: 22
            height: 22
            path: "arrow_upward"
            opacity: up.enabled ? 1 : 0.35
            color: WidgetPalette.onSurface(bar.dark)
        }
    }
    SelfTextFormField {
        id: path
        width: bar.width - up.width - bar.spacing
        fieldObjectName: bar.pathObjectName
        accessibleName: S.folderPath
        hintText: S.folderPath
        inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText | Qt.ImhUrlCharactersOnly
        onSubmitted: bar.takeTyped()
        onChanged: path.field.errorText = ""
    }
}
