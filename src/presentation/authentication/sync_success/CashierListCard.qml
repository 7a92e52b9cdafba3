import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Kelvu.Authentication
import Kelvu.Messages
import Kelvu.Widgets

// "All data set": the card with the button that saves the cashiers' list with their PINs, then
// leads into the terminal, or to the cashier login when no cashier's session is open.
Rectangle {
    id: card
    objectName: "cashierListCard"
    readonly property var palette_: app.theme.theme
    readonly property var bloc: model.bloc

    implicitHeight: column.implicitHeight + 48
    radius: 12
    color: WidgetPalette.withAlpha(palette_.primary, palette_.dark ? 0.16 : 0.08)

    CashierListModel { id: model }

    function allDone() {
        const window = card.Window.window
        if (window && window.visibility !== Window.Maximized && window.visibility !== Window.FullScreen)
            window.showMaximized()
        model.allDone()
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12

        SvgGenImage {
            anchors.horizontalCenter: parent.horizontalCenter
            path: "check_circle"
            color: WidgetPalette.accentText(card.palette_.dark)
            width: 56
            height: 56
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: S.allDataSetYouCanStartUsingTerminal
            font.bold: true
            font.pixelSize: 16
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: S.beforeEnteringTheTerminalWeRecommendYouToDownloadAll
            color: WidgetPalette.readable(WidgetPalette.red, Material.theme === Material.Dark)
            font.bold: true
            font.pixelSize: 12
        }
        Item { width: 1; height: 4 }

        CustomFilledButton {
            id: button
            objectName: "cashierListButton"
            width: parent.width
            height: 44
            radius: 8
            readonly property string status: card.bloc.status
            readonly property bool busy: status === "creatingStaffList" || card.bloc.isSaving
            pressAction: busy || status === "initial" ? null
                : status === "failed" ? function() { card.bloc.createStaffPinCodeList() }
                : card.bloc.isFileSaved ? card.allDone
                : function() { card.bloc.fileSaved() }
            disabledFillColor: busy ? Material.primary : WidgetPalette.withAlpha(WidgetPalette.onSurface(card.palette_.dark), 0.12)
            // Named while the spinner stands in for its label too.
            text: status === "failed" ? S.retryDownload
                : card.bloc.isFileSaved ? S.allDone : S.downloadStaffList

            Row {
                visible: !button.busy && button.status !== "initial"
                spacing: 8
                SvgGenImage {
                    visible: button.status === "success"
                    path: card.bloc.isFileSaved ? "check" : "download"
                    color: "#FFFFFF"
                    width: 20
                    height: 20
                    anchors.verticalCenter: parent.verticalCenter
                }
                Label {
                    objectName: "cashierListButtonText"
                    text: button.text
                    color: "#FFFFFF"
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            ProgressSpinner {
                parent: button
                anchors.centerIn: parent
                visible: button.busy
                width: 20
                height: 20
            }
        }
        Label {
            objectName: "cashierListError"
            visible: card.bloc.status === "failed"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: card.bloc.errorMessage
            color: WidgetPalette.readable(card.palette_.error, Material.theme === Material.Dark)
            font.pixelSize: 12
        }
    }
}
