import QtQuick
import QtQuick.Controls
import Kelvu.Widgets

// The grid tile of a category: the picture on top, the name centred below.
HoverBorderWidget {
    id: root
    objectName: "categoriesListTile"
    property var facts
    activeFocusOnTab: false

    ProductImage {
        id: picture
        x: 1
        y: 1
        width: parent.width - 2
        height: parent.height / 1.4
        radius: 11
        roundedCorners: "top"
        source: root.facts.imageUrl
        placeholder: root.facts.placeholderShown
    }
    Label {
        objectName: "categoryLabel"
        anchors.top: picture.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        anchors.topMargin: 0
        text: root.facts.label
        font.pixelSize: 15
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        // A long name on a phone's narrow tile gets smaller letters and a third line rather
        // than losing its end.
        fontSizeMode: Text.Fit
        minimumPixelSize: 10
        maximumLineCount: 3
        elide: Text.ElideRight
    }
}
