import QtQuick
import Kelvu.Messages
import Kelvu.Widgets

// A record that a log-out would lose, as SyncBacklogView.lossMaps gives it: the order by its
// number, when it was sold, its total and customer; the customer with its money not sent; the
// shift by its cashier and times; then why no synchronisation will send it.
RefusedRecordRow {
    id: row
    required property var record

    function when(date) {
        return date ? Format.dayAndTime(date) : ""
    }
    function why() {
        switch (record.cause) {
        case "refusedCustomer":
            return record.unconfirmed ? S.waitsForNotTakenCustomer : S.waitsForRefusedCustomer
        case "noLines": return S.orderWithoutProducts
        case "noStart": return S.shiftWithoutStart
        case "notACashier": return S.shiftOfNonCashier
        // Nothing stops it: the question that lists it says where it goes.
        case "waiting": return ""
        }
        // The line of the reason says it.
        if (record.reason !== "" || record.unconfirmed) return ""
        return S.refusedByServer
    }

    objectName: "lostRecord_" + record.id
    canSendAgain: false
    title: record.kind === "order" ? "#" + record.number
           : record.kind === "shift" ? S.shiftOf(record.staff !== "" ? record.staff : S.unknown)
           : (record.customer !== "" ? record.customer : S.unknown)
    details: record.kind === "order"
             ? [when(record.date) + "  \u00B7  " + Format.money(record.amount), record.customer, why()]
             : record.kind === "shift"
               ? [Format.shiftTimes(record.date, record.end), why()]
               : [record.amount !== 0 ? S.unsentMoney(Format.money(record.amount)) : "", why()]
    reason: record.cause === "refused" || record.cause === "refusedCustomer" ? record.reason : ""
    unconfirmed: (record.cause === "refused" || record.cause === "refusedCustomer") && record.unconfirmed
}
