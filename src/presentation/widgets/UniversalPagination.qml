import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// The page bar under a paged list: which items are shown, and buttons to pick a page. It
// loads nothing itself: it reports the chosen page and the screen's state holder loads it.
Item {
    id: root

    // The paged source: a PaginationData from the screen's state holder, or the three values
    // given one by one.
    property var source: null
    property int totalCount: source ? source.totalCount : 0
    property int currentPage: source ? source.currentPage : 0
    property bool isLoading: source ? source.isLoading : false
    property int pageSize: 50
    property string itemsName: ""
    property bool centered: true
    property string firstPageText: S.firstPage
    property string previousPageText: S.previousPage
    property string nextPageText: S.nextPage
    property string lastPageText: S.lastPage
    // The colour behind the bar, into which the row of buttons fades where it scrolls on.
    property color backdrop: WidgetPalette.card(dark)

    readonly property int totalPages: PaginationRules.totalPages(totalCount, pageSize)
    // Where the whole row does not fit, first the first- and last-page buttons go (the first
    // and the last page keep their numbers), then two of the seven number places: every button
    // stays in sight and whole, with no sideways swipe to find one.
    readonly property real room: Math.max(0, width - 24)
    readonly property bool edgeButtons: rowWidth(7, true) <= room
    readonly property int places: edgeButtons || rowWidth(7, false) <= room ? 7 : 5
    readonly property var visiblePages: PaginationRules.visiblePages(currentPage, totalPages, places)
    function rowWidth(placeCount, withEdges) {
        const numbers = Math.min(placeCount, totalPages)
        return numbers * 36 + Math.max(0, numbers - 1) * 4 + 2 * (36 + 8)
               + (withEdges ? 2 * (36 + 4) : 0)
    }
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool canGoBack: currentPage >= 1 && !isLoading
    readonly property bool canGoForward: currentPage < totalPages - 1 && !isLoading

    signal pageChanged(int page)

    implicitWidth: totalPages <= 1 ? 0 : Math.max(info.implicitWidth, rowWidth(7, true)) + 24
    implicitHeight: totalPages <= 1 ? 0 : column.implicitHeight + 32
    visible: totalPages > 1

    Column {
        id: column
        x: root.centered ? Math.max(12, (root.width - width) / 2) : 12
        y: 16
        width: Math.min(Math.max(info.implicitWidth, buttons.width), Math.max(0, root.width - 24))
        spacing: 12

        Label {
            id: info
            objectName: "paginationInfo"
            anchors.horizontalCenter: root.centered ? parent.horizontalCenter : undefined
            // Read again when the language changes.
            text: (S.localeName, PaginationRules.infoText(root.currentPage, root.pageSize, root.totalCount, root.itemsName))
            font.pixelSize: 12
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.7)
        }

        Item {
            width: column.width
            height: buttons.height

            Flickable {
                id: pagesView
                anchors.fill: parent
                contentWidth: buttons.width
                flickableDirection: Flickable.HorizontalFlick
                interactive: contentWidth > width
                clip: true
                ScrollBar.horizontal: ScrollBar { policy: ScrollBar.AsNeeded }

                // Too narrow for the whole row, the view keeps the current page's button in sight.
                function showCurrent() {
                    const index = root.visiblePages.indexOf(root.currentPage)
                    if (index < 0 || contentWidth <= width) return
                    const centre = (root.edgeButtons ? 36 + 4 : 0) + 36 + 8 + index * 40 + 18
                    contentX = Math.max(0, Math.min(contentWidth - width, centre - width / 2))
                }
                onWidthChanged: showCurrent()
                onContentWidthChanged: showCurrent()
                Connections {
                    target: root
                    function onCurrentPageChanged() { pagesView.showCurrent() }
                }

                Row {
                    id: buttons
                    x: root.centered ? Math.max(0, (parent.width - width) / 2) : 0

                    PageNavButton {
                        objectName: "firstPageButton"
                        visible: root.edgeButtons
                        iconName: "first_page"
                        tooltip: root.firstPageText
                        enabled: root.canGoBack
                        onClicked: root.pageChanged(0)
                    }
                    Item { visible: root.edgeButtons; width: 4; height: 1 }
                    PageNavButton {
                        objectName: "previousPageButton"
                        iconName: "chevron_left"
                        tooltip: root.previousPageText
                        enabled: root.canGoBack
                        onClicked: root.pageChanged(root.currentPage - 1)
                    }
                    Item { width: 8; height: 1 }
                    Row {
                        spacing: 4
                        Repeater {
                            model: root.visiblePages
                            delegate: Loader {
                                required property var modelData
                                sourceComponent: modelData === PaginationRules.gap ? gapBox : pageButton
                                onLoaded: item.page = modelData
                            }
                        }
                    }
                    Item { width: 8; height: 1 }
                    PageNavButton {
                        objectName: "nextPageButton"
                        iconName: "chevron_right"
                        tooltip: root.nextPageText
                        enabled: root.canGoForward
                        onClicked: root.pageChanged(root.currentPage + 1)
                    }
                    Item { visible: root.edgeButtons; width: 4; height: 1 }
                    PageNavButton {
                        objectName: "lastPageButton"
                        visible: root.edgeButtons
                        iconName: "last_page"
                        tooltip: root.lastPageText
                        enabled: root.canGoForward
                        onClicked: root.pageChanged(root.totalPages - 1)
                    }
                }
            }
            ScrollEdgeFade { flickable: pagesView; edge: Qt.LeftEdge; backdrop: root.backdrop }
            ScrollEdgeFade { flickable: pagesView; edge: Qt.RightEdge; backdrop: root.backdrop }
        }
    }

    Component {
        id: gapBox
        Label {
            property int page: -1
            width: 36
            height: 36
            text: "..."
            // A gap between page numbers, not a word: drawn at half the text's opacity.
            readonly property bool contrastWaived: true
            Accessible.ignored: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: WidgetPalette.withAlpha(WidgetPalette.onSurface(root.dark), 0.5)
        }
    }

    Component {
        id: pageButton
        AbstractButton {
            id: button
            property int page: 0
            readonly property bool current: page === root.currentPage
            objectName: "pageButton" + page
            width: 36
            height: 36
            hoverEnabled: true
            enabled: !current && !root.isLoading
            Accessible.name: String(page + 1)
            // The page shown is heard as the selected one.
            Accessible.selectable: true
            Accessible.selected: current
            onClicked: root.pageChanged(page)
            background: Rectangle {
                radius: 8
                color: button.current ? root.Material.primary
                       : button.hovered && button.enabled
                         ? WidgetPalette.withAlpha(root.Material.primary, 0.08) : "transparent"
                border.width: button.current ? 0 : 1
                border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.5)
                layer.enabled: Effects.drawn && button.current
                layer.effect: ElevationShadow {}
            }
            contentItem: Label {
                text: button.page + 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 14
                font.weight: button.current ? Font.Bold : Font.Medium
                color: button.current ? (root.dark ? "#000000" : "#FFFFFF")
                                      : WidgetPalette.onSurface(root.dark)
            }
        }
    }
}
