import QtQuick
import QtQuick.Controls
import Kelvu.Messages
import Kelvu.Widgets

// The second page of the selection sheet: the terminals of the chosen organisation.
Item {
    id: page
    objectName: "posTerminalSelectionPage"
    property var sheet: null
    property var model: null
    property var organization: ({})
    readonly property var bloc: model ? model.posTerminals : null

    function onFetchTerminals() { page.model.fetchTerminals() }

    SheetHeader {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top }
        title: S.organization + "<b>" + page.organization.name + "</b>"
        canGoBack: true
        onBackPressed: page.sheet.back()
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
                text: S.selectTerminal
                onReloadPressed: page.onFetchTerminals()
            }
            SheetBody {
                id: body
                width: parent.width
                // The list held may still be the organisation's before: it is not shown.
                hasResult: page.bloc.hasResult && page.bloc.organizationId === page.organization.id
                failureMessage: page.bloc.failureMessage
                Repeater {
                    model: body.hasResult ? page.bloc.posTerminals : []
                    delegate: SelectionTile {
                        required property var modelData
                        objectName: "terminal_" + modelData.id
                        icon_: "point_of_sale"
                        name: modelData.name
                        selected: modelData.selected
                        onClicked: {
                            const chosen = page.model.chooseTerminal(modelData.id)
                            if (chosen.id !== undefined)
                                page.sheet.push(summaryPage, { organization: page.organization, terminal: chosen })
                        }
                    }
                }
            }
        }
    }

    Component {
        id: summaryPage
        SyncDataInfoPage {
            sheet: page.sheet
            model: page.model
        }
    }
}
