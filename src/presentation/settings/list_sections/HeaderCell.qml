import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// A table header's cell: small bold upper-case text with wide letter spacing.
Label {
    readonly property bool dark: Material.theme === Material.Dark
    height: parent ? parent.height : 44
    verticalAlignment: Text.AlignVCenter
    // A narrow column breaks a long heading ("ШТРИХ-КОД") onto a second line: the header is
    // high enough for two.
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    font.pixelSize: 11
    font.bold: true
    font.letterSpacing: 1.2
    font.capitalization: Font.AllUppercase
    color: WidgetPalette.withAlpha(WidgetPalette.onSurface(dark), 0.6)
}
