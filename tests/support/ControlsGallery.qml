import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kelvu.Widgets

// Every shared control on one page, for screenshots and for the controls' ui tests.
Rectangle {
    id: gallery
    property bool dark: false
    property int clicks: 0
    property string lastDigit: ""
    property int backspaces: 0
    property int clears: 0
    property int lastPage: -1
    property int confirms: 0
    property int cancels: 0
    property int pinLength: 2
    property bool pinError: false
    property int tapsOutside: 0

    // How a screen shows a notice.
    function notify(message) { CustomNotification.showInfo(gallery, message) }
    // Moves the page up, so that screenshots can show a page taller than the screen in parts.
    property real scrollY: 0

    Material.theme: dark ? Material.Dark : Material.Light
    Material.primary: "#1B8834"
    Material.accent: "#1B8834"
    color: WidgetPalette.scaffold(dark)
    implicitHeight: flow.implicitHeight + 32

    readonly property real tileWidth: width >= 1000 ? (width - 48) / 3 - 11
                                     : width >= 700 ? (width - 48) / 2 - 8 : width - 32

    component Tile: Rectangle {
        default property alias body: inner.data
        property string caption: ""
        width: gallery.tileWidth
        height: inner.implicitHeight + 44
        radius: 12
        color: WidgetPalette.card(gallery.dark)
        Label {
            x: 12; y: 8
            text: parent.caption
            font.pixelSize: 12
            font.bold: true
            color: WidgetPalette.secondaryText(gallery.dark)
        }
        Column {
            id: inner
            x: 12; y: 32
            width: parent.width - 24
            spacing: 8
        }
    }

    Flow {
        id: flow
        x: 16; y: 16 - gallery.scrollY
        width: gallery.width - 32
        spacing: 16

        Tile {
            caption: "Buttons"
            CustomFilledButton {
                objectName: "filledButton"
                width: parent.width; height: 40
                backgroundColor: WidgetPalette.green
                pressAction: function() { gallery.clicks++ }
                Label { text: "Save changes"; color: "white" }
            }
            CustomFilledButton {
                objectName: "disabledFilledButton"
                width: parent.width; height: 40
                Label { text: "Disabled (no action)" }
            }
            CustomOutlinedButton {
                objectName: "outlinedButton"
                width: parent.width; height: 40
                pressAction: function() { gallery.clicks++ }
                Label { text: "Cancel" }
            }
            Row {
                spacing: 8
                CustomSquareButton {
                    objectName: "squareButton"
                    text: "Delete"
                    pressAction: function() { gallery.clicks++ }
                    SvgGenImage { path: "assets/icons/delete.svg"; width: 22; height: 22; color: "black" }
                }
                CustomSquareButton {
                    backgroundColor: WidgetPalette.red
                    text: "Print"
                    pressAction: function() {}
                    SvgGenImage { path: "assets/icons/print.svg"; width: 22; height: 22; color: "white" }
                }
                CustomSquareButton {
                    disabledBackgroundColor: "#BDBDBD"
                    text: "Add client"
                    SvgGenImage { path: "assets/icons/add_user.svg"; width: 22; height: 22; color: "black" }
                }
            }
        }

        Tile {
            caption: "Fields"
            SelfTextFormField {
                objectName: "nameField"
                width: parent.width
                label: "First name"
                hintText: "Please enter your first name"
                note: "Shown on receipts"
                validate: function(text) { return text === "" ? "First name is required" : "" }
                onTapOutside: gallery.tapsOutside++
            }
            SelfTextFormField {
                width: parent.width
                label: "Password"
                hintText: "Password"
                obscureText: true
                text: "secret"
                suffixIcon: Component { SvgGenImage { path: "close"; width: 18; height: 18; color: WidgetPalette.secondaryIcon(gallery.dark) } }
            }
            CustomSearchField {
                objectName: "searchField"
                width: parent.width
                hintText: "Name, barcode, category"
                onClearRequested: text = ""
            }
        }

        Tile {
            caption: "Page bar"
            width: Math.min(gallery.width - 32, 2 * gallery.tileWidth + 16)
            UniversalPagination {
                objectName: "pagination"
                width: parent.width
                totalCount: 240
                currentPage: 1
                pageSize: 50
                itemsName: "orders"
                onPageChanged: page => { gallery.lastPage = page; currentPage = page }
            }
            UniversalPagination {
                width: parent.width
                objectName: "loadingPagination"
                source: ({ totalCount: 600, currentPage: 6, isLoading: true })
                pageSize: 50
                itemsName: "products"
                centered: false
            }
            UniversalPagination {
                objectName: "singlePage"
                width: parent.width
                totalCount: 50
                pageSize: 50
            }
        }

        Tile {
            caption: "PIN"
            ReusablePinInputWidget {
                objectName: "pinInput"
                width: parent.width
                height: implicitHeight
                title: "Enter PIN code"
                showStaffCard: true
                staffMember: ({ fullName: "Konstantin Petrov" })
                onNumberPressed: digit => gallery.lastDigit = digit
                onBackspacePressed: gallery.backspaces++
                onClearPressed: gallery.clears++
                pinField: Component {
                    Row {
                        spacing: 10
                        Repeater {
                            model: 4
                            PinCell {
                                required property int index
                                pinTheme: gallery.pinError
                                          ? PinputDecorations.errorPinTheme(gallery.Material.primary)
                                          : index < gallery.pinLength
                                            ? PinputDecorations.submittedPinTheme(gallery.Material.primary)
                                            : PinputDecorations.defaultPinTheme(gallery.Material.primary)
                                digit: index < gallery.pinLength ? "1" : ""
                                obscured: true
                            }
                        }
                    }
                }
                underPad: Component {
                    Label {
                        text: "Incorrect PIN code"
                        color: WidgetPalette.readable(WidgetPalette.red, gallery.dark)
                        horizontalAlignment: Text.AlignHCenter
                    }
                }
            }
        }

        Tile {
            caption: "Empty states"
            EmptyStateWidget {
                objectName: "emptyWithAction"
                width: parent.width
                height: implicitHeight
                icon: "assets/icons/cart.svg"
                title: "Cart is empty"
                subtitle: "Tap a product to add it"
                actionLabel: "Add client"
                pressAction: function() { gallery.clicks++ }
            }
            EmptyStateWidget {
                objectName: "emptyWithoutAction"
                width: parent.width
                height: implicitHeight
                icon: "assets/icons/data.svg"
                title: "Nothing found here"
                subtitle: "Try with another name"
            }
        }

        Tile {
            caption: "Confirmation layer"
            ConfirmationController { id: confirmation; objectName: "confirmationController" }
            ConfirmationStackWidget {
                objectName: "confirmationStack"
                width: parent.width
                height: 240
                controller: confirmation
                message: "Do you want to refund this order?"
                onConfirmed: { gallery.confirms++; confirmation.hide() }
                onCancelled: { gallery.cancels++; confirmation.hide() }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: WidgetPalette.surface(gallery.dark)
                    Column {
                        anchors.centerIn: parent
                        spacing: 6
                        Label { text: "Receipt #1042"; font.bold: true; color: WidgetPalette.onSurface(gallery.dark) }
                        DashLineWidget { width: 180 }
                        Label { text: "Total 125,000"; color: WidgetPalette.onSurface(gallery.dark) }
                    }
                }
            }
            CustomOutlinedButton {
                width: parent.width; height: 40
                pressAction: function() { confirmation.show() }
                Label { text: "Ask" }
            }
        }

        Tile {
            caption: "Panels and small displays"
            Row {
                spacing: 12
                HoverBorderWidget {
                    objectName: "hoverFrame"
                    width: 120; height: 80
                    Label { anchors.centerIn: parent; text: "Hover me"; color: WidgetPalette.onSurface(gallery.dark) }
                }
                HoverBorderWidget {
                    objectName: "disabledHoverFrame"
                    width: 120; height: 80
                    disabled: true
                    Label { anchors.centerIn: parent; text: "Sold out"; color: WidgetPalette.secondaryText(gallery.dark) }
                }
            }
            DashedBorderWidget {
                width: parent.width; height: 48
                color: gallery.Material.primary
                Label { anchors.centerIn: parent; text: "Dashed frame"; color: WidgetPalette.onSurface(gallery.dark) }
            }
            DashLineWidget { width: parent.width }
            Row {
                spacing: 10
                CustomAvatarWidget { firstName: "anna"; avatarRadius: 24; cornerRadius: 8 }
                CustomAvatarWidget { lastName: "Lee"; avatarRadius: 20; cornerRadius: 12 }
                CustomAvatarWidget { objectName: "noNameAvatar"; avatarRadius: 20; cornerRadius: 12 }
                CustomAvatarWidget { firstName: "Ivan"; lastName: "Petrov"; avatarRadius: 14; cornerRadius: 6; fontSize: 10 }
                LimitedTextWidget {
                    objectName: "limitedText"
                    fullText: "Konstantin Petrov"
                    anchors.verticalCenter: parent.verticalCenter
                    color: WidgetPalette.onSurface(gallery.dark)
                }
            }
            // Both sizes, side by side.
            Row {
                spacing: 16
                AppVersionText { objectName: "versionText" }
                AppVersionText { compact: true }
            }
        }

        Tile {
            caption: "Icons"
            Flow {
                width: parent.width
                spacing: 14
                Repeater {
                    model: ["kelvu_logo", "print", "add_user", "user", "user_circle", "cart",
                            "cart_refund", "delete", "data"]
                    SvgGenImage {
                        required property string modelData
                        path: "assets/icons/" + modelData + ".svg"
                        width: 32; height: 32
                        color: modelData === "kelvu_logo" ? "transparent" : WidgetPalette.onSurface(gallery.dark)
                    }
                }
            }
            Flow {
                width: parent.width
                spacing: 14
                Repeater {
                    model: ["check_circle", "error", "info", "warning", "close", "first_page",
                            "chevron_left", "chevron_right", "last_page", "person", "backspace",
                            "search", "add"]
                    SvgGenImage {
                        required property string modelData
                        path: modelData
                        width: 24; height: 24
                        color: WidgetPalette.onSurface(gallery.dark)
                    }
                }
            }
        }

        Tile {
            caption: "Resizable panel"
            height: 180
            Item {
                width: parent.width
                height: 130
                clip: true
                ResizableWidget {
                    objectName: "resizable"
                    anchors.right: parent.right
                    height: parent.height
                    initialWidth: 200
                    minWidth: 120
                    maxWidth: 300
                    storageKey: "gallery_panel_width"
                    Rectangle {
                        anchors.fill: parent
                        color: WidgetPalette.withAlpha(gallery.Material.primary, 0.15)
                        border.color: gallery.Material.primary
                        radius: 8
                        Label { anchors.centerIn: parent; text: "Drag my left edge"; color: WidgetPalette.onSurface(gallery.dark) }
                    }
                }
            }
        }
    }
}
