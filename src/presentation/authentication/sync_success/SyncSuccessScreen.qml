import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The cashier list of a terminal whose list was never saved: what start-up shows after a first
// download that ended before the list was saved.
Page {
    id: page
    property var route
    objectName: "page_SyncSuccessRoute"
    readonly property var palette_: app.theme.theme

    background: Rectangle { color: page.palette_.scaffoldBackground }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, column.implicitHeight + 64)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: Math.min(560, scroller.width - 32)
            anchors.centerIn: parent
            spacing: 16

            // The logo keeps its own colours: tinted in one colour it would be a plain square.
            SvgGenImage {
                objectName: "logo"
                SharedElement.tag: "kelvu-logo"
                path: "assets/icons/kelvu_logo.svg"
                width: parent.width
                height: 50
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: S.synchronizationComplete
                font.bold: true
                font.pixelSize: 22
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: S.allDataSynchronizedSuccessfully
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
            ProgressCard {
                width: parent.width
                progress: 1
                percent: 100
            }
            CashierListCard {
                width: parent.width
            }
        }
    }
}
