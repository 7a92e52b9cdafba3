import QtQuick
import Kelvu.Messages
import Kelvu.Widgets

// One product as the tile of the terminal's product layout, with what the selected buyer's
// cart holds of it. Rebuilt only when the cart lines or the product's own loading mark change.
Item {
    id: tile
    property var terminal
    property var product: ({})
    property int layoutIndex: 1

    readonly property real inCart: {
        terminal.cartRevision
        return terminal.quantityInCart(product.productId)
    }
    readonly property bool hasLine: {
        terminal.cartRevision
        return terminal.quantityInCart(product.productId) > 0
    }
    readonly property bool loading: {
        terminal.loadingRevision
        return terminal.isProductLoading(product.productId)
    }
    readonly property bool soldOut: inCart >= product.inStock
    // Without it the tile does not react to taps.
    readonly property bool tappable: !soldOut && !loading
    readonly property string quantityText: hasLine ? terminal.quantityText(inCart, product.measurement) : ""
    readonly property string unitText: unitOf(product.measurement)
    readonly property string stockText: S.inStock + " " + Format.quantityWithUnit(product.inStock, product.measurement)
    readonly property string imageUrl: product.image ? WidgetText.mediaUrl(product.image) : terminal.placeholderImageUrl
    readonly property bool placeholderShown: imageUrl === terminal.placeholderImageUrl

    // The unit behind a measured product's price: 1 kilogram, 2 metre, 3 square metre, 4 litre;
    // a piece and unknown codes have none.
    function unitOf(code) {
        switch (code) {
        case 1: return S.kg
        case 2: return S.m
        case 3: return S.mSquare
        case 4: return S.l
        default: return ""
        }
    }

    function tap() { if (tappable) terminal.addToCart(product) }

    Loader {
        anchors.fill: parent
        sourceComponent: [listTile, listTile, horizontalTile, compactTile, modernTile][tile.layoutIndex] || listTile
    }
    Component { id: listTile; ProductsListTile { facts: tile } }
    Component { id: horizontalTile; ProductsHorizontalListTile { facts: tile } }
    Component { id: compactTile; ProductsCompactListTile { facts: tile } }
    Component { id: modernTile; ProductsModernListTile { facts: tile } }
}
