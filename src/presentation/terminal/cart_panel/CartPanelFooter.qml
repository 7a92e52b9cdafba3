import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// The clear button, the gap of the changed-lines warning and the submit button.
Item {
    id: footer
    required property var panel
    readonly property bool dark: Material.theme === Material.Dark
    readonly property var cart: panel.cartBloc
    readonly property bool empty: !cart || cart.isEmpty

    implicitHeight: 1 + 12 + 60 + 12

    Rectangle {
        width: parent.width
        height: 1
        color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.5)
    }
    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 13
        anchors.bottomMargin: 12
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 0

        CustomOutlinedButton {
            objectName: "clearCartButton"
            Layout.preferredWidth: 70
            Layout.preferredHeight: 60
            borderSideWidth: 1
            pressAction: footer.empty ? null : function() { footer.panel.askToClear() }
            Column {
                spacing: 2
                SvgGenImage {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 26
                    height: 26
                    path: "assets/icons/delete.svg"
                    color: footer.empty ? WidgetPalette.disabled(footer.dark)
                                         : WidgetPalette.readable(WidgetPalette.red, footer.dark)
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: S.clear
                    font.pixelSize: 12
                    color: footer.empty ? WidgetPalette.disabled(footer.dark)
                                        : WidgetPalette.onSurface(footer.dark)
                }
            }
        }
        // Where a warning about lines changed behind the cashier's back would stand.
        Item {
            objectName: "forcedChangeWarning"
            Layout.preferredWidth: 10
        }
        Loader {
            objectName: "submitSlot"
            Layout.fillWidth: true
            Layout.preferredHeight: 60
            sourceComponent: footer.panel.submitButton ? footer.panel.submitButton : defaultSubmit
        }
    }

    Component {
        id: defaultSubmit
        CustomFilledButton {
            id: submit
            objectName: "submitOrderButton"
            backgroundColor: WidgetPalette.green
            pressAction: footer.empty ? null : function() { footer.panel.submitRequested() }
            Column {
                spacing: 2
                Label {
                    objectName: "cartTotal"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: Format.money(footer.cart ? footer.cart.totalPrice : 0)
                    font.pixelSize: 18
                    font.bold: true
                    color: submit.Material.foreground
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: S.submitOrder
                    font.pixelSize: 13
                    font.bold: true
                    color: submit.Material.foreground
                }
            }
        }
    }
}
