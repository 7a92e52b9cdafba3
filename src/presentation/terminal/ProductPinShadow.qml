import QtQuick
import Qt5Compat.GraphicalEffects

// The soft shadow under a pin that sits on a picture. Kept in a file of its own and made only
// when a pin asks for it: the effects module brings a shader compiler with it, several
// megabytes that the other layouts never need.
DropShadow {
    radius: 6
    samples: 13
    color: "#80000000"
    verticalOffset: 1
}
