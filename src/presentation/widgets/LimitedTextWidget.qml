import QtQuick
import QtQuick.Controls
import Kelvu.Widgets

// A name cut to its first characters, always followed by ".".
Label {
    property string fullText: ""
    property int length: 10
    text: WidgetText.limited(fullText, length)
}
