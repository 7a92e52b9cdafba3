import QtQuick
import Kelvu.Messages

// The title of the ESC/POS block.
SectionHeader {
    icon: "settings"
    title: S.escposPrinterSettings
    subtitle: S.configurePaperSizeAndCharacterEncoding
}
