import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import "../terminal_layout"
import "../security"

// The wide layout's "Settings" section: language, printer (administrators only), tile
// layouts, custom price percentages and security, each in its card.
Flickable {
    id: root
    objectName: "allSettingsSection"
    property bool compact: false
    readonly property real inset: compact ? 16 : 24
    readonly property var watcher: app.terminalWatcherBloc
    readonly property bool isAdmin: watcher.hasStaff && watcher.staffIsAdmin

    contentHeight: cards.height + 2 * inset
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: cards
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        spacing: root.compact ? 16 : 24

        SettingsSectionCard {
            objectName: "languageCard"
            width: cards.width
            title: S.language
            icon: "language"
            compact: root.compact
            LanguageSettingsWidget { width: parent.width }
        }
        SettingsSectionCard {
            objectName: "printerCard"
            width: cards.width
            visible: root.isAdmin && printer.available
            title: S.printers
            icon: "printer"
            compact: root.compact
            PrinterSettingsSlot { id: printer; width: parent.width; active: root.isAdmin }
        }
        SettingsSectionCard {
            objectName: "terminalLayoutCard"
            width: cards.width
            title: S.terminalLayout
            icon: "grid"
            compact: root.compact
            TerminalLayoutSettings { width: parent.width }
        }
        SettingsSectionCard {
            objectName: "percentagesCard"
            width: cards.width
            title: S.customPricePercentages
            icon: "percent"
            compact: root.compact
            CustomPricePercentagesSettings { width: parent.width }
        }
        SettingsSectionCard {
            objectName: "securityCard"
            width: cards.width
            title: S.security
            icon: "shield"
            compact: root.compact
            SecuritySettingsWidget { width: parent.width }
        }
    }
}
