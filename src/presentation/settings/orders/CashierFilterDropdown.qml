import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Messages
import Kelvu.Widgets
import ".."

// All orders, or those of one staff member, for an administrator.
DropDown {
    id: root
    objectName: "cashierFilter"
    property var view: null
    readonly property var entries: {
        const list = [{ value: "all", label: S.allOrders, icon: "view_list" }]
        const staff = view ? view.staffMembers : []
        for (let i = 0; i < staff.length; ++i)
            list.push({ value: String(staff[i].id), label: staff[i].fullName, icon: "person" })
        return list
    }
    readonly property string value: view ? view.filterValue : ""

    implicitWidth: 250
    model: entries
    textRole: "label"
    valueRole: "value"
    chosenIndex: {
        for (let i = 0; i < entries.length; ++i)
            if (entries[i].value === value) return i
        return -1
    }
    displayText: currentIndex >= 0 ? entries[currentIndex].label : ""
    onActivated: (index) => view.chooseFilter(entries[index].value)
    // Read out as shown: the staff member chosen, or all orders.
    Accessible.name: displayText !== "" ? displayText : S.allOrders

    delegate: ItemDelegate {
        required property var modelData
        required property int index
        objectName: "cashierFilter_" + modelData.value
        // Not drawn (the row below shows it): the name a screen reader reads the entry by.
        text: modelData.label
        width: root.popup.width
        highlighted: root.highlightedIndex === index
        contentItem: Row {
            spacing: 10
            SettingsIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                name: modelData.icon
                color: root.Material.foreground
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: root.popup.width - 60
                text: modelData.label
                elide: Text.ElideRight
            }
        }
    }
}
