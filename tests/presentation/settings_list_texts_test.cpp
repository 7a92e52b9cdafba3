// The texts of the settings lists: prices and stock of the product table, the staff search
// and its count line.
// ctest-label: unit

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "presentation/settings/products/products_settings_model.h"
#include "presentation/settings/staff/staff_section_model.h"
#include "generated/messages.h"

using namespace kelvu;

namespace {

// The product table writes a stock as the sales screen does (quantity and unit in the
// interface's language); its price goes through the screens' money form.
TEST(SettingsListTexts, PricesAndStock) {
  S::load(QStringLiteral("en"));
  struct Stock {
    double value;
    qint64 measurement;
    const char* text;
    const char* level;
  };
  for (const Stock c :
       {Stock{0, 0, "0 pcs", "out"}, Stock{-3, 1, "0 kg", "out"}, Stock{0.5, 1, "0.500 kg", "low"},
        Stock{5, 0, "5 pcs", "low"}, Stock{5.01, 4, "5.010 l", "ok"},
        Stock{2.25, 2, "2.250 m", "low"}, Stock{12, 0, "12 pcs", "ok"}}) {
    EXPECT_EQ(stockBadgeText(c.value, c.measurement), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(stockLevel(c.value), QString::fromUtf8(c.level)) << c.value;
  }
  const QStringList units = {"", "kg", "m", "m²", "l", ""};
  for (int m = 0; m < units.size(); ++m) EXPECT_EQ(settingsUnitText(m), units[m]) << m;
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(settingsUnitText(1), "кг");
  EXPECT_EQ(stockBadgeText(3, 0), "3 шт.");
}

StaffUser member(qint64 id, QString first, QString last, QString username,
                 std::optional<QString> phone = std::nullopt) {
  StaffUser u;
  u.id = id;
  u.firstName = std::move(first);
  u.lastName = std::move(last);
  u.username = std::move(username);
  u.phoneNumber = std::move(phone);
  return u;
}

TEST(SettingsListTexts, StaffSearch) {
  const QList<StaffUser> staff = {
      member(1, "Ann", "Lee", "ann", QStringLiteral("+998901112233")),
      member(2, "Анна", "Иванова", "anna.i"),
      member(3, "Bob", "Stone", "BSTONE"),
  };
  const QList<QPair<QString, QList<qint64>>> cases = {
      {"", {1, 2, 3}}, {"ANN", {1, 2}},                  // names and user names, any letter case
      {"анна", {2}},                                     // Cyrillic letter case
      {"ИВАН", {2}},   {"bstone", {3}},  {"1112", {1}},  // part of a phone number
      {" Lee", {1}},  // a leading blank matches between first and last name only
      {" ann", {}},    {"Ann Lee", {1}}, {"nobody", {}},
  };
  for (const auto& [query, ids] : cases) {
    QList<qint64> found;
    for (const auto& m : filterStaff(staff, query)) found << m.id;
    EXPECT_EQ(found, ids) << query.toStdString();
  }
}

TEST(SettingsListTexts, StaffCountLine) {
  S::load(QStringLiteral("en"));
  EXPECT_EQ(staffCountText(1), QStringLiteral("1 Staff Member"));
  EXPECT_EQ(staffCountText(2), QStringLiteral("2 Staff Members"));
  EXPECT_EQ(staffCountText(0), QStringLiteral("0 Staff Members"));
  S::load(QStringLiteral("ru"));
  EXPECT_EQ(staffCountText(1), QStringLiteral("1 кассир"));
  EXPECT_EQ(staffCountText(3), QStringLiteral("3 кассира"));
  EXPECT_EQ(staffCountText(5), QStringLiteral("5 кассиров"));
  S::load(QStringLiteral("en"));
}

}  // namespace
