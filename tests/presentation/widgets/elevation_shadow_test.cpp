// A shadowed item drawn at a half-pixel place (a dialog centred in a window of odd height, a
// button half a pixel wide) keeps straight edges: no unrounded sliver of it above one end and
// below the other.
// ctest-label: ui
// ctest-renderer: opengl

#include <gtest/gtest.h>

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>

#include "support/still.h"

namespace {

struct Place {
  const char* item;
  double x, y, width, height;
};

// The colours along a horizontal edge, corners left out, as the window shows them.
QList<QRgb> edgeRow(const QImage& image, const Place& p, int row) {
  QList<QRgb> colours;
  for (int x = int(p.x) + 14; x < int(p.x + p.width) - 14; ++x) colours << image.pixel(x, row);
  return colours;
}

TEST(ElevationShadow, AnItemAtAHalfPixelPlaceKeepsStraightEdges) {
  // A shadowed filled button, and a card with the shadow the PIN pad's keys and the cards use.
  const char* const kinds[] = {
      "CustomFilledButton { %1; backgroundColor: \"#1E8E3E\"; pressAction: function() {} }",
      "Rectangle { %1; radius: 8; color: \"#1E8E3E\"; layer.enabled: true;"
      " layer.effect: ElevationShadow { elevation: 1 } }"};
  // Where the faulty sampling shows depends on the place: a few places of each kind.
  QList<Place> places;
  for (int kind = 0; kind < 2; ++kind)
    for (int i = 0; i < 4; ++i)
      places << Place{kinds[kind], 20.0 + (i % 2) * 200, 20.5 + kind * 160 + (i / 2) * 80, 163.5, 44};
  QString qml = QStringLiteral(
      "import QtQuick\nimport QtQuick.Controls.Material\nimport Kelvu.Widgets\n"
      "Window { width: 400; height: 340; visible: true; color: \"#303030\"\n");
  for (const Place& p : places)
    qml += QString::fromLatin1(p.item).arg(QStringLiteral("x: %1; y: %2; width: %3; height: %4")
                                               .arg(p.x)
                                               .arg(p.y)
                                               .arg(p.width)
                                               .arg(p.height)) +
           QLatin1Char('\n');
  qml += QLatin1Char('}');
  QQmlApplicationEngine engine;
  engine.loadData(qml.toUtf8());
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
  ASSERT_TRUE(window) << qml.toStdString();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  ASSERT_TRUE(kelvu::test::waitStill(window));
  const QImage image = window->grabWindow();

  for (const Place& p : places) {
    SCOPED_TRACE(p.item);
    // The rows the top and bottom edges fall on, and the ones either side of them.
    for (int row : {int(p.y) - 1, int(p.y), int(p.y) + 1, int(p.y + p.height) - 1,
                    int(p.y + p.height), int(p.y + p.height) + 1}) {
      const QList<QRgb> colours = edgeRow(image, p, row);
      const auto differs = [&](QRgb c) { return std::abs(qGreen(c) - qGreen(colours.first())) > 24; };
      EXPECT_EQ(std::count_if(colours.begin(), colours.end(), differs), 0)
          << "row " << row << " changes along the edge";
    }
    // And the shadow is drawn: the window's colour is darker just below the item.
    const int below = int(p.y + p.height) + 1;
    EXPECT_LT(qGreen(image.pixel(int(p.x + p.width / 2), below)), 0x30 - 4) << "row " << below;
  }
}

}  // namespace
