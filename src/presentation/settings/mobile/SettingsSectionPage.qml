import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import Kelvu.Settings
import ".."
import "../settings_sections.js" as Sections

// One section of the narrow layout as a page. When the window widens to 800 or more it hands
// its section to the settings screen below and goes, so that the sidebar takes over.
Page {
    id: page
    property var route
    objectName: "page_SettingsSectionRoute"

    readonly property int sectionIndex: route ? SettingsActions.sectionOf(route) : -1
    readonly property var section: Sections.section(sectionIndex)
    readonly property bool dark: Material.theme === Material.Dark
    readonly property bool isDesktop: width >= 1200
    readonly property bool isTablet: width >= 768
    readonly property var watcher: app.terminalWatcherBloc
    readonly property bool isAdmin: watcher.hasStaff && watcher.staffIsAdmin

    background: Rectangle {
        color: app.theme.theme.scaffoldBackground
        opacity: page.isDesktop ? 0.98 : 1
    }

    SettingsNotices { context: page }

    // The width is polled: a change is acted on after 100 ms, and the next one is looked at
    // no sooner than 500 ms after that.
    property bool lastNarrow: true
    property bool busy: false
    Timer {
        id: widthWatch
        interval: 200
        repeat: true
        onTriggered: {
            const narrow = (page.Window.window ? page.Window.window.width : page.width) < 800
            if (narrow === page.lastNarrow || page.busy) return
            page.busy = true
            page.lastNarrow = narrow
            report.narrow = narrow
            report.start()
        }
    }
    Timer {
        id: report
        property bool narrow: true
        interval: 100
        onTriggered: {
            if (!narrow) page.handleScreenExpanded()
            settle.start()
        }
    }
    Timer { id: settle; interval: 500; onTriggered: page.busy = false }

    function handleScreenExpanded() {
        SettingsSectionIndex.setSelectedSectionIndex(sectionIndex)
        app.router.pop()
    }

    Component.onCompleted: Qt.callLater(function() {
        page.lastNarrow = (page.Window.window ? page.Window.window.width : page.width) < 800
        page.busy = false
        widthWatch.start()
    })

    header: Rectangle {
        height: 56
        color: page.isDesktop ? WidgetPalette.withAlpha(app.theme.theme.card, 0.9) : app.theme.theme.card
        layer.enabled: Effects.drawn && !page.isDesktop
        layer.effect: ElevationShadow { elevation: 1 }
        ToolButton {
            objectName: "sectionPageBack"
            text: S.back
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            onClicked: app.router.pop()
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24
                SettingsIcon {
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    name: "back"
                    color: WidgetPalette.onSurface(page.dark)
                }
            }
        }
        Label {
            objectName: "sectionPageTitle"
            anchors.verticalCenter: parent.verticalCenter
            x: page.isDesktop ? 64 : (parent.width - width) / 2
            text: page.section ? S[page.section.title] : ""
            font.pixelSize: page.isDesktop ? 24 : 20
            font.weight: Font.DemiBold
            color: WidgetPalette.onSurface(page.dark)
        }
        Rectangle {
            visible: page.isDesktop
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 0.5; color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.5) }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    SectionContent {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: page.isDesktop ? Math.min(page.width, 1200) : page.width
        form: "narrow"
        index: page.sectionIndex
        isAdmin: page.isAdmin
        isDesktop: page.isDesktop
    }
}
