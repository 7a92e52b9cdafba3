/*
 * Tests the macro that gives a value type its toString(), made of a label and the fields listed in
 * it. Equality is declared separately in each struct, so a field can count in comparisons and
 * still stay out of the text.
 */
#include <gtest/gtest.h>

#include "core/value_text.h"

namespace {

// A type without fields still prints its brackets.
struct ConnectivityStarted {
  bool operator==(const ConnectivityStarted&) const = default;
  KELVU_VALUE_TEXT("ConnectivityEvent.started")
};

struct Line {
  int id = 0;
  QString name;
  double price = 0;
  std::optional<QString> note;
  QList<int> tags;
  bool operator==(const Line&) const = default;
  KELVU_VALUE_TEXT("Line", id, name, price, note, tags)
};

// The pin is not listed in the macro, which keeps it out of the text.
struct Member {
  int id = 0;
  QString pin;
  bool operator==(const Member&) const = default;
  KELVU_VALUE_TEXT("StaffMember", id)
};

struct Order {
  QString id;
  std::vector<Line> lines;
  bool operator==(const Order&) const = default;
  KELVU_VALUE_TEXT("Order", id, lines)
};

TEST(ValueText, TextFormsNameTypeVariantAndFields) {
  EXPECT_EQ(ConnectivityStarted{}.toString(), "ConnectivityEvent.started()");
  Line line{1, "Bread", 2.5, std::nullopt, {3, 4}};
  EXPECT_EQ(line.toString(), "Line(id: 1, name: Bread, price: 2.5, note: null, tags: [3, 4])");
  // A whole double keeps its decimal, giving 3.0, which tells it apart from an integer.
  line.price = 3;
  line.note = "fresh";
  EXPECT_EQ(line.toString(), "Line(id: 1, name: Bread, price: 3.0, note: fresh, tags: [3, 4])");
  EXPECT_EQ((Order{"a", {Line{2, "Milk", 0.1, {}, {}}}}).toString(),
            "Order(id: a, lines: [Line(id: 2, name: Milk, price: 0.1, note: null, tags: [])])");
}

TEST(ValueText, FieldsLeftOutNeverShowButStillCompare) {
  Member a{5, "1234"}, b{5, "9999"};
  EXPECT_EQ(a.toString(), "StaffMember(id: 5)");
  EXPECT_FALSE(a.toString().contains("1234"));
  // The ids match, so only the hidden pin makes these two differ.
  EXPECT_NE(a, b);
}

}  // namespace
