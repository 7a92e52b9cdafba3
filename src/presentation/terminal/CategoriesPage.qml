import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages

// The catalogue's categories in the tiles of the terminal's category layout.
Page {
    id: page
    objectName: "page_CategoriesRoute"
    property var route
    // The screen's model, kept while the page leaves the view.
    property var terminal: null
    readonly property var viewTerminal: StackView.view ? StackView.view.terminal : null
    onViewTerminalChanged: if (viewTerminal) terminal = viewTerminal
    readonly property var categories: app.categoriesWatcherBloc
    background: null

    BusyIndicator {
        objectName: "categoriesLoading"
        anchors.centerIn: parent
        visible: page.categories.isLoading
        running: visible
    }
    Label {
        objectName: "categoriesEmpty"
        anchors.centerIn: parent
        visible: !page.categories.isLoading && grid.count === 0
        text: S.nothingFound
        font.pixelSize: 18
        opacity: 0.6
    }
    LayoutGrid {
        id: grid
        objectName: "categoryGrid"
        anchors.fill: parent
        visible: !page.categories.isLoading
        model: page.categories.categories
        readonly property int layoutIndex: app.terminalLayoutBloc.categoryLayout
        config: app.terminalLayoutBloc.categoryConfig
        columnsFor: function(w) { return app.terminalLayoutBloc.categoryColumns(w) + 0 * config.itemWidth }
        extraBottomInset: page.StackView.view ? page.StackView.view.extraBottomInset : 100
        delegate: CategoryTile {
            width: grid.tileWidth
            height: grid.tileHeight
            layoutIndex: grid.layoutIndex
            placeholderUrl: page.terminal ? page.terminal.placeholderImageUrl : ""
            category: ({ categoryId: model.categoryId, name: model.name, image: model.image,
                         productCount: model.productCount })
            onOpened: if (page.terminal) page.terminal.openCategory(category)
        }
    }
}
