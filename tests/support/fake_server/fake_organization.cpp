/*
 * Builds a made-up grocery shop from a shape and a seed, then answers lookups, works out customer
 * balances and turns records into JSON. Generation fills price types and categories before
 * products, because products are priced and grouped by them. Ids start at 1 and follow list order,
 * and many other fields are derived from them, so renumbering has to rebuild some of those too. A
 * customer's balance is not stored: it is summed from the opening balance, the ledger and the
 * uploaded orders whenever it is asked for.
 */
#include "support/fake_server/fake_organization.h"

#include <QRandomGenerator>
#include <cmath>

namespace kelvu::test {

namespace {

// One ware of an aisle. `measurement` uses the codes listed at FakeProduct::measurement, and it
// also decides whether generated stock is whole or fractional.
struct Item {
  const char* en;
  const char* ru;
  int measurement;
  double price;
};
// Each aisle must fill all six items: generation picks one with `variant % 6`, so a shorter list
// would give products with null names.
struct Aisle {
  const char* en;
  const char* ru;
  Item items[6];
};

// A grocery's aisles; names alternate between English and Russian.
const Aisle kAisles[] = {
    {"Dairy",
     "Молочные продукты",
     {{"Milk 3.2%", "Молоко 3,2%", 0, 12000},
      {"Kefir", "Кефир", 0, 11000},
      {"Butter", "Масло сливочное", 0, 32000},
      {"Cottage cheese", "Творог", 1, 54000},
      {"Sour cream", "Сметана", 0, 15000},
      {"Yoghurt", "Йогурт", 0, 9000}}},
    {"Bakery",
     "Выпечка",
     {{"White bread", "Хлеб белый", 0, 4000},
      {"Rye bread", "Хлеб ржаной", 0, 5000},
      {"Croissant", "Круассан", 0, 8000},
      {"Flatbread", "Лепёшка", 0, 3000},
      {"Baguette", "Багет", 0, 7000},
      {"Muffin", "Кекс", 0, 6000}}},
    {"Fruit",
     "Фрукты",
     {{"Apples", "Яблоки", 1, 18000},
      {"Bananas", "Бананы", 1, 22000},
      {"Oranges", "Апельсины", 1, 25000},
      {"Grapes", "Виноград", 1, 30000},
      {"Pears", "Груши", 1, 21000},
      {"Lemons", "Лимоны", 1, 28000}}},
    {"Vegetables",
     "Овощи",
     {{"Potatoes", "Картофель", 1, 6000},
      {"Tomatoes", "Помидоры", 1, 16000},
      {"Cucumbers", "Огурцы", 1, 14000},
      {"Onions", "Лук", 1, 5000},
      {"Carrots", "Морковь", 1, 5500},
      {"Cabbage", "Капуста", 1, 4500}}},
    {"Meat",
     "Мясо",
     {{"Beef", "Говядина", 1, 95000},
      {"Chicken fillet", "Филе куриное", 1, 48000},
      {"Lamb", "Баранина", 1, 110000},
      {"Minced beef", "Фарш говяжий", 1, 85000},
      {"Sausages", "Сосиски", 0, 36000},
      {"Ham", "Ветчина", 1, 70000}}},
    {"Drinks",
     "Напитки",
     {{"Mineral water 1.5 l", "Вода минеральная 1,5 л", 0, 5000},
      {"Apple juice 1 l", "Сок яблочный 1 л", 0, 14000},
      {"Cola 1 l", "Кола 1 л", 0, 11000},
      {"Lemonade", "Лимонад", 0, 9000},
      {"Iced tea", "Холодный чай", 0, 10000},
      {"Draught kvass", "Квас разливной", 4, 8000}}},
    {"Tea and coffee",
     "Чай и кофе",
     {{"Green tea", "Чай зелёный", 0, 15000},
      {"Black tea", "Чай чёрный", 0, 16000},
      {"Ground coffee", "Кофе молотый", 0, 55000},
      {"Instant coffee", "Кофе растворимый", 0, 48000},
      {"Cocoa", "Какао", 0, 30000},
      {"Herbal tea", "Травяной чай", 0, 20000}}},
    {"Sweets",
     "Сладости",
     {{"Dark chocolate", "Шоколад горький", 0, 18000},
      {"Caramel", "Карамель", 1, 40000},
      {"Biscuits", "Печенье", 0, 12000},
      {"Halva", "Халва", 1, 35000},
      {"Marshmallow", "Зефир", 0, 17000},
      {"Honey", "Мёд", 0, 60000}}},
    {"Grocery",
     "Бакалея",
     {{"Rice", "Рис", 1, 16000},
      {"Buckwheat", "Гречка", 0, 19000},
      {"Pasta", "Макароны", 0, 9000},
      {"Sugar", "Сахар", 1, 12000},
      {"Flour", "Мука", 0, 10000},
      {"Sunflower oil", "Масло подсолнечное", 4, 22000}}},
    {"Frozen food",
     "Заморозка",
     {{"Dumplings", "Пельмени", 0, 38000},
      {"Ice cream", "Мороженое", 0, 7000},
      {"Frozen vegetables", "Овощи замороженные", 0, 21000},
      {"Fish fingers", "Рыбные палочки", 0, 33000},
      {"Pizza", "Пицца", 0, 45000},
      {"Frozen berries", "Ягоды замороженные", 1, 50000}}},
    {"Household",
     "Хозтовары",
     {{"Dish soap", "Средство для посуды", 0, 17000},
      {"Paper towels", "Бумажные полотенца", 0, 14000},
      {"Laundry powder", "Стиральный порошок", 0, 42000},
      {"Sponges", "Губки", 0, 6000},
      {"Rubbish bags", "Мешки для мусора", 0, 11000},
      {"Cling film", "Плёнка пищевая", 2, 2000}}},
    {"Personal care",
     "Гигиена",
     {{"Toothpaste", "Зубная паста", 0, 16000},
      {"Shampoo", "Шампунь", 0, 29000},
      {"Soap", "Мыло", 0, 5000},
      {"Toothbrush", "Зубная щётка", 0, 9000},
      {"Shower gel", "Гель для душа", 0, 26000},
      {"Wet wipes", "Влажные салфетки", 0, 8000}}},
};
constexpr int kAisleCount = int(std::size(kAisles));

// Both name tables hold twelve entries. Staff generation indexes them with a literal 12, so that
// number has to change together with the tables.
const char* kFirstNames[] = {"Aziz",   "Дилноза", "Olga",   "Тимур", "Madina", "Сергей",
                             "Nodira", "Анна",    "Bekzod", "Ирина", "Rustam", "Елена"};
const char* kLastNames[] = {"Karimov", "Иванова", "Petrova",  "Юсупов", "Rahimova", "Смирнов",
                            "Aliyev",  "Козлова", "Tursunov", "Попова", "Nazarov",  "Соколов"};

// Pads the number to twelve digits and appends the EAN-13 check digit, weighting digits 1 and 3 in
// turn. For 478000000001 the sum is 4 + 21 + 8 + 3 = 36, so the check digit is 4 and the code
// 4780000000014. The outer `% 10` turns a result of 10 into 0 when the sum is a multiple of ten.
// The number must not be longer than twelve digits.
QString ean13(qint64 body12) {
  QString digits = QString::number(body12).rightJustified(12, QLatin1Char('0'));
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += digits[i].digitValue() * (i % 2 ? 3 : 1);
  return digits + QString::number((10 - sum % 10) % 10);
}

// Rounds to two decimals, halves away from zero.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

}  // namespace

// Counts the opening balance and the ledger only. Payments made through orders are taken off in
// FakeOrganization::balanceOf, which starts from this sum.
double FakeCustomer::balance() const {
  double sum = openingBalance;
  for (const auto& e : history) sum += e.amount;
  return sum;
}

// A fixed wall-clock time in the machine's own time zone, so the absolute instant differs between
// zones.
QDateTime FakeOrganization::generatedAt() {
  return QDateTime(QDate(2024, 1, 15), QTime(9, 0), Qt::LocalTime);
}

// The random generator is used for product stock alone; everything else follows from the shape and
// the loop index. Another seed therefore changes stock levels and leaves names, prices and ids as
// they were.
FakeOrganization FakeOrganization::generate(const OrganizationShape& shape) {
  QRandomGenerator rng(shape.seed);
  FakeOrganization org;
  const auto at = generatedAt();
  org.settingsUpdatedAt = at;
  org.terminals = {{1, QStringLiteral("Till 1"), true, QStringLiteral("T-0001")},
                   {2, QStringLiteral("Till 2"), true, QStringLiteral("T-0002")}};
  org.accounts = {{1, QStringLiteral("Cash desk"), 0}, {2, QStringLiteral("Bank account"), 1}};
  org.paymentMethods = {{1, QStringLiteral("Cash"), 0, true},
                        {2, QStringLiteral("Card"), 1, false},
                        {3, QStringLiteral("Transfer"), 1, false}};
  const char* priceTypeNames[] = {"Wholesale", "Оптовая", "Staff", "VIP", "Promo"};
  // The first five types take names from the table; from the sixth on they are numbered, as in
  // "Price type 6".
  for (int i = 0; i < shape.priceTypes; ++i)
    org.priceTypes.append(
        {i + 1,
         i < 5 ? QString::fromUtf8(priceTypeNames[i]) : QStringLiteral("Price type %1").arg(i + 1),
         true, at});
  // Categories walk through the twelve aisles and start over with a number added: index 12 becomes
  // "Dairy 2", index 13 "Выпечка 2".
  for (int i = 0; i < shape.categories; ++i) {
    const auto& aisle = kAisles[i % kAisleCount];
    QString name = QString::fromUtf8(i % 2 ? aisle.ru : aisle.en);
    if (i >= kAisleCount) name += QStringLiteral(" %1").arg(i / kAisleCount + 1);
    org.categories.append({i + 1, name, true, QString(), at});
  }
  for (int i = 0; i < shape.products; ++i) {
    // Products are dealt out to the categories in turn. With four categories, index 5 lands in the
    // second one (Bakery) as variant 1, and being odd gets the Russian name "Хлеб ржаной" with the
    // English one as its description. Without categories the aisles are still used for names, but
    // the product's category stays 0.
    const int aisleIndex = shape.categories > 0 ? i % shape.categories : i % kAisleCount;
    const auto& aisle = kAisles[aisleIndex % kAisleCount];
    // Counts the full rounds over the categories made so far; the max() avoids dividing by zero
    // when there are none.
    const int variant = i / std::max(1, shape.categories);
    const auto& item = aisle.items[variant % 6];
    FakeProduct p;
    p.id = i + 1;
    p.name = QString::fromUtf8(i % 2 ? item.ru : item.en);
    // Once an aisle's six items are used up, names repeat with a number. With four categories,
    // index 24 is variant 6 and becomes "Milk 3.2% #2".
    if (variant >= 6) p.name += QStringLiteral(" #%1").arg(variant / 6 + 1);
    p.description = QString::fromUtf8(i % 2 ? item.en : item.ru);
    p.categoryId = shape.categories > 0 ? aisleIndex + 1 : 0;
    p.measurement = item.measurement;
    // Each repeat of an item costs 500 more, so "Milk 3.2% #2" is 12500 instead of 12000. The
    // surcharge starts again from zero after ten rounds.
    p.price = item.price + 500.0 * (variant / 6 % 10);
    // Pieces get a whole stock from 5 to 199, other measurements a fractional one from 1.00 to
    // 50.99. Each product makes one draw, so an extra draw here would change the stock of the
    // products after it.
    p.inStock =
        item.measurement == 0 ? double(rng.bounded(5, 200)) : round2(rng.bounded(5000) / 100.0 + 1);
    p.barCode = ean13(478000000000LL + p.id);
    p.isPinned = i < 4;
    // Each price type takes 5% per id off the base price: 12000 becomes 11400, 10800 and 10200 for
    // types 1 to 3. The row id joins both ids, 702 for product 7 and type 2, and stays unique for
    // up to 100 price types.
    for (const auto& type : org.priceTypes)
      p.prices.append(
          {p.id * 100 + type.id, type.id, round2(p.price * (1.0 - 0.05 * double(type.id)))});
    p.updatedAt = at;
    org.products.append(p);
  }
  // Opening balances go in threes: index 0 has nothing, index 1 holds 100000, index 2 owes 75000,
  // and so on with varying amounts.
  for (int i = 0; i < shape.customers; ++i) {
    FakeCustomer c;
    c.id = i + 1;
    c.firstName = QString::fromUtf8(kFirstNames[i % std::size(kFirstNames)]);
    // Stepping by 5 reaches all twelve last names in a different order from the first names. Both
    // cycles last twelve, so full names repeat from the thirteenth customer.
    c.lastName = QString::fromUtf8(kLastNames[(i * 5 + 3) % std::size(kLastNames)]);
    // The remainder is taken before the addition, which keeps the last part at seven digits: index
    // 1 gives +998901007919.
    c.phone = QStringLiteral("+99890%1").arg(1000000 + i * 7919 % 9000000);
    c.gender = i % 2 ? QStringLiteral("f") : QStringLiteral("m");
    // Some customers prepaid, some owe.
    c.openingBalance =
        i % 3 == 0 ? 0.0 : (i % 3 == 1 ? 50000.0 * (i % 5 + 1) : -25000.0 * (i % 4 + 1));
    // Each customer is dated one day before the previous one, while `updatedAt` is the same for
    // all.
    c.date = at.addDays(-i).toString(Qt::ISODate);
    // A leading 1 and the id padded to eleven digits: customer 7 gets 100000000007. renumbered()
    // repeats this format and the uuid's, so the two places must be changed together.
    c.barcodeId = QStringLiteral("1%1").arg(c.id, 11, 10, QLatin1Char('0'));
    c.uuid = QStringLiteral("8c1d2e3f-0000-4000-8000-%1").arg(c.id, 12, 10, QLatin1Char('0'));
    c.updatedAt = at;
    org.customers.append(c);
  }
  // Numbers staff by their place in the list, so the order of the calls below fixes the ids.
  // Record, user and cashier ids come from separate ranges: the first member is record 1, user
  // 1001 and cashier 501, which makes a mix-up between them show.
  auto addStaff = [&](QString username, QString first, QString last, bool admin, bool salesman,
                      bool cashier) {
    FakeStaffMember s;
    s.id = org.staff.size() + 1;
    s.userId = 1000 + s.id;
    s.username = std::move(username);
    s.firstName = std::move(first);
    s.lastName = std::move(last);
    s.phone = QStringLiteral("+99871%1").arg(2000000 + s.id);
    s.isAdmin = admin;
    s.isSalesman = salesman;
    s.cashierId = cashier ? 500 + s.id : 0;
    s.qrcodeId = QStringLiteral("5f0e6a1c-0000-4000-9000-%1").arg(s.id, 12, 10, QLatin1Char('0'));
    s.updatedAt = at;
    org.staff.append(s);
  };
  // The administrator is there whatever the shape says, always as record 1 and also as a cashier.
  // The first shaped cashier is therefore record 2.
  addStaff(QStringLiteral("admin"), QStringLiteral("Dilnoza"), QStringLiteral("Karimova"), true,
           false, true);
  for (int i = 0; i < shape.cashiers; ++i)
    addStaff(QStringLiteral("cashier%1").arg(i + 1), QString::fromUtf8(kFirstNames[(i + 1) % 12]),
             QString::fromUtf8(kLastNames[(i + 4) % 12]), false, false, true);
  for (int i = 0; i < shape.salesmen; ++i)
    addStaff(QStringLiteral("salesman%1").arg(i + 1), QString::fromUtf8(kFirstNames[(i + 7) % 12]),
             QString::fromUtf8(kLastNames[(i + 9) % 12]), false, true, false);
  return org;
}

// Works on a copy and moves references by the same offset as the ids they point to, so lookups
// still match: with offset 1000, product 5 in category 1 becomes 1005 in 1001. Uploaded orders,
// shifts and the id counters are copied as they stand.
FakeOrganization FakeOrganization::renumbered(qint64 offset) const {
  FakeOrganization org = *this;
  org.id += offset;
  for (auto& t : org.terminals) t.id += offset;
  for (auto& a : org.accounts) a.id += offset;
  for (auto& m : org.paymentMethods) m.id += offset;
  for (auto& p : org.priceTypes) p.id += offset;
  for (auto& c : org.categories) c.id += offset;
  for (auto& p : org.products) {
    p.id += offset;
    // Zero means no category and must stay zero, or the product would point to a category that
    // does not exist.
    if (p.categoryId) p.categoryId += offset;
    // The bar code contains the product id, so it is rebuilt to keep two shops' goods apart.
    p.barCode = ean13(478000000000LL + p.id);
    for (auto& price : p.prices) {
      price.id += offset;
      price.priceTypeId += offset;
    }
  }
  for (auto& c : org.customers) {
    c.id += offset;
    c.barcodeId = QStringLiteral("1%1").arg(c.id, 11, 10, QLatin1Char('0'));
    c.uuid = QStringLiteral("8c1d2e3f-0000-4000-8000-%1").arg(c.id, 12, 10, QLatin1Char('0'));
  }
  for (auto& s : org.staff) {
    s.id += offset;
    s.userId += offset;
    // Leaving zero alone keeps a salesman from turning into a cashier, since staffJson() goes by a
    // nonzero id.
    if (s.cashierId) s.cashierId += offset;
  }
  return org;
}

// Returns a pointer into the list, or null for an unknown id. It holds only until the list is
// changed.
const FakeCategory* FakeOrganization::category(qint64 id) const {
  for (const auto& c : categories)
    if (c.id == id) return &c;
  return nullptr;
}

const FakePriceType* FakeOrganization::priceType(qint64 id) const {
  for (const auto& p : priceTypes)
    if (p.id == id) return &p;
  return nullptr;
}

// After renumbered() the ids no longer match the indexes, so the lookup falls through to the
// search. The pointer allows changes in place, but adding or removing products may invalidate it.
FakeProduct* FakeOrganization::product(qint64 id) {
  // Generated products sit at index id - 1; search when the list was changed.
  if (id >= 1 && id <= products.size() && products[id - 1].id == id) return &products[id - 1];
  for (auto& p : products)
    if (p.id == id) return &p;
  return nullptr;
}

// A customer without an offline id never matches, not even when the text searched for is empty.
FakeCustomer* FakeOrganization::customerByOfflineId(const QString& offlineId) {
  for (auto& c : customers)
    if (c.offlineId == offlineId) return &c;
  return nullptr;
}

FakeCustomer* FakeOrganization::customerById(qint64 id) {
  for (auto& c : customers)
    if (c.id == id) return &c;
  return nullptr;
}

// Reads `payment_method_id` in two forms. A split payment lists method and amount pairs, so
// "1:5000,0:2000" gives 2000, the part taken from the balance. A single method such as "0" covers
// the whole order, whose total is then added up from its lines.
double FakeOrganization::paidOnAccount(const QJsonObject& order) const {
  const QString methods = order.value(QLatin1String("payment_method_id")).toString();
  auto onAccount = [](qint64 method) { return method == 0 || method == -1; };
  if (methods.contains(QLatin1Char(':'))) {
    double sum = 0.0;
    for (const auto& part : methods.split(QLatin1Char(','))) {
      const auto pair = part.split(QLatin1Char(':'));
      // Parts that are not exactly one method and one amount are skipped, as are parts paid by
      // other methods.
      if (pair.size() == 2 && onAccount(pair[0].toLongLong())) sum += pair[1].toDouble();
    }
    return sum;
  }
  // The empty check is needed because empty text converts to 0, which would pass for a payment
  // from the balance.
  if (methods.isEmpty() || !onAccount(methods.toLongLong())) return 0.0;
  // One payment: the whole order, priced as its lines say.
  double total = 0.0;
  for (const auto& value : order.value(QLatin1String("products")).toArray()) {
    const auto line = value.toObject();
    double price = line.value(QLatin1String("custom_price")).toDouble();
    if (price <= 0.0) {
      // The const_cast is there because product() is declared non-const; the product found is only
      // read. A line without a positive custom price takes the product's base price, not one of
      // its price types, and an unknown product counts as 0.
      const auto* p = const_cast<FakeOrganization*>(this)->product(
          line.value(QLatin1String("product_id")).toInteger());
      price = p ? p->price : 0.0;
    }
    // Two units of a 12000 product without a custom price add 24000; a line without `qty` adds
    // nothing.
    total += price * line.value(QLatin1String("qty")).toDouble();
  }
  return total;
}

// With 100000 opening, a ledger entry of 20000 and an order that took 30000 from the balance, the
// result is 90000. Each call goes through all uploaded orders, so a replaced order body counts at
// once.
double FakeOrganization::balanceOf(const FakeCustomer& c) const {
  double sum = c.balance();
  for (const auto& order : orders) {
    const auto& body = order.body;
    // An order without a client reads as 0, which matches no generated customer because their ids
    // start at 1.
    if (body.value(QLatin1String("client_id")).toInteger(0) != c.id) continue;
    // A missing `refund_datetime` and a null one both mean not refunded; with any other value the
    // order takes nothing from the balance.
    if (!body.value(QLatin1String("refund_datetime")).isNull() &&
        !body.value(QLatin1String("refund_datetime")).isUndefined())
      continue;
    sum -= paidOnAccount(body);
  }
  return sum;
}

// Keeps one counter per kind. Customers continue after the highest id in the list, so ten
// generated ones make the first new id 11; other kinds begin at 1.
qint64 FakeOrganization::nextId(const char* kind) {
  const QString key = QString::fromLatin1(kind);
  qint64 start = 0;
  if (key == QLatin1String("customer"))
    for (const auto& c : customers) start = std::max(start, c.id);
  auto& last = m_lastIds[key];
  // Taking the larger of the two avoids clashing with customers added by hand, and avoids reusing
  // the id of one removed since.
  last = std::max(last, start) + 1;
  return last;
}

QJsonObject FakeOrganization::organizationJson() const {
  return {{QStringLiteral("id"), id},
          {QStringLiteral("name"), name},
          {QStringLiteral("status"), status}};
}

// An empty image is sent as null here, whereas productJson() sends its own as an empty string.
QJsonObject FakeOrganization::categoryJson(const FakeCategory& c) const {
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("name"), c.name},
          {QStringLiteral("status"), c.status},
          {QStringLiteral("main_image"), c.mainImage.isEmpty() ? QJsonValue() : c.mainImage}};
}

QJsonObject FakeOrganization::priceTypeJson(const FakePriceType& p) const {
  return {{QStringLiteral("id"), p.id},
          {QStringLiteral("name"), p.name},
          {QStringLiteral("status"), p.status}};
}

// Embeds the whole category and price type objects instead of their ids, so later changes to those
// show up in the product's JSON too.
QJsonObject FakeOrganization::productJson(const FakeProduct& p) const {
  QJsonArray prices;
  for (const auto& price : p.prices) {
    QJsonObject entry{
        {QStringLiteral("id"), price.id},
        {QStringLiteral("price"), price.price ? QJsonValue(*price.price) : QJsonValue()}};
    // An entry whose price type is not found is still listed, without the `org_price_type` key.
    if (const auto* type = priceType(price.priceTypeId))
      entry.insert(QStringLiteral("org_price_type"), priceTypeJson(*type));
    prices.append(entry);
  }
  // Category 0 or an unknown id gives null, and the key stays present.
  const auto* cat = category(p.categoryId);
  return {{QStringLiteral("id"), p.id},
          {QStringLiteral("name"), p.name},
          {QStringLiteral("description"), p.description},
          {QStringLiteral("category"), cat ? QJsonValue(categoryJson(*cat)) : QJsonValue()},
          {QStringLiteral("price"), p.price},
          {QStringLiteral("in_stock"), p.inStock},
          {QStringLiteral("measurement"), p.measurement},
          {QStringLiteral("bar_code"), p.barCode},
          {QStringLiteral("main_image"), p.mainImage},
          {QStringLiteral("is_pinned"), p.isPinned},
          {QStringLiteral("status"), p.status},
          {QStringLiteral("is_deleted"), p.isDeleted},
          {QStringLiteral("price_types"), prices}};
}

// The balance is worked out while the JSON is built, so an uploaded order changes it without any
// change to the customer record. Unset optional fields are sent as null, not left out.
QJsonObject FakeOrganization::customerJson(const FakeCustomer& c) const {
  auto optional = [](const std::optional<QString>& v) { return v ? QJsonValue(*v) : QJsonValue(); };
  return {{QStringLiteral("id"), c.id},
          {QStringLiteral("first_name"), c.firstName},
          {QStringLiteral("last_name"), c.lastName},
          {QStringLiteral("phone"), optional(c.phone)},
          {QStringLiteral("gender"), optional(c.gender)},
          {QStringLiteral("balance"), round2(balanceOf(c))},
          {QStringLiteral("offline_id"), optional(c.offlineId)},
          {QStringLiteral("status"), c.status},
          {QStringLiteral("date"), c.date},
          {QStringLiteral("is_deleted"), c.isDeleted},
          {QStringLiteral("barcode_id"), c.barcodeId},
          {QStringLiteral("avatar"), QJsonValue()},
          {QStringLiteral("uuid"), c.uuid}};
}

QJsonObject FakeOrganization::staffJson(const FakeStaffMember& s) const {
  QJsonObject member{
      {QStringLiteral("id"), s.id},
      {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), s.userId},
                                           {QStringLiteral("username"), s.username},
                                           {QStringLiteral("first_name"), s.firstName},
                                           {QStringLiteral("last_name"), s.lastName},
                                           {QStringLiteral("phone"), s.phone},
                                           {QStringLiteral("avatar_url"), QJsonValue()}}},
      {QStringLiteral("is_admin"), s.isAdmin},
      {QStringLiteral("is_salesman"), s.isSalesman},
      {QStringLiteral("qrcode_id"), s.qrcodeId}};
  // Staff who are not cashiers lack the `as_cashier` key altogether instead of carrying a null.
  if (s.cashierId != 0)
    member.insert(QStringLiteral("as_cashier"),
                  QJsonObject{{QStringLiteral("id"), s.cashierId},
                              {QStringLiteral("date"), QStringLiteral("2024-01-10")}});
  return member;
}

}  // namespace kelvu::test
