import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Kelvu.CashierLogin
import Kelvu.Messages
import Kelvu.Widgets
import "qrc:/presentation/local_auth"

// Where a cashier starts working: pick yourself from the terminal's cashiers, type your PIN on
// the pad or the keyboard, and a correct PIN opens the terminal. Wider than 900 the list and the
// PIN sit side by side; narrower, the PIN comes up in a sheet from the bottom.
Page {
    id: page
    property var route
    objectName: "page_CashierLoginRoute"

    readonly property var palette_: app.theme.theme
    readonly property bool dark: app.theme.isDarkTheme
    readonly property var bloc: pageModel.bloc
    readonly property bool wide: body.width > 900
    readonly property bool narrowWindow: (page.Window.window ? page.Window.window.width : page.width) <= 900
    // What is typed survives choosing another member and moving between the panes.
    property string pinText: ""
    property var field: null

    background: Rectangle { color: page.palette_.scaffoldBackground }

    // On top again (the password list page went back to it): the keys go to the PIN at once.
    StackView.onActivated: if (page.field) page.field.focusInput()

    CashierLoginPageModel { id: pageModel }

    Connections {
        target: page.bloc
        function onStateChanged() {
            if (page.bloc.loginErrorMessage.length > 0 && page.bloc.loginErrorMessage !== page.shownLoginError)
                CustomNotification.showError(page, page.bloc.loginErrorMessage)
            page.shownLoginError = page.bloc.loginErrorMessage
        }
    }
    property string shownLoginError: ""

    function succeeded() {
        // Only while the page is still shown.
        if (page.visible && page.bloc && !page.bloc.closed)
            app.enterTerminal()
    }
    function setPin(text) {
        if (page.field) page.field.text = text
        else page.pinText = text
    }
    function digitPressed(digit) {
        const typed = page.pinText + digit
        page.setPin(typed)
        page.bloc.pinputChanged(typed, function() { page.setPin(""); page.setPin(digit) },
                                page.succeeded)
    }
    function backspacePressed() {
        if (page.pinText.length === 0)
            return
        const typed = page.pinText.slice(0, -1)
        page.setPin(typed)
        page.bloc.pinputChanged(typed, function() { page.setPin("") }, page.succeeded)
    }
    function clearPressed() {
        page.setPin("")
        page.bloc.pinputChanged("", null, null)
    }

    Item {
        id: body
        anchors.fill: parent

        BusyIndicator {
            objectName: "cashierLoginLoading"
            anchors.centerIn: parent
            visible: page.bloc.isLoading
            running: visible
        }

        Column {
            objectName: "cashierLoginFailure"
            anchors.centerIn: parent
            visible: !page.bloc.isLoading && page.bloc.isFailed
            width: Math.min(420, parent.width - 48)
            spacing: 16
            SvgGenImage {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                path: "error"
                color: WidgetPalette.withAlpha(WidgetPalette.red, 0.5)
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: page.bloc.errorMessage
                font.pixelSize: 16
                font.bold: true
                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
            }
        }

        Item {
            id: main
            anchors.fill: parent
            visible: !page.bloc.isLoading && !page.bloc.isFailed

            Rectangle {
                id: leftPane
                objectName: "cashierListPane"
                width: page.wide ? Math.round(parent.width * 3 / 5) : parent.width
                height: parent.height
                color: "transparent"
                Rectangle {
                    visible: page.wide
                    anchors.right: parent.right
                    width: 1
                    height: parent.height
                    color: WidgetPalette.withAlpha(WidgetPalette.divider(), 0.4)
                }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.leftMargin: page.width < 600 ? 16 : 32
                    anchors.rightMargin: page.width < 600 ? 16 : 32
                    anchors.topMargin: 24
                    spacing: 16

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            // The logo keeps its own colours: tinted in one colour it would be a
                            // plain square.
                            SvgGenImage {
                                objectName: "cashierLoginLogo"
                                path: "assets/icons/kelvu_logo.svg"
                                Layout.preferredHeight: 40
                                Layout.preferredWidth: 120
                                alignment: Qt.AlignLeft | Qt.AlignVCenter
                            }
                            Label {
                                text: S.pleaseSelectAAccountWhichYouWantToLogin
                                color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                                Layout.fillWidth: true
                            }
                        }
                        RoundButton {
                            objectName: "clearSelectionButton"
                            visible: page.bloc.hasSelection
                            Layout.preferredWidth: 44
                            Layout.preferredHeight: 44
                            padding: 0
                            Material.background: page.palette_.card
                            Material.elevation: 1
                            ToolTip.visible: hovered
                            ToolTip.text: S.clearSelection
                            Accessible.name: S.clearSelection
                            contentItem: Item {
                                SvgGenImage {
                                    anchors.centerIn: parent
                                    path: "close"
                                    color: page.palette_.onSurface
                                    width: 20
                                    height: 20
                                }
                            }
                            onClicked: page.bloc.unselectStaffMember()
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 48
                        radius: 12
                        color: page.palette_.card
                        border.width: 1
                        border.color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.25)
                        CustomSearchField {
                            id: search
                            objectName: "staffSearchField"
                            anchors.fill: parent
                            hintText: S.searchStaffMembers
                            onChanged: (text) => page.bloc.searchQueryChanged(text)
                            onClearRequested: {
                                search.text = ""
                                page.bloc.searchQueryChanged("")
                            }
                        }
                    }

                    ListView {
                        id: cashierList
                        objectName: "cashierList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 12
                        bottomMargin: 24
                        boundsBehavior: Flickable.StopAtBounds
                        model: page.bloc.filteredCashiers
                        delegate: CashierTile {
                            width: cashierList.width
                            selected: page.bloc.selectedStaffId === modelData.id
                            onTapped: page.bloc.staffMemberSelected(modelData.id)
                        }
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    }
                }

                Column {
                    objectName: "noStaffMembers"
                    visible: cashierList.count === 0
                    anchors.centerIn: parent
                    anchors.verticalCenterOffset: 60
                    spacing: 12
                    SvgGenImage {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 56
                        height: 56
                        path: "search_off"
                        color: WidgetPalette.secondaryIcon(Material.theme === Material.Dark)
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: S.noStaffMembersFound
                        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                        font.pixelSize: 16
                    }
                }
            }

            Item {
                id: rightPane
                objectName: "pinPane"
                visible: page.wide
                x: leftPane.width
                width: parent.width - leftPane.width
                height: parent.height

                Column {
                    objectName: "selectAProfile"
                    anchors.centerIn: parent
                    opacity: page.bloc.hasSelection ? 0 : 1
                    visible: opacity > 0
                    Behavior on opacity { NumberAnimation { duration: 300 } }
                    spacing: 12
                    Rectangle {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 96
                        height: 96
                        radius: 48
                        color: WidgetPalette.withAlpha(page.Material.primary, 0.1)
                        SvgGenImage {
                            anchors.centerIn: parent
                            width: 44
                            height: 44
                            path: "touch"
                            color: WidgetPalette.accentText(page.Material.theme === Material.Dark)
                        }
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: S.selectAProfile
                        font.pixelSize: 20
                        font.bold: true
                        color: page.palette_.onSurface
                    }
                    Label {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: S.clickOnCashierToEnterPin
                        font.pixelSize: 14
                        color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                    }
                }

                Flickable {
                    anchors.fill: parent
                    contentWidth: width
                    contentHeight: Math.max(height, wideLoader.implicitHeight + 48)
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Loader {
                        id: wideLoader
                        anchors.centerIn: parent
                        active: page.wide && page.bloc.hasSelection
                        sourceComponent: pinScreen
                    }
                    // Another member: the PIN screen fades in again.
                    NumberAnimation {
                        id: fadeIn
                        target: wideLoader
                        property: "opacity"
                        from: 0
                        to: 1
                        duration: 300
                    }
                    Connections {
                        target: page.bloc
                        property real shownId: 0
                        function onStateChanged() {
                            if (page.bloc.selectedStaffId !== shownId) {
                                shownId = page.bloc.selectedStaffId
                                if (page.wide && page.bloc.hasSelection) fadeIn.restart()
                            }
                        }
                    }
                }
            }
        }
    }

    // The narrow layout's sheet: it comes up over the list, as high as its content needs (at
    // least half the height), so that the header and the search stay in sight above it; it is
    // dragged between half and almost the whole height.
    Item {
        id: sheetLayer
        anchors.fill: parent
        visible: !page.wide && !page.bloc.isLoading && !page.bloc.isFailed && page.bloc.hasSelection
        z: 5
        readonly property real fitting: height <= 0 ? 0.9
            : Math.max(0.5, Math.min(0.95, (sheetContent.y + sheetHeader.height + 16
                                            + narrowLoader.implicitHeight + 24) / height))
        property real fraction: fitting
        onVisibleChanged: if (visible) fraction = Qt.binding(() => sheetLayer.fitting)

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.5)
            MouseArea { anchors.fill: parent; onClicked: page.bloc.unselectStaffMember() }
        }
        Rectangle {
            id: sheet
            objectName: "pinSheet"
            width: parent.width
            height: parent.height * sheetLayer.fraction
            anchors.bottom: parent.bottom
            radius: 20
            color: page.palette_.card
            // Square corners at the bottom.
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
            MouseArea { anchors.fill: parent }

            Rectangle {
                id: handle
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                width: 40
                height: 4
                radius: 2
                color: WidgetPalette.withAlpha(WidgetPalette.grey, 0.6)
            }
            MouseArea {
                objectName: "pinSheetHandle"
                width: parent.width
                height: 32
                cursorShape: Qt.SizeVerCursor
                property real startY: 0
                property real startFraction: 0
                onPressed: (mouse) => {
                    startY = mapToItem(sheetLayer, mouse.x, mouse.y).y
                    startFraction = sheetLayer.fraction
                }
                onPositionChanged: (mouse) => {
                    const y = mapToItem(sheetLayer, mouse.x, mouse.y).y
                    const next = startFraction - (y - startY) / sheetLayer.height
                    sheetLayer.fraction = Math.max(0.5, Math.min(0.95, next))
                }
            }

            Flickable {
                id: sheetContent
                anchors.fill: parent
                anchors.topMargin: 32
                contentWidth: width
                contentHeight: Math.max(height, sheetHeader.height + 16 + narrowLoader.implicitHeight + 24)
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                // Whose PIN is asked: the list under the sheet is dimmed.
                RowLayout {
                    id: sheetHeader
                    objectName: "pinSheetCashier"
                    x: Math.round((parent.width - width) / 2)
                    width: Math.min(340, page.width - 32)
                    spacing: 12
                    CashierAvatar {
                        cashier: page.bloc.selectedCashier
                        Layout.alignment: Qt.AlignVCenter
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label {
                            objectName: "pinSheetCashierName"
                            Layout.fillWidth: true
                            text: page.bloc.selectedCashier.fullName || ""
                            font.pixelSize: 18
                            font.bold: true
                            color: page.palette_.onSurface
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        Label {
                            Layout.fillWidth: true
                            text: page.bloc.selectedCashier.username
                                  ? "@" + page.bloc.selectedCashier.username : ""
                            font.pixelSize: 13
                            color: WidgetPalette.secondaryText(Material.theme === Material.Dark)
                            elide: Text.ElideRight
                        }
                    }
                }
                Loader {
                    id: narrowLoader
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: sheetHeader.height + 16
                    active: sheetLayer.visible
                    sourceComponent: pinScreen
                }
            }
        }
    }

    Component {
        id: pinScreen
        ReusablePinInputWidget {
            objectName: "cashierPinPad"
            width: Math.min(340, page.width - 32)
            height: implicitHeight
            padWidth: width
            backgroundColor: "transparent"
            title: ""
            showStaffCard: false
            hasErrorLine: true
            errorText: page.bloc.passwordError ? S.incorrectPincode : ""
            pinField: Component {
                PinEntryField {
                    id: entry
                    error: page.bloc.passwordError
                    label: S.enterPinCode
                    Component.onCompleted: {
                        entry.text = page.pinText
                        page.field = entry
                        Qt.callLater(entry.focusInput)
                    }
                    Component.onDestruction: if (page.field === entry) page.field = null
                    onChanged: (text) => {
                        page.pinText = text
                        page.bloc.pinputChanged(text, function() { page.setPin("") }, page.succeeded)
                    }
                }
            }
            onNumberPressed: (digit) => page.digitPressed(digit)
            onBackspacePressed: page.backspacePressed()
            onClearPressed: page.clearPressed()
            underPad: Component {
                // Room for both buttons whoever is picked: the pad stays where it was.
                Column {
                    spacing: 4
                    height: 44 * 2 + spacing
                    TextActionButton {
                        objectName: "changeAccountButton"
                        width: parent.width
                        iconName: "logout"
                        text: S.changeAccount
                        tint: WidgetPalette.red
                        onClicked: page.bloc.unselectStaffMember()
                    }
                    TextActionButton {
                        objectName: "cashiersPasswordListButton"
                        visible: page.bloc.selectedIsTokenAdmin
                        width: parent.width
                        iconName: "key"
                        text: S.getCashiersPasswordList
                        onClicked: app.router.pushNamed("CashierForgotPasswordRoute")
                    }
                }
            }
        }
    }
}
