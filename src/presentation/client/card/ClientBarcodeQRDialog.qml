import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Clients
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// A customer's card: its Code 128 bar code or its QR code, and the code shown saved as a PNG
// file with a transparent background.
Popup {
    id: dialog
    objectName: "clientBarcodeQRDialog"
    property string fullName: ""
    property string barcodeId: ""
    property string qrCodeId: ""
    property bool showQr: false

    readonly property string barcode: ClientFormats.barcodeText(barcodeId)
    readonly property string qrCode: ClientFormats.qrText(fullName, qrCodeId)
    // From the theme itself: an open popup does not follow a change of the window's theme.
    readonly property bool dark: app.theme.isDarkTheme
    Material.theme: dark ? Material.Dark : Material.Light
    readonly property var shownCode: showQr ? qrImage : barcodeImage

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0
    Overlay.modal: Rectangle { color: WidgetPalette.scrim(dialog.dark) }
    width: Overlay.overlay ? Math.min(600, Overlay.overlay.width - 32) : 600
    height: Overlay.overlay ? Math.min(700, content.implicitHeight, Overlay.overlay.height - 32) : content.implicitHeight
    anchors.centerIn: Overlay.overlay

    background: Rectangle {
        radius: 16
        color: WidgetPalette.card(dialog.dark)
    }

    ClientCardSaver {
        id: saver
        onNotice: (kind, message) => {
            if (kind === "success") CustomNotification.showSuccess(dialog.parent, message)
            else CustomNotification.showError(dialog.parent, message)
        }
    }

    contentItem: Flickable {
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            width: parent.width
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 20
                Layout.leftMargin: 20
                Layout.rightMargin: 12
                spacing: 12
                Rectangle {
                    width: 44
                    height: 44
                    radius: 10
                    color: WidgetPalette.withAlpha(dialog.Material.primary, 0.12)
                    ClientIcon {
                        objectName: "headerIcon"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        name: dialog.showQr ? "qr_code" : "qr_code_scanner"
                        color: WidgetPalette.accentText(dialog.Material.theme === Material.Dark)
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: dialog.fullName
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                    }
                    Label {
                        objectName: "codeCaption"
                        Layout.fillWidth: true
                        text: dialog.showQr ? S.qrCode + ": " + dialog.qrCode
                                            : S.barcode + ": " + dialog.barcode
                        font.pixelSize: 13
                        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                        elide: Text.ElideMiddle
                    }
                }
                ToolButton {
                    objectName: "closeIconButton"
                    Accessible.name: S.close
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    padding: 10
                    contentItem: SvgGenImage { path: "close"; color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark) }
                    onClicked: dialog.close()
                }
            }

            // Exactly one of the two is chosen.
            Rectangle {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                implicitHeight: 44
                radius: 10
                color: dialog.dark ? "#2F2F2F" : "#F0F2F4"
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 4
                    spacing: 4
                    Repeater {
                        model: [
                            { qr: false, icon: "qr_code_scanner", label: S.barcode, name: "barcodeChoice" },
                            { qr: true, icon: "qr_code", label: S.qrCode, name: "qrChoice" }
                        ]
                        AbstractButton {
                            id: choice
                            required property var modelData
                            objectName: modelData.name
                            readonly property bool chosen: dialog.showQr === modelData.qr
                            Accessible.name: modelData.label
                            // A reader hears the button's own checked state; not checkable, so
                            // a tap does not flip it. When a reader connects, the button writes
                            // its own checkable (false) over the declared one: kept true.
                            Accessible.checkable: true
                            Accessible.onCheckableChanged: Accessible.checkable = true
                            checked: chosen
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            hoverEnabled: true
                            onClicked: dialog.showQr = modelData.qr
                            background: Rectangle {
                                radius: 8
                                color: choice.chosen ? WidgetPalette.card(dialog.dark) : "transparent"
                                border.width: choice.chosen ? 1 : 0
                                border.color: WidgetPalette.withAlpha(dialog.Material.primary, 0.5)
                            }
                            contentItem: Item {
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 8
                                    ClientIcon {
                                        name: choice.modelData.icon
                                        width: 18
                                        height: 18
                                        color: choice.chosen ? WidgetPalette.accentText(Material.theme === Material.Dark) : WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                    Label {
                                        text: choice.modelData.label
                                        font.pixelSize: 14
                                        font.weight: choice.chosen ? Font.DemiBold : Font.Normal
                                        color: choice.chosen ? WidgetPalette.accentText(dialog.dark)
                                                             : WidgetPalette.onSurface(dialog.dark)
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // White whatever the theme: a code is read dark on light.
            Rectangle {
                objectName: "codeArea"
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                implicitHeight: (dialog.showQr ? qrImage.height : barcodeImage.height) + 2 * 20 + 32
                radius: 12
                color: "#FFFFFF"
                border.width: 1
                border.color: "#E0E0E0"

                ClientCodeImage {
                    id: barcodeImage
                    objectName: "barcodeImage"
                    anchors.centerIn: parent
                    width: implicitWidth
                    height: implicitHeight
                    visible: !dialog.showQr
                    kind: "barcode"
                    text: dialog.barcode
                    errorText: S.errorGeneratingBarcode
                }
                ClientCodeImage {
                    id: qrImage
                    objectName: "qrImage"
                    anchors.centerIn: parent
                    width: implicitWidth
                    height: implicitHeight
                    visible: dialog.showQr
                    kind: "qr"
                    text: dialog.qrCode
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 20
                spacing: 12
                Item { Layout.fillWidth: true }
                CustomOutlinedButton {
                    objectName: "closeButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(100, implicitContentWidth + 32)
                    foregroundColor: WidgetPalette.onSurface(dialog.dark)
                    borderSideWidth: 1
                    pressAction: function() { dialog.close() }
                    ButtonContent { text: S.close; color: WidgetPalette.onSurface(dialog.dark) }
                }
                CustomFilledButton {
                    objectName: "savePngButton"
                    Layout.preferredHeight: 44
                    Layout.preferredWidth: Math.max(130, implicitContentWidth + 32)
                    pressAction: saver.saving ? null : function() { saver.save(dialog.shownCode, dialog.fullName) }
                    ButtonContent { text: S.savePng; icon: "save"; busy: saver.saving }
                }
            }
        }
    }
}
