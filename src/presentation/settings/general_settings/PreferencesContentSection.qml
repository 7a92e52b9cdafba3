import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import "../terminal_info"
import "../terminal_layout"
import "../security"

// The narrow layout's "Settings" page: language, tile layouts, printer (for every staff
// member) and security, each in a titled card; no custom price percentages.
Flickable {
    id: root
    objectName: "preferencesContentSection"
    property bool isDesktop: false
    readonly property real inset: isDesktop ? 32 : 16

    contentHeight: cards.height + 2 * inset
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: cards
        x: root.inset
        y: root.inset
        width: root.width - 2 * root.inset
        spacing: root.isDesktop ? 24 : 16

        SectionHeader {
            visible: root.isDesktop
            width: cards.width
            title: S.applicationSettings
            subtitle: S.configureLanguagePrintersAndSecuritySettings
            icon: "settings"
            isDesktop: true
        }

        // Desktop: language and security side by side, aligned at the top.
        Row {
            visible: root.isDesktop
            width: cards.width
            spacing: 24
            ModernCard {
                width: (cards.width - 24) / 2
                title: S.language
                subtitle: S.changeApplicationLanguage
                icon: "language"
                isDesktop: true
                LanguageSettingsWidget { width: parent.width }
            }
            ModernCard {
                width: (cards.width - 24) / 2
                title: S.security
                subtitle: S.securityAndAuthenticationSettings
                icon: "shield"
                isDesktop: true
                SecuritySettingsWidget { width: parent.width }
            }
        }

        ModernCard {
            objectName: "languageCard"
            visible: !root.isDesktop
            width: cards.width
            title: S.language
            subtitle: S.changeApplicationLanguage
            icon: "language"
            LanguageSettingsWidget { width: parent.width }
        }
        ModernCard {
            objectName: "terminalLayoutCard"
            width: cards.width
            title: S.terminalLayout
            subtitle: root.isDesktop ? S.howCategoryWillShownDesc : S.configureTerminalDisplayLayout
            icon: "grid"
            isDesktop: root.isDesktop
            TerminalLayoutSettings { width: parent.width }
        }
        ModernCard {
            objectName: "printerCard"
            visible: printer.available
            width: cards.width
            title: S.printers
            subtitle: root.isDesktop ? S.configureReceiptPrintersAndEscPosSettings
                                     : S.configureReceiptPrinters
            icon: "printer"
            isDesktop: root.isDesktop
            PrinterSettingsSlot { id: printer; width: parent.width }
        }
        ModernCard {
            objectName: "securityCard"
            visible: !root.isDesktop
            width: cards.width
            title: S.security
            subtitle: S.securitySettings
            icon: "shield"
            SecuritySettingsWidget { width: parent.width }
        }
    }
}
