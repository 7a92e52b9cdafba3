import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kelvu.Widgets
import Kelvu.Messages
import Kelvu.CartPanel

// The selected cart as its receipt will read, on a strip of paper with serrated ends: dark ink on
// white paper in the light theme, light ink on grey paper in the dark one, at every size.
Item {
    id: preview
    objectName: "cartChequePreview"
    property var cartBloc: app.cartWatcherBloc
    property var terminalBloc: app.terminalWatcherBloc
    property var flow: null
    readonly property bool dark: Material.theme === Material.Dark
    // A shade lighter than the drawer, so that the paper stands out from it.
    readonly property color paper: dark ? "#4B4B4B" : "#FFFFFF"
    readonly property color ink: dark ? "#FFFFFF" : "#212121"
    readonly property color faint: dark ? Qt.rgba(1, 1, 1, 0.7) : "#616161"
    readonly property real total: cartBloc ? cartBloc.totalPrice : 0
    readonly property real totalWithoutDiscount: cartBloc ? cartBloc.totalPriceWithoutDiscount : 0
    // Taken again at each rebuild of the cart and at each opening of the drawer.
    property string now: ""
    function stamp() { now = Format.stamp(new Date()) }
    function money(x) { return Format.money(x) }
    function quantity(q) { return Format.quantity(q) }
    Component.onCompleted: stamp()
    Connections {
        target: preview.cartBloc
        function onStateChanged() { preview.stamp() }
    }

    implicitHeight: paperBody.implicitHeight + 40 + 48

    // The paper and its shadow, cut into teeth 12 wide and 6 deep at both ends.
    Canvas {
        id: shape
        objectName: "serratedPaper"
        // The blurred shadow takes the processor a tenth of a second or more to draw, and the
        // drawer holds a preview for each layout with one of them hidden: a hidden one has no
        // size, so it is drawn when it shows, before that frame, not at each change of the cart.
        x: -8
        y: -8
        width: visible ? parent.width + 16 : 0
        height: visible ? parent.height + 16 : 0
        property color fill: preview.paper
        onFillChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = width - 16, h = height - 16, n = Math.ceil(w / 12)
            ctx.save()
            ctx.beginPath()
            ctx.rect(8, 0, w, height)
            ctx.clip()
            ctx.translate(8, 8)
            ctx.beginPath()
            ctx.moveTo(0, 6)
            for (let i = 0; i < n; ++i) {
                ctx.lineTo(12 * i + 6, 0)
                ctx.lineTo(12 * (i + 1), 6)
            }
            ctx.lineTo(w, h - 6)
            for (let j = 0; j < n; ++j) {
                ctx.lineTo(w - (12 * j + 6), h)
                ctx.lineTo(w - 12 * (j + 1), h - 6)
            }
            ctx.closePath()
            ctx.shadowColor = Qt.rgba(0, 0, 0, 0.3)
            ctx.shadowBlur = 8
            ctx.shadowOffsetY = 2
            ctx.fillStyle = fill
            ctx.fill()
            ctx.restore()
        }
    }

    ColumnLayout {
        id: paperBody
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 40
        spacing: 0

        Image {
            objectName: "previewLogo"
            visible: preview.flow && preview.flow.mainLogo !== ""
            source: visible ? WidgetText.mediaUrl(preview.flow.mainLogo) : ""
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            Layout.maximumHeight: 80
            Layout.bottomMargin: 8
        }
        Label {
            objectName: "previewOrganization"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: preview.terminalBloc ? preview.terminalBloc.organizationName : ""
            font.pixelSize: 16
            font.bold: true
            wrapMode: Text.Wrap
            color: preview.ink
            Layout.bottomMargin: 12
        }
        PreviewRow { ink: preview.ink; faint: preview.faint; label: S.cashier; value: preview.flow ? preview.flow.staffName : "" }
        PreviewRow {
            ink: preview.ink
            faint: preview.faint
            objectName: "previewSalesman"
            visible: preview.cartBloc && preview.cartBloc.salesmanId >= 0
            label: S.salesman
            value: preview.cartBloc ? preview.cartBloc.salesmanName : ""
        }
        PreviewRow {
            ink: preview.ink
            faint: preview.faint
            objectName: "previewClient"
            visible: preview.cartBloc && preview.cartBloc.clientId !== ""
            label: S.client
            value: preview.cartBloc ? preview.cartBloc.clientName : ""
        }
        PreviewRow { ink: preview.ink; faint: preview.faint; label: S.date; value: preview.now }

        DashLineWidget { Layout.fillWidth: true; Layout.topMargin: 16; Layout.bottomMargin: 16; color: preview.faint }

        Repeater {
            model: preview.cartBloc ? preview.cartBloc.lines : null
            delegate: RowLayout {
                id: line
                objectName: "previewLine_" + model.productId
                required property int index
                required property var model
                // The whole prices the cart counts, so that the lines add up to the total below:
                // a custom price only where it lowers the price, as the cart takes it.
                readonly property real unitPrice: model.unitPrice
                readonly property bool repriced: model.discounted || model.effectivePrice !== model.defaultPrice
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                spacing: 8
                Label {
                    Layout.alignment: Qt.AlignTop
                    text: (line.index + 1) + "."
                    font.pixelSize: 13
                    color: preview.ink
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        text: line.model.name
                        font.pixelSize: 13
                        font.bold: true
                        wrapMode: Text.Wrap
                        color: preview.ink
                    }
                    Label {
                        objectName: "previewDefaultPrice"
                        Layout.fillWidth: true
                        text: preview.quantity(line.model.quantity) + " x " + Format.number(line.model.defaultPrice)
                              + " = " + preview.money(line.model.defaultPrice * line.model.quantity)
                        font.pixelSize: 12
                        font.strikeout: line.repriced
                        opacity: line.repriced ? 0.5 : 0.7
                        wrapMode: Text.Wrap
                        color: preview.ink
                    }
                    Label {
                        objectName: "previewPrice"
                        visible: line.repriced
                        Layout.fillWidth: true
                        text: preview.quantity(line.model.quantity) + " x " + Format.number(line.unitPrice)
                              + " = " + preview.money(line.unitPrice * line.model.quantity)
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        color: preview.ink
                    }
                }
            }
        }

        DashLineWidget { Layout.fillWidth: true; Layout.topMargin: 8; Layout.bottomMargin: 16; color: preview.faint }

        PreviewRow {
            ink: preview.ink
            faint: preview.faint
            objectName: "previewSubtotal"
            visible: preview.totalWithoutDiscount !== preview.total
            label: S.subtotal
            value: preview.money(preview.totalWithoutDiscount)
        }
        PreviewRow {
            ink: preview.ink
            faint: preview.faint
            objectName: "previewDiscount"
            visible: preview.totalWithoutDiscount > preview.total
            label: S.discount
            value: "-" + preview.money(preview.totalWithoutDiscount - preview.total)
            valueColor: preview.dark ? "#FFABAB" : "#D32F2F"
        }
        PreviewRow {
            ink: preview.ink
            faint: preview.faint
            objectName: "previewMarkup"
            visible: preview.totalWithoutDiscount < preview.total
            label: S.markup
            value: "+" + preview.money(preview.total - preview.totalWithoutDiscount)
            valueColor: preview.dark ? "#A5D6A7" : "#388E3C"
        }
        Item { visible: preview.totalWithoutDiscount !== preview.total; implicitHeight: 8 }
        PreviewRow {
            ink: preview.ink
            faint: preview.faint
            objectName: "previewTotal"
            label: S.total
            value: preview.money(preview.total)
            bold: true
            size: 15
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: S.thankYouForYourShopping
            font.pixelSize: 12
            font.italic: true
            wrapMode: Text.Wrap
            color: preview.faint
        }
        Image {
            visible: preview.flow && preview.flow.bottomImage !== ""
            source: visible ? WidgetText.mediaUrl(preview.flow.bottomImage) : ""
            asynchronous: true
            fillMode: Image.PreserveAspectFit
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            Layout.maximumWidth: parent.width
            Layout.maximumHeight: 80
        }
    }
}
