import QtQuick
import Kelvu.Widgets

// One of the customer screens' icons by name ("phone", "qr_code"), tinted.
SvgGenImage {
    property string name: ""
    path: name === "" ? "" : "qrc:/presentation/client/icons/" + name + ".svg"
    width: 20
    height: 20
}
