import QtQuick
import Kelvu.Messages
import Kelvu.Widgets

// One category as the tile of the terminal's category layout; a tap anywhere opens it.
Item {
    id: tile
    property var category: ({})
    property int layoutIndex: 2
    property string placeholderUrl: ""
    // The pseudo-category of the products without one says so in the screen's language; a
    // category of the back office's, whatever its name ("Others" too), is named as stored.
    readonly property string label: category.categoryId === -1 ? S.productsWithoutCategory
                                                                : category.name
    readonly property string imageUrl: category.image ? WidgetText.mediaUrl(category.image) : placeholderUrl
    readonly property bool placeholderShown: imageUrl === placeholderUrl
    signal opened()

    Loader {
        anchors.fill: parent
        sourceComponent: [largeTile, largeTile, smallTile, compactTile, modernTile][tile.layoutIndex] || largeTile
    }
    Component { id: largeTile; CategoriesListTile { facts: tile } }
    Component { id: smallTile; CategoriesSmallListTile { facts: tile } }
    Component { id: compactTile; CategoriesCompactListTile { facts: tile } }
    Component { id: modernTile; CategoriesModernListTile { facts: tile } }

    MouseArea {
        objectName: "categoryPressArea"
        anchors.fill: parent
        z: 10
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.opened()
        Accessible.role: Accessible.Button
        Accessible.name: tile.label
        Accessible.onPressAction: tile.opened()
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: app.theme.theme.primary
            opacity: parent.pressed ? 0.12 : 0
        }
    }
}
