// Text and icons drawn in a tone on the theme's grounds and on tints of that tone (badges,
// chips, pills, avatars, outlined buttons) stand out by 4.5:1 at least, icons asked for less by
// 3:1, in both themes. The contrast is worked out here, independently of the palette's own
// arithmetic.

#include <gtest/gtest.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <cmath>
#include <memory>

#include "support/contrast.h"
#include "support/qt_gtest_printers.h"

namespace {

using kelvu::test::over;
double contrast(const QColor& a, const QColor& b) { return kelvu::test::contrastRatio(a, b); }

class PaletteContrast : public ::testing::Test {
 protected:
  void SetUp() override {
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Kelvu.Widgets\n"
                      "QtObject { readonly property var palette: WidgetPalette }",
                      QUrl());
    holder.reset(component.create());
    ASSERT_TRUE(holder) << component.errorString().toStdString();
    palette = holder->property("palette").value<QObject*>();
    ASSERT_TRUE(palette);
  }
  QColor call(const char* function, const QVariant& a, const QVariant& b = {},
             const QVariant& c = {}) {
    QVariant out;
    if (c.isValid() || QByteArray(function) == "readable")
      QMetaObject::invokeMethod(palette, function, Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, a),
                                Q_ARG(QVariant, b), Q_ARG(QVariant, c));
    else if (b.isValid())
      QMetaObject::invokeMethod(palette, function, Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, a),
                                Q_ARG(QVariant, b));
    else
      QMetaObject::invokeMethod(palette, function, Q_RETURN_ARG(QVariant, out), Q_ARG(QVariant, a));
    return out.value<QColor>();
  }
  QList<QColor> list(const char* name) {
    QList<QColor> out;
    for (const QVariant& v : palette->property(name).toList()) out << v.value<QColor>();
    return out;
  }
  // The worst contrast of `fg` over the theme's card, surface and page colours, bare and under
  // each tint of `tone` the screens use.
  double worst(const QColor& fg, const QColor& tone, bool dark) {
    double w = 99;
    for (const char* ground : {"card", "surface", "scaffold"}) {
      const QColor g = call(ground, dark);
      for (const double alpha : {0.0, 0.12, 0.14, 0.2, 0.24, 0.3})
        w = std::min(w, contrast(fg, over(tone, alpha, g)));
    }
    return w;
  }

  QQmlEngine engine;
  std::unique_ptr<QObject> holder;
  QObject* palette = nullptr;
};

TEST_F(PaletteContrast, EveryToneIsReadableOnItsTintsInBothThemes) {
  QList<QColor> tones = list("tones");
  const QList<QColor> avatars = list("avatarTones");
  ASSERT_EQ(avatars.size(), 18);
  tones << avatars;
  for (const bool dark : {false, true}) {
    for (const QColor& tone : tones) {
      const QColor fg = call("readable", tone, dark);
      EXPECT_GE(worst(fg, tone, dark), 4.5)
          << tone.name().toStdString() << " as " << fg.name().toStdString() << " in the "
          << (dark ? "dark" : "light") << " theme";
      // An icon, a shape seen whole, needs less.
      const QColor icon = call("readable", tone, dark, 3.2);
      EXPECT_GE(worst(icon, tone, dark), 3.0)
          << tone.name().toStdString() << " as an icon " << icon.name().toStdString()
          << " in the " << (dark ? "dark" : "light") << " theme";
    }
    const QColor grey = palette->property("grey").value<QColor>();
    EXPECT_GE(worst(call("secondaryIcon", dark), grey, dark), 3.0) << (dark ? "dark" : "light");
    // Outlined buttons, links and chips draw the application green as text.
    const QColor green = palette->property("green").value<QColor>();
    EXPECT_GE(worst(call("accentText", dark), green, dark), 4.5) << (dark ? "dark" : "light");
  }
}

}  // namespace
