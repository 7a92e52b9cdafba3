import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Terminal

// The products of one category, followed in the database under the selected price type.
Page {
    id: productsPage
    objectName: "page_ProductsRoute"
    property var route
    // The screen's model, kept while the page leaves the view.
    property var terminal: null
    readonly property var viewTerminal: StackView.view ? StackView.view.terminal : null
    onViewTerminalChanged: if (viewTerminal) terminal = viewTerminal
    // As it was when the category was opened.
    readonly property var category: terminal && route ? terminal.categoryOf(route) : ({})
    readonly property var bloc: pageModel.productsWatcherBloc
    readonly property real windowWidth: productsPage.Window.window ? productsPage.Window.window.width : productsPage.width
    property int lastPriceTypeId: -1
    property bool started: false
    background: null

    ProductsPageModel { id: pageModel }

    // The products follow each new price type.
    Connections {
        target: app.priceTypeBloc
        function onStateChanged() {
            const selected = app.priceTypeBloc.selectedPriceTypeId
            if (!productsPage.started || selected === productsPage.lastPriceTypeId) return
            productsPage.lastPriceTypeId = selected
            productsPage.bloc.startListening(productsPage.category.categoryId, selected)
        }
    }

    BusyIndicator {
        objectName: "productsLoading"
        anchors.centerIn: parent
        visible: productsPage.bloc.isLoading
        running: visible
    }
    Loader {
        anchors.fill: parent
        active: !productsPage.bloc.isLoading
        // The two variants show the same content.
        sourceComponent: productsPage.windowWidth >= 600 ? desktopContent : mobileContent
    }
    Component {
        id: desktopContent
        ProductPageBase { objectName: "productPageDesktop"; page: productsPage }
    }
    Component {
        id: mobileContent
        ProductPageBase { objectName: "productPageMobile"; page: productsPage }
    }

    // Once the page knows its category (the view hands it the route).
    function start() {
        if (started || category.categoryId === undefined) return
        started = true
        lastPriceTypeId = app.priceTypeBloc.selectedPriceTypeId
        bloc.startListening(category.categoryId, lastPriceTypeId)
        const id = category.categoryId
        // Taken now: the page may be gone (a layout change) before the call comes.
        const watcher = app.categoriesWatcherBloc
        Qt.callLater(function() { watcher.categoryOpened(id) })
    }
    onCategoryChanged: start()
    Component.onCompleted: start()
}
