import QtQuick
import QtQuick.Controls

// Shows one level of the router: follows its stack of pages.
StackView {
    id: view
    property var router: null

    function urlFor(entry) { return app.router.pageUrl(entry.name) }

    function rebuild() {
        view.clear(StackView.Immediate)
        if (!router)
            return
        for (let i = 0; i < router.depth; ++i) {
            const entry = router.at(i)
            view.push(urlFor(entry), { route: entry }, StackView.Immediate)
        }
    }

    onRouterChanged: rebuild()
    Component.onCompleted: rebuild()

    Connections {
        target: view.router
        function onPushed(entry) { view.push(view.urlFor(entry), { route: entry }) }
        function onPopped() { view.pop() }
        function onReplaced(entry) { view.replace(view.urlFor(entry), { route: entry }) }
        function onReset() { view.rebuild() }
    }
}
