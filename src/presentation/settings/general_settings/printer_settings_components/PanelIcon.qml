import QtQuick
import Kelvu.Widgets

// One of the printer settings' icons ("refresh", "ruler", ...), or an application asset path.
SvgGenImage {
    property string name: ""
    width: 20
    height: 20
    path: name.indexOf("/") >= 0 ? name
        : "qrc:/presentation/settings/general_settings/printer_settings_components/icons/" + name + ".svg"
}
