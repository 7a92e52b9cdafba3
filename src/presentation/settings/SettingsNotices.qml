import QtQuick
import Kelvu.Messages
import Kelvu.Widgets

// A settings write that the store refused is said in a notice, never passed over in silence.
QtObject {
    id: root
    property Item context: null
    readonly property string failureText: S.settingNotSaved !== undefined ? S.settingNotSaved
                                                                          : S.error_occurred

    function failed() {
        if (root.context) CustomNotification.showError(root.context, root.failureText)
    }

    property Connections layouts: Connections {
        target: app.terminalLayoutBloc
        function onWriteFailed() { root.failed() }
    }
    property Connections language: Connections {
        target: app.settingsPageBloc
        ignoreUnknownSignals: true
        function onWriteFailed() { root.failed() }
    }
}
