import QtQuick
import QtQuick.Controls
import Kelvu.Widgets

// Shows one level of the router: follows its stack of pages. An animated change flies each
// shared element (`SharedElement.tag`) drawn on the page that leaves to the item with the same
// tag on the page that comes, over everything else; both stay hidden meanwhile.
StackView {
    id: view
    property var router: null
    // The shared elements of the last change still in the air.
    property var flights: []
    // What the view holds, bottom first: {entry, name} for each page, the name kept for an
    // entry the router has already let go of; null when the view must be built afresh.
    property var shown: null
    // The router replaced its whole stack since the view last followed it.
    property bool resetTold: false
    // Inside a change of the view, which refuses another one until it returns, while its pages
    // still slide, or while it winds a change up (the view tells that it is no longer busy
    // before it destroys the pages that left): a change then cuts a transition short, and one
    // cut short counts as running for good. A navigation told meanwhile is shown right after,
    // straight to where the router is by then.
    property bool changing: false
    property bool settling: false
    property bool behind: false

    function urlFor(entry) { return app.router.pageUrl(entry.name) }

    function rebuild() {
        view.shown = null
        follow()
    }

    // Brings the view to the router's stack, however many navigations came since it last
    // looked.
    function follow() {
        if (view.changing || view.settling || view.busy) {
            view.behind = true
            return
        }
        view.changing = true
        try {
            do {
                view.behind = false
                step()
            } while (view.behind && !view.busy)
        } finally {
            view.changing = false
        }
    }
    function settle() {
        view.settling = false
        if (view.behind)
            view.follow()
    }
    onBusyChanged: {
        if (view.busy || view.changing)
            return
        view.settling = true
        Qt.callLater(view.settle)
    }

    // One change of the view from what it holds to the router's stack: pages pushed, popped or
    // replaced above the pages both share. When the page that leaves shows shared elements and
    // another page comes, they fly to it; a reset without any (the splash), to the page that
    // shows already or to more than one page is instant.
    function step() {
        const entries = []
        for (let i = 0; view.router && i < view.router.depth; ++i)
            entries.push(view.router.at(i))
        const afresh = view.shown === null
        const held = afresh ? [] : view.shown
        const reset = view.resetTold || afresh
        view.resetTold = false
        let kept = 0
        while (kept < held.length && kept < entries.length && held[kept].entry === entries[kept])
            ++kept
        if (!afresh && kept === held.length && kept === entries.length)
            return
        const departing = view.departures()
        view.landAll()
        const items = []
        for (let i = kept; i < entries.length; ++i)
            items.push(view.urlFor(entries[i]), { route: entries[i] })
        const leaving = held.length > 0 ? held[held.length - 1].name : ""
        view.shown = entries.map(e => ({ entry: e, name: e.name }))
        if (afresh || entries.length === 0
                || (kept === 0 && reset && (departing.length === 0 || entries.length !== 1
                                            || entries[0].name === leaving))) {
            view.clear(StackView.Immediate)
            if (items.length > 0)
                view.push(items, StackView.Immediate)
            return
        }
        if (kept === held.length)
            view.push(items)
        else if (items.length === 0)
            view.pop(view.get(kept - 1))
        else if (kept === 0)
            view.replace(null, items)
        else
            view.replace(view.get(kept), items)
        view.fly(departing, view.currentItem)
    }

    // Taken before the change: what the cashier sees of the page that leaves.
    function departures() {
        if (!view.currentItem)
            return []
        return SharedElements.taggedWithin(view.currentItem)
    }
    // A change in the middle of a flight ends it where it is; the next change starts its own.
    function landAll() {
        const left = view.flights
        view.flights = []
        for (const f of left)
            f.stop()
    }
    function fly(departing, page) {
        const overlay = view.Overlay.overlay
        if (!page || !overlay)
            return
        const started = []
        for (const d of departing) {
            started.push(flight.createObject(overlay, {
                stack: view, page: page, tag: d.tag, source: d.item,
                departure: overlay.mapFromItem(d.item, 0, 0, d.item.width, d.item.height)
            }))
        }
        view.flights = view.flights.concat(started)
    }

    onRouterChanged: rebuild()
    Component.onCompleted: follow()
    Component.onDestruction: landAll()

    Connections {
        target: view.router
        function onReset() { view.resetTold = true }
        function onChanged() { view.follow() }
    }

    // One shared element on its way. It waits for its landing place while the change runs or the
    // coming page says it is still making its items (`sharedElementsPending`); without one by
    // then it never shows. In the air it draws the landing item, as it looks where it lands.
    Component {
        id: flight
        Item {
            id: shuttle
            objectName: "sharedElementFlight"
            property Item stack
            property Item page
            property string tag
            property Item source
            property rect departure
            property Item target: null
            property real progress: 0
            property bool over: false
            readonly property rect arrival: {
                shuttle.progress  // follows the coming page while it slides in
                return shuttle.target && shuttle.parent
                    ? shuttle.parent.mapFromItem(shuttle.target, 0, 0, shuttle.target.width,
                                                 shuttle.target.height)
                    : shuttle.departure
            }

            visible: target !== null
            x: departure.x + (arrival.x - departure.x) * progress
            y: departure.y + (arrival.y - departure.y) * progress
            width: departure.width + (arrival.width - departure.width) * progress
            height: departure.height + (arrival.height - departure.height) * progress

            function look() {
                if (over || target)
                    return
                const found = page ? SharedElements.find(page, tag) : null
                if (found) {
                    target = found
                    travel.start()
                } else if (!page || !(stack && stack.busy) && page.sharedElementsPending !== true) {
                    stop()
                }
            }
            function stop() {
                if (over)
                    return
                over = true
                travel.stop()
                // Gone from the window in the same frame in which the real items show again.
                visible = false
                target = null
                source = null
                if (stack)
                    stack.flights = stack.flights.filter(f => f !== shuttle)
                shuttle.destroy()
            }

            onPageChanged: if (!page) stop()
            onTargetChanged: if (!target && travel.running) stop()
            Component.onCompleted: look()

            Connections {
                target: SharedElements
                function onTagged(tag) { if (tag === shuttle.tag) shuttle.look() }
            }
            Connections {
                target: shuttle.stack
                function onBusyChanged() { shuttle.look() }
            }
            Connections {
                target: shuttle.page
                ignoreUnknownSignals: true
                function onSharedElementsPendingChanged() { shuttle.look() }
            }

            ShaderEffectSource {
                anchors.fill: parent
                sourceItem: shuttle.target
                hideSource: true
            }
            ShaderEffectSource {
                width: 0
                height: 0
                visible: false
                sourceItem: shuttle.target ? shuttle.source : null
                hideSource: true
            }
            NumberAnimation {
                id: travel
                target: shuttle
                property: "progress"
                from: 0
                to: 1
                duration: 300
                easing.type: Easing.InOutCubic
                onFinished: shuttle.stop()
            }
        }
    }
}
