import QtQuick
import QtQuick.Controls
import "qrc:/presentation/router"

// The category grid or a category's products: the sales screen's nested pages. The pages find
// the screen's model through the view (StackView.view.terminal).
RouterView {
    id: area
    property var terminal: null
    // Room the pages' grids leave under their last row (StackView.view.extraBottomInset).
    property real extraBottomInset: 100
    clip: true
    // The nested pages switch without sliding.
    pushEnter: Transition { PropertyAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    pushExit: Transition { PropertyAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }
    popEnter: Transition { PropertyAnimation { property: "opacity"; from: 0; to: 1; duration: 150 } }
    popExit: Transition { PropertyAnimation { property: "opacity"; from: 1; to: 0; duration: 150 } }
}
