import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings
import ".."

// The signed-in staff member's PIN change and the auto-lock delay. Compact below 600 pixels of
// its own width.
Column {
    id: root
    objectName: "securitySettings"
    readonly property bool compact: width < 600
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var lock: app.localAuthBloc
    readonly property var choices: lock.lockDelayChoices !== undefined ? lock.lockDelayChoices
                                                                        : [-1, 5, 10, 15, 30, 60]
    readonly property int current: lock.secondsForLock !== undefined ? lock.secondsForLock : 60
    spacing: compact ? 12 : 16

    // The delay shown is the one in force: a login or a log-out since the last visit may have
    // stored another.
    Component.onCompleted: if (typeof lock.readStoredDelay === "function") lock.readStoredDelay()

    Label {
        text: S.changeThePincode
        font.pixelSize: 15
        font.bold: true
        color: WidgetPalette.onSurface(root.dark)
    }
    CustomFilledButton {
        objectName: "changePincodeButton"
        width: root.compact ? root.width : implicitWidth
        height: root.compact ? 44 : 40
        backgroundColor: root.Material.primary
        // The steps need the signed-in staff member.
        pressAction: app.terminalWatcherBloc.hasStaff ? function() { pinDialog.show() } : null
        Row {
            spacing: 8
            leftPadding: 16
            rightPadding: 16
            SettingsIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: "lock"
                color: "#FFFFFF"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: S.changeThePincode
                font.pixelSize: 14
                font.weight: Font.Medium
                color: "#FFFFFF"
            }
        }
    }

    Item { width: 1; height: root.compact ? 0 : 4 }

    Label {
        text: S.autolock
        font.pixelSize: 15
        font.bold: true
        color: WidgetPalette.onSurface(root.dark)
    }
    DropDown {
        id: delay
        objectName: "autoLockDelay"
        // Read out by the label beside it; the delay chosen is the box's value.
        Accessible.name: S.autolock
        width: root.compact ? root.width : Math.min(root.width, 320)
        height: 44
        // Made again when the language changes: the labels come from the message tables.
        model: {
            void S.localeName
            return root.choices.map(function(seconds) { return SettingsActions.autoLockLabel(seconds) })
        }
        // The delay in force, through a change of language too.
        chosenIndex: root.choices.indexOf(root.current)
        font.pixelSize: 14
        onActivated: function(index) {
            const seconds = index >= 0 ? root.choices[index] : 60
            if (typeof root.lock.timerChanged === "function") root.lock.timerChanged(seconds)
        }
    }

    PincodeChangeDialog { id: pinDialog }
}
