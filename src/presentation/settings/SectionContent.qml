import QtQuick
import Kelvu.Messages
import "settings_sections.js" as Sections

// The content of one section index beside the sidebar, or nothing for an index that has none
// or that this staff member may not open.
Item {
    id: root
    property int index: -1
    property bool compact: false
    property bool isAdmin: false
    // "wide" beside the sidebar, "narrow" as a section page's body.
    property string form: "wide"
    property bool isDesktop: false

    readonly property var section: Sections.mayOpen(index, isAdmin) ? Sections.section(index) : null
    readonly property string source: section ? section[form] : ""

    Loader {
        id: loader
        objectName: "sectionLoader"
        anchors.fill: parent
        source: root.source
        active: root.source !== ""
        onLoaded: {
            if (root.form === "wide" && !root.section.ownCompact && "compact" in item)
                item.compact = Qt.binding(function() { return root.compact })
            if ("isDesktop" in item) item.isDesktop = Qt.binding(function() { return root.isDesktop })
        }
    }
    SectionPlaceholder {
        anchors.fill: parent
        visible: root.section !== null && root.source === ""
        title: root.section ? S[root.section.title] : ""
        icon: root.section ? root.section.icon : ""
    }
}
