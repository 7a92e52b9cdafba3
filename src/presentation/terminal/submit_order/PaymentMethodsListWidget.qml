import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// The organisation's payment methods in a row; the customer's balance and debt only while the
// cart has a customer.
Item {
    id: root
    property var methodsBloc: null
    readonly property bool dark: Material.theme === Material.Dark
    readonly property int count: row.count

    implicitHeight: 40

    Label {
        objectName: "noPaymentMethods"
        visible: row.count === 0
        anchors.verticalCenter: parent.verticalCenter
        text: "Please Add Payment methods"
        font.pixelSize: 14
        color: WidgetPalette.grey
    }

    ListView {
        id: row
        objectName: "paymentMethodsRow"
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: root.methodsBloc ? root.methodsBloc.methods : null
        delegate: PaymentSelectionBtn {
            objectName: "paymentMethod_" + model.id
            height: 40
            label: model.name
            selected: model.selected
            tapAction: model.enabled ? function() { root.methodsBloc.select(model.id) } : null
            doubleTapAction: model.enabled ? function() { root.methodsBloc.switchMultiple(model.id) } : null
        }
    }
}
