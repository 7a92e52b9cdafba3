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
    // The route of the page on top, as the view shows it: a reset is told after the router's
    // stack has already changed.
    property string shownRoute: ""

    function urlFor(entry) { return app.router.pageUrl(entry.name) }

    function rebuild() {
        view.clear(StackView.Immediate)
        view.shownRoute = router && router.top ? router.top.name : ""
        if (!router)
            return
        for (let i = 0; i < router.depth; ++i) {
            const entry = router.at(i)
            view.push(urlFor(entry), { route: entry }, StackView.Immediate)
        }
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
    Component.onCompleted: rebuild()
    Component.onDestruction: landAll()

    Connections {
        target: view.router
        function onPushed(entry) {
            const departing = view.departures()
            view.landAll()
            view.fly(departing, view.push(view.urlFor(entry), { route: entry }))
        }
        function onPopped() {
            const departing = view.departures()
            view.landAll()
            view.pop()
            view.fly(departing, view.currentItem)
        }
        function onReplaced(entry) {
            const departing = view.departures()
            view.landAll()
            view.fly(departing, view.replace(view.urlFor(entry), { route: entry }))
        }
        // Everything shown goes. When the page that leaves shows shared elements and another
        // page comes, it slides out as a replaced page does, so that they can fly to the new
        // page; otherwise (the splash, a page reset to itself) the change is instant.
        function onReset() {
            const departing = view.departures()
            view.landAll()
            const entry = view.router.depth === 1 ? view.router.at(0) : null
            if (departing.length === 0 || !entry || entry.name === view.shownRoute) {
                view.rebuild()
                return
            }
            // A null target replaces the whole stack: the pages under the top go at once.
            view.fly(departing, view.replace(null, view.urlFor(entry), { route: entry }))
        }
        function onChanged() {
            view.shownRoute = view.router.top ? view.router.top.name : ""
        }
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
