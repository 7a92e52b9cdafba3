import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets

// A panel with a yes-or-no question asked about it while the controller's flag is set. The
// question never goes by itself: the screen's confirm and cancel handlers decide.
Item {
    id: root

    // The panel underneath.
    default property alias content: panel.data
    property ConfirmationController controller: null
    property string message: ""
    // An SVG shown above the question.
    property string icon: "assets/icons/cart_refund.svg"
    property string yesText: S.yes
    property string noText: S.no
    readonly property bool layerShown: controller !== null && controller.visible

    signal confirmed()
    signal cancelled()

    Item {
        id: panel
        anchors.fill: parent
    }

    QuestionCover {
        id: layer
        objectName: "confirmationLayer"
        asked: root.layerShown && root.visible
        Material.theme: root.Material.theme
        icon: root.icon
        question: root.message
        yesText: root.yesText
        noText: root.noText
        yesObjectName: "confirmationYes"
        noObjectName: "confirmationNo"
        onYes: root.confirmed()
        onNo: root.cancelled()
    }
}
