import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets
import Kelvu.Messages

// Back to the categories, beside the category's name and its product count.
Row {
    id: row
    objectName: "closeProductsPageBtn"
    property int count: 0
    property string name: ""
    readonly property var palette_: app.theme.theme
    spacing: 12

    CustomOutlinedButton {
        objectName: "closeProductsButton"
        text: S.close
        width: 40
        height: 40
        radius: 10
        backgroundColor: row.palette_.card
        foregroundColor: row.palette_.onSurface
        borderSideColor: WidgetPalette.withAlpha(WidgetPalette.grey, 0.4)
        borderSideWidth: 1
        focusPolicy: Qt.NoFocus
        pressAction: function() { app.router.pop() }
        SvgGenImage {
            width: 20
            height: 20
            path: "close"
            color: row.palette_.onSurface
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        Label {
            objectName: "openCategoryName"
            text: row.name
            font.pixelSize: 16
            font.bold: true
        }
        Label {
            objectName: "openCategoryCount"
            text: S.numberProducts(row.count)
            font.pixelSize: 12
            font.bold: true
            color: WidgetPalette.accentText(Material.theme === Material.Dark)
        }
    }
}
