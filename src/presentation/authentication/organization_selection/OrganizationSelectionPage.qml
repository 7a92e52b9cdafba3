import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import Kelvu.Widgets

// The first page of the selection sheet: the account's organisations.
Item {
    id: page
    objectName: "organizationSelectionPage"
    property var sheet: null
    property var model: null
    readonly property var bloc: model ? model.organizationList : null

    function onFetchOrganizations() { page.model.fetchOrganizations() }

    Component.onCompleted: if (page.bloc && !page.bloc.hasResult) page.onFetchOrganizations()

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: S.organizations
        onClosePressed: page.sheet.close()
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom }
        contentWidth: width
        contentHeight: content.implicitHeight + 24
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: content
            x: 16
            width: parent.width - 32
            SheetSubheader {
                width: parent.width
                text: S.selectOrganization
                onReloadPressed: page.onFetchOrganizations()
            }
            SheetBody {
                width: parent.width
                hasResult: page.bloc.hasResult
                failureMessage: page.bloc.failureMessage
                Repeater {
                    model: page.bloc.organizations
                    delegate: OrganizationsListTile {
                        required property var modelData
                        objectName: "organization_" + modelData.id
                        organization: modelData
                        selected: modelData.selected
                        onClicked: {
                            const chosen = page.model.chooseOrganization(modelData.id)
                            if (chosen.id !== undefined)
                                page.sheet.push(terminalsPage, { organization: chosen })
                        }
                    }
                }
            }
        }
    }

    Component {
        id: terminalsPage
        PosTerminalSelectionPage {
            sheet: page.sheet
            model: page.model
        }
    }
}
