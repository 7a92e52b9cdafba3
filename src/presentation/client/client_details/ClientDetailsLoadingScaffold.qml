import QtQuick
import QtQuick.Controls
import Kelvu.Messages

// While the customer loads.
Page {
    objectName: "clientDetailsLoading"
    background: null
    header: ClientDetailsAppBar { title: S.clientDetails }
    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
