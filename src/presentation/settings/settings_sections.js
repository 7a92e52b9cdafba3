.pragma library
// The settings sections by index, as the sidebar, the narrow menu and the section pages know
// them. A section's `wide` is the component shown beside the sidebar (it may declare
// `compact`), `narrow` the body of its section page (it may declare `isDesktop`); an empty one
// is not built yet and shows a placeholder. `shown`: "always", "clients" (the organisation
// works with customers) or "admin". Sections without `narrow` are not offered in the narrow
// menu. `ownCompact`: the wide component measures its own width and is not handed the page's
// compact flag.

var base = "qrc:/presentation/settings/"

var sections = [
    { index: 0, title: "selectedTerminal", icon: "computer", shown: "always",
      wide: base + "terminal_info/TerminalInfoSection.qml",
      narrow: base + "terminal_info/TerminalSection.qml", inNarrowMenu: true },
    { index: 1, title: "orders", icon: "history", shown: "always",
      wide: base + "orders/OrdersListScreen.qml",
      narrow: base + "orders/OrdersListScreen.qml", inNarrowMenu: true },
    { index: 2, title: "settings", icon: "settings", shown: "always",
      wide: base + "general_settings/AllSettingsSection.qml",
      narrow: base + "general_settings/PreferencesContentSection.qml", inNarrowMenu: true },
    { index: 3, title: "clients", icon: "group", shown: "clients",
      wide: base + "clients/ClientsSettingsWidget.qml", ownCompact: true,
      narrow: base + "clients/ClientsSettingsMobileWidget.qml", inNarrowMenu: true },
    { index: 4, title: "products", icon: "inventory", shown: "always",
      wide: base + "products/ProductsSettingsSection.qml",
      narrow: base + "products/ProductsSettingsSection.qml", inNarrowMenu: true },
    { index: 5, title: "allStaff", icon: "people", shown: "admin", staffGroup: true,
      wide: base + "staff/StaffSectionContent.qml",
      narrow: base + "staff/StaffSectionContent.qml", inNarrowMenu: true },
    { index: 6, title: "staffShifts", icon: "clock", shown: "admin", staffGroup: true,
      wide: base + "staff_shifts/StaffShiftsWidgetContent.qml",
      narrow: base + "staff_shifts/StaffShiftsWidgetContent.qml", inNarrowMenu: true },
    { index: 7, title: "priceTypes", icon: "sell", shown: "always",
      wide: base + "price_types/PriceTypesSettingsWidget.qml", narrow: "", inNarrowMenu: false },
    { index: 8, title: "accounts", icon: "wallet", shown: "admin",
      wide: base + "accounts/AccountsSettingsWidget.qml", narrow: "", inNarrowMenu: false }
]

// The organisation log-out confirmation; shown as a dialog that closes with `closed(result)`.
var logoutOrganizationPage = base + "logout/LogOutOrganizationConfirmationPage.qml"

function section(index) {
    for (var i = 0; i < sections.length; ++i)
        if (sections[i].index === index) return sections[i]
    return null
}

// Plain entries of the sidebar in their order; the staff group follows them.
function sidebarEntries() {
    return sections.filter(function(s) { return !s.staffGroup })
}

function narrowEntries() {
    return sections.filter(function(s) { return s.inNarrowMenu && !s.staffGroup })
}

function staffEntries() {
    return sections.filter(function(s) { return s.staffGroup === true })
}

// Whether the entry is listed for this staff member and organisation.
function listed(s, isAdmin, hasClients) {
    if (s.shown === "admin") return isAdmin
    if (s.shown === "clients") return hasClients
    return true
}

// Administrator content is built for administrators only, whatever index is held.
function mayOpen(index, isAdmin) {
    var s = section(index)
    return s !== null && (s.shown !== "admin" || isAdmin)
}

function iconPath(name) {
    return base + "icons/" + name + ".svg"
}
