import QtQuick
import Kelvu.Widgets
import "settings_sections.js" as Sections

// One of the settings screens' icons by name, tinted.
SvgGenImage {
    property string name: ""
    path: name === "" ? "" : Sections.iconPath(name)
    visible: name !== ""
}
