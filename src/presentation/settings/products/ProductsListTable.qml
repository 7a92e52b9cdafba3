import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import "../list_sections"
import ".."

// The products of one page: image, name with description, price, stock, bar code and status.
SettingsTableCard {
    id: root
    // Rows as the products model gives them.
    property var products: []
    // Each column is as wide as what it shows on one line: the page's widest price, its widest
    // stock, its longest code, the status. The name takes the rest; where that leaves it too
    // little, the picture goes first, then the status becomes a dot, then the bar code goes, as
    // on a phone, rather than break a price or a code over two lines; and where the name still
    // has no room for its longest word, the stock goes under the price, rather than break a
    // name's word in two.
    readonly property real leastName: 140
    function widest(metrics, key) {
        let w = 0
        for (const row of products) w = Math.max(w, metrics.advanceWidth(row[key] || ""))
        return Math.ceil(w)
    }
    // The page's longest word of a name, with the pin beside it and the column's padding.
    readonly property real nameWordWidth: {
        let w = 0
        for (const row of products)
            for (const word of String(row.name || "").split(/\s+/))
                w = Math.max(w, nameMetrics.advanceWidth(word))
        return Math.ceil(w) + 18 + 8 + 8
    }
    readonly property real priceWidth: Math.max(72, widest(priceMetrics, "priceText") + 12 + 2)
    readonly property real stockWidth: Math.max(72, widest(pillMetrics, "stockText") + 20 + 8)
    readonly property real codeWidth:
        Math.max(Math.ceil(barcodeMetrics.advanceWidth), widest(codeMetrics, "barCode")) + 30 + 2
    readonly property real pillStatusWidth: Math.max(72, Math.ceil(statusMetrics.width) + 28)
    readonly property real room: width - 2 * headerPadding - priceWidth - stockWidth
    readonly property bool showImage: room - 60 - codeWidth - pillStatusWidth >= leastName
    readonly property bool narrow: room - codeWidth - pillStatusWidth < leastName
    readonly property bool showBarcode: room - codeWidth - 28 >= leastName
    readonly property bool stacked: narrow && !showBarcode && room - 28 < nameWordWidth
    readonly property real imageWidth: showImage ? 60 : 0
    readonly property real statusWidth: narrow ? 28 : pillStatusWidth
    readonly property real barcodeWidth: showBarcode ? codeWidth : 0
    readonly property real moneyWidth: stacked ? Math.max(priceWidth, stockWidth) : priceWidth
    readonly property real stockColumnWidth: stacked ? 0 : stockWidth
    readonly property real nameWidth: width - 2 * headerPadding - moneyWidth - stockColumnWidth
                                      - imageWidth - barcodeWidth - statusWidth

    model: products

    TextMetrics {
        id: barcodeMetrics
        font.family: "monospace"
        font.pixelSize: 12
        text: "0000000000000"
    }
    FontMetrics { id: priceMetrics; font.pixelSize: 14; font.bold: true }
    FontMetrics { id: nameMetrics; font.pixelSize: 14; font.weight: Font.DemiBold }
    FontMetrics { id: codeMetrics; font.family: "monospace"; font.pixelSize: 12 }
    FontMetrics { id: pillMetrics; font.pixelSize: 12; font.weight: Font.DemiBold }
    TextMetrics {
        id: statusMetrics
        font.pixelSize: 12
        font.weight: Font.DemiBold
        text: S.inactive.length > S.active.length ? S.inactive : S.active
    }

    HeaderCell { width: root.imageWidth; text: "" }
    HeaderCell { width: root.nameWidth; text: S.product; rightPadding: 8 }
    HeaderCell {
        width: root.moneyWidth
        text: S.price
        horizontalAlignment: Text.AlignRight
        rightPadding: 12
    }
    HeaderCell {
        visible: !root.stacked
        width: root.stockColumnWidth
        text: S.inStock
        horizontalAlignment: Text.AlignHCenter
    }
    HeaderCell {
        visible: root.showBarcode
        width: root.barcodeWidth
        text: S.barcode
        leftPadding: 8
    }
    HeaderCell {
        width: root.statusWidth
        text: root.narrow ? "" : S.status
        horizontalAlignment: Text.AlignHCenter
    }

    // A product's stock, coloured by how much is left.
    component StockPill: StatusPill {
        property var stock: ({})
        objectName: "stockBadge"
        text: stock.stockText || ""
        tint: stock.stockLevel === "out" ? WidgetPalette.red
              : stock.stockLevel === "low" ? "#EF6C00" : WidgetPalette.green
    }

    delegate: Rectangle {
        id: row
        required property var modelData
        required property int index
        objectName: "productRow_" + modelData.id
        width: ListView.view.width
        height: root.stacked ? 80 : 64
        color: index % 2 === 1 ? WidgetPalette.withAlpha(root.Material.primary, root.dark ? 0.06 : 0.03)
                               : "transparent"

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.3)
        }

        Row {
            x: root.headerPadding - 1
            height: parent.height

            Item {
                width: root.imageWidth
                height: parent.height
                visible: root.showImage
                Rectangle {
                    objectName: "productImage"
                    width: 44
                    height: 44
                    anchors.verticalCenter: parent.verticalCenter
                    radius: 8
                    clip: true
                    color: WidgetPalette.withAlpha(WidgetPalette.blueGrey, root.dark ? 0.3 : 0.12)
                    SettingsIcon {
                        anchors.centerIn: parent
                        visible: picture.status !== Image.Ready
                        width: 22
                        height: 22
                        name: "inventory"
                        color: WidgetPalette.readable(WidgetPalette.blueGrey, root.dark)
                    }
                    Image {
                        id: picture
                        anchors.fill: parent
                        visible: status === Image.Ready
                        source: WidgetText.mediaUrl(row.modelData.image)
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                        sourceSize.width: 88
                        sourceSize.height: 88
                    }
                }
            }

            Column {
                width: root.nameWidth
                anchors.verticalCenter: parent.verticalCenter
                rightPadding: 8
                spacing: 2
                Row {
                    width: parent.width - 8
                    spacing: 4
                    SettingsIcon {
                        objectName: "pinnedIcon"
                        visible: row.modelData.isPinned
                        width: 14
                        height: 14
                        anchors.verticalCenter: parent.verticalCenter
                        name: "push_pin"
                        color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                    }
                    Label {
                        id: productName
                        objectName: "productName"
                        width: parent.width - (row.modelData.isPinned ? 18 : 0)
                        text: WidgetText.unbroken(row.modelData.name)
                        Accessible.name: row.modelData.name
                        elide: Text.ElideRight
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: WidgetPalette.onSurface(root.dark)
                    }
                }
                Label {
                    width: parent.width - 8
                    visible: row.modelData.description !== ""
                    text: row.modelData.description
                    elide: Text.ElideRight
                    // The row holds three lines: a second one for whichever needs it.
                    wrapMode: Text.Wrap
                    maximumLineCount: productName.lineCount > 1 ? 1 : 2
                    font.pixelSize: 12
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
            }

            Column {
                width: root.moneyWidth
                anchors.verticalCenter: parent.verticalCenter
                rightPadding: 12
                spacing: root.stacked ? 4 : 0
                Label {
                    objectName: "productPrice"
                    width: parent.width - 12
                    horizontalAlignment: Text.AlignRight
                    text: row.modelData.priceText
                    // The column is as wide as the widest price: a price reads on one line.
                    font.pixelSize: 14
                    font.bold: true
                    color: WidgetPalette.accentText(root.Material.theme === Material.Dark)
                }
                Label {
                    objectName: "productUnit"
                    width: parent.width - 12
                    visible: row.modelData.unit !== ""
                    horizontalAlignment: Text.AlignRight
                    text: "/" + row.modelData.unit
                    font.pixelSize: 11
                    color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                }
                Item {
                    visible: root.stacked
                    width: parent.width - 12
                    height: stackedStock.height
                    StockPill { id: stackedStock; anchors.right: parent.right; stock: row.modelData }
                }
            }

            Item {
                visible: !root.stacked
                width: root.stockColumnWidth
                height: parent.height
                StockPill { anchors.centerIn: parent; stock: row.modelData }
            }

            Row {
                visible: root.showBarcode
                width: root.barcodeWidth
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                spacing: 6
                SettingsIcon {
                    width: 16
                    height: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "qr_code"
                    color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                }
                Label {
                    objectName: "productBarcode"
                    width: Math.max(0, root.barcodeWidth - 30)
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.barCode !== "" ? row.modelData.barCode : "—"
                    // The column holds the page's longest code on one line.
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: WidgetPalette.onSurface(root.dark)
                }
            }

            Item {
                width: root.statusWidth
                height: parent.height
                StatusPill {
                    objectName: "statusBadge"
                    anchors.centerIn: parent
                    visible: !root.narrow
                    text: row.modelData.status ? S.active : S.inactive
                    tint: row.modelData.status ? WidgetPalette.green : WidgetPalette.grey
                }
                Rectangle {
                    anchors.centerIn: parent
                    visible: root.narrow
                    width: 10
                    height: 10
                    radius: 5
                    color: row.modelData.status ? WidgetPalette.green : WidgetPalette.grey
                    Accessible.role: Accessible.StaticText
                    Accessible.name: row.modelData.status ? S.active : S.inactive
                }
            }
        }
    }
}
