// The texts of the settings lists: prices and stock of the product table, the staff search
// and its count line.
// ctest-label: unit

#include <gtest/gtest.h>

#include "generated/messages.h"
#include "presentation/settings/products/products_settings_model.h"
#include "presentation/settings/staff/staff_section_model.h"

using namespace kelvu;

namespace {

TEST(SettingsListTexts, PricesAndStock) {
  struct Price {
    double value;
    const char* text;
  };
  for (const Price c : {Price{15000, "15000"}, Price{99.999, "100.00"}, Price{12.5, "12.50"},
                        Price{0.1, "0.10"}, Price{7, "7"}})
    EXPECT_EQ(formatSettingsNumber(c.value, 2), QString::fromUtf8(c.text)) << c.value;

  struct Stock {
    double value;
    const char* text;
    const char* level;
  };
  for (const Stock c :
       {Stock{0, "0", "out"}, Stock{-3, "0", "out"}, Stock{0.5, "0.5", "low"}, Stock{5, "5", "low"},
        Stock{5.01, "5.0", "ok"}, Stock{2.25, "2.3", "low"}, Stock{12, "12", "ok"}}) {
    EXPECT_EQ(stockBadgeText(c.value), QString::fromUtf8(c.text)) << c.value;
    EXPECT_EQ(stockLevel(c.value), QString::fromUtf8(c.level)) << c.value;
  }

  const QStringList units = {"", "kg", "m", "m²", "L", ""};
  for (int m = 0; m < units.size(); ++m) EXPECT_EQ(settingsUnitText(m), units[m]) << m;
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
