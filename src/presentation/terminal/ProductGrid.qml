import QtQuick

// Products as tiles of the terminal's product layout.
LayoutGrid {
    id: grid
    property var terminal
    readonly property int layoutIndex: app.terminalLayoutBloc.productLayout
    config: app.terminalLayoutBloc.productConfig
    columnsFor: function(w) { return app.terminalLayoutBloc.productColumns(w) + 0 * config.itemWidth }
    extraBottomInset: 100

    delegate: ProductTile {
        width: grid.tileWidth
        height: grid.tileHeight
        terminal: grid.terminal
        layoutIndex: grid.layoutIndex
        product: ({
            productId: model.productId, name: model.name, image: model.image,
            effectivePrice: model.effectivePrice, defaultPrice: model.defaultPrice,
            inStock: model.inStock, isPinned: model.isPinned, measurement: model.measurement,
            isCustomPrice: model.isCustomPrice
        })
    }
}
