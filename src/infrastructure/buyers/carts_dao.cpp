/*
 * Reads and writes carts and their lines in the local database, and watches them for the sales
 * screens. Each method passes a callback to the shared AppDatabase, which runs it with a
 * connection; the helpers at the top turn joined rows into domain values. Lines are keyed by cart
 * and product, so adding a product again raises the quantity of its line. Additions come in two
 * kinds: insertOrUpdateCartItem ignores the stock, while addWithinStock compares it with the cart
 * first.
 */
#include "infrastructure/buyers/carts_dao.h"

#include <algorithm>

#include "core/logging.h"
#include "domain/core/money.h"
#include "domain/products/product_with_price.h"
#include "infrastructure/datasources/tables/table_writer.h"
#include "infrastructure/staff/staff_mapper.h"

namespace kelvu {

using db::Connection;
using db::SqlRow;

namespace {

// Shared by the one-off reads and the watch, so they agree on the order: lowest id first.
QList<Cart> allCarts(Connection& c) {
  return c.selectAs(QStringLiteral("SELECT * FROM carts ORDER BY id ASC"), {},
                    [](const SqlRow& r) { return Cart::fromRow(r); });
}

// Tells a missing parent row from other database failures by SQLite's message text, so a wrapper
// that rewords the message would break this check.
bool isForeignKeyFailure(const LocalFailureException& e) {
  return e.message().contains(QLatin1String("FOREIGN KEY constraint failed"));
}

ProductWithPrice mapToProductWithPrice(const SqlRow& row, std::optional<qint64> priceTypeId) {
  const QVariant typePrice = row.value(QStringLiteral("ppt.price"));
  return productWithPrice(
      Product::fromRow(row, QStringLiteral("p")),
      db::isSqlNull(typePrice) ? std::nullopt : std::optional<double>(typePrice.toDouble()),
      priceTypeId);
}

// One row per cart with its client, the client's balance and the salesman. The transactions join
// repeats the cart once per transaction; GROUP BY folds the copies back into one while SUM adds
// the amounts, so 50 and -20 give a balance of 30. COALESCE gives 0.0 when there are no
// transactions. The LEFT JOINs keep a cart that has no client or salesman, and the cl_ and ca_
// prefixes keep their columns apart from the cart's own.
const QString& cartWithClientSql() {
  static const QString sql = QStringLiteral(
      "SELECT c.*, cl.id as cl_id, cl.external_id as cl_external_id, cl.first_name as "
      "cl_first_name, cl.last_name as cl_last_name, cl.phone_number as cl_phone_number, "
      "cl.gender as cl_gender, cl.created_at as cl_created_at, cl.updated_at as cl_updated_at, "
      "cl.qr_code_id as cl_qr_code_id, cl.synced as cl_synced, cl.status as cl_status, "
      "cl.is_deleted as cl_is_deleted, cl.barcode_id as cl_barcode_id, cl.avatar as cl_avatar, "
      "COALESCE(SUM(ct.amount), 0.0) as cl_balance, ca.id as ca_id, ca.cashier_external_id as "
      "ca_external_id, ca.user_id as ca_user_id, u.first_name as ca_first_name, u.last_name as "
      "ca_last_name, u.username as ca_username, u.phone_number as ca_phone_number, ca.is_admin "
      "as ca_is_admin, ca.is_salesman as ca_is_salesman, ca.qrcode_id as ca_qrcode_id, "
      "u.avatar_url as ca_avatar_url FROM carts c LEFT JOIN clients cl ON c.client_id = cl.id "
      "LEFT JOIN client_transactions ct ON cl.id = ct.client_id LEFT JOIN staff_members ca ON "
      "c.salesman_id = ca.id LEFT JOIN users u ON ca.user_id = u.id WHERE c.id = ? GROUP BY "
      "c.id");
  return sql;
}

// Keeps a null column distinct from an empty text, which toString alone would merge.
std::optional<QString> optionalText(const QVariant& v) {
  if (db::isSqlNull(v)) return std::nullopt;
  return v.toString();
}

CartWithClient mapRowToCartWithClient(const SqlRow& row) {
  CartWithClient result;
  result.cart = Cart::fromRow(row);
  const auto text = [&](const char* key) { return row.value(QLatin1String(key)).toString(); };
  const auto integer = [&](const char* key) { return row.value(QLatin1String(key)).toLongLong(); };
  // The id is null only when the LEFT JOIN found no client, so it decides whether there is one at
  // all; the other columns may be null for a client that exists.
  if (!db::isSqlNull(row.value(QStringLiteral("cl_id")))) {
    Client client;
    client.id = text("cl_id");
    client.externalId = integer("cl_external_id");
    client.barcodeId = text("cl_barcode_id");
    client.firstName = text("cl_first_name");
    client.lastName = text("cl_last_name");
    client.avatar = optionalText(row.value(QStringLiteral("cl_avatar")));
    client.phoneNumber = optionalText(row.value(QStringLiteral("cl_phone_number")));
    client.qrCodeId = text("cl_qr_code_id");
    client.gender = integer("cl_gender");
    // Timestamps are stored as whole seconds since the epoch, not milliseconds.
    client.createdAt = QDateTime::fromSecsSinceEpoch(integer("cl_created_at"));
    client.updatedAt = QDateTime::fromSecsSinceEpoch(integer("cl_updated_at"));
    client.synced = integer("cl_synced") == 1;
    client.status = integer("cl_status");
    client.isDeleted = integer("cl_is_deleted") == 1;
    result.client = ClientWithBalance{client, row.value(QStringLiteral("cl_balance")).toDouble()};
  }
  // Same test for the salesman, whose personal data comes from the joined users row.
  if (!db::isSqlNull(row.value(QStringLiteral("ca_id")))) {
    const qint64 staffId = integer("ca_id");
    StaffEntity staff;
    staff.id = staffId;
    staff.user = UserEntity{integer("ca_user_id"),
                            text("ca_username"),
                            text("ca_first_name"),
                            text("ca_last_name"),
                            optionalText(row.value(QStringLiteral("ca_phone_number"))),
                            optionalText(row.value(QStringLiteral("ca_avatar_url")))};
    staff.isAdmin = integer("ca_is_admin") == 1;
    staff.isSalesman = integer("ca_is_salesman") == 1;
    staff.qrcodeId = optionalText(row.value(QStringLiteral("ca_qrcode_id")));
    // Cashier details are filled in only for a staff member that has an external id.
    if (!db::isSqlNull(row.value(QStringLiteral("ca_external_id"))))
      staff.asCashier = StaffInfoEntity{integer("ca_external_id"), QString()};
    result.salesman = StaffMemberEntity{staffId, staff};
  }
  return result;
}

}  // namespace

CartsDao::CartsDao(std::shared_ptr<AppDatabase> db) : m_db(std::move(db)) {}

QCoro::Task<QList<Cart>> CartsDao::getAllCarts() {
  co_return co_await m_db->run([](Connection& c) { return allCarts(c); });
}

QCoro::Task<QList<Cart>> CartsDao::getAllCartsOrInsert(QString name) {
  // The lambda refers to the coroutine's parameter, which stays alive in its frame until the await
  // is over.
  co_return co_await m_db->run([&](Connection& c) {
    QList<Cart> carts = allCarts(c);
    if (!carts.isEmpty()) return carts;
    CartsCompanion cart;
    cart.name = name;
    db::insert(c, cart);
    // Read again rather than built from the companion, so the caller gets the row as stored, with
    // its new id.
    return allCarts(c);
  });
}

db::Subscription CartsDao::watchAllCarts(QObject* receiver,
                                         std::function<void(const QList<Cart>&)> onData,
                                         OnError onError) {
  return m_db->watch<QList<Cart>>({QStringLiteral("carts")}, &allCarts, receiver, std::move(onData),
                                  std::move(onError));
}

QCoro::Task<qint64> CartsDao::insertCart(CartsCompanion cart) {
  co_return co_await m_db->run([&](Connection& c) { return db::insert(c, cart); });
}

QCoro::Task<int> CartsDao::deleteCart(qint64 cartId) {
  co_return co_await m_db->run([cartId](Connection& c) {
    c.execute(QStringLiteral("DELETE FROM carts WHERE id = ?"), {cartId});
    // The number of carts deleted: 0 when none has this id.
    return c.changes();
  });
}

// Removes the lines only; the cart itself stays, along with its client and salesman.
QCoro::Task<> CartsDao::clearCart(qint64 cartId) {
  co_await m_db->run([cartId](Connection& c) {
    c.execute(QStringLiteral("DELETE FROM cart_items WHERE cart_id = ?"), {cartId});
  });
}

// Takes the product before the cart, the reverse of the other methods here that take both; no such
// line gives nullopt.
QCoro::Task<std::optional<CartItem>> CartsDao::getCartItem(qint64 productId, qint64 cartId) {
  co_return co_await m_db->run([productId, cartId](Connection& c) -> std::optional<CartItem> {
    const auto row =
        c.selectOne(QStringLiteral("SELECT * FROM cart_items WHERE cart_id = ? AND product_id = ?"),
                    {cartId, productId});
    if (!row) return std::nullopt;
    return CartItem::fromRow(*row);
  });
}

QCoro::Task<bool> CartsDao::insertOrUpdateCartItem(CartItemsCompanion item) {
  co_return co_await m_db->run([&](Connection& c) {
    // Stands outside the try, so that whatever it raises reaches the caller and is not taken for a
    // missing cart or product.
    db::validateIntegrity(CartItemsCompanion::table(), item.toColumns(), true);
    try {
      // One statement: two additions of the same product at the same moment end as one line
      // holding both quantities. The custom price of an existing line stays.
      c.execute(QStringLiteral("INSERT INTO cart_items (cart_id, product_id, quantity)"
                               " VALUES (?, ?, ?) ON CONFLICT (cart_id, product_id)"
                               " DO UPDATE SET quantity = quantity + excluded.quantity"),
                {item.cartId.value(), item.productId.value(), item.quantity.value()});
    } catch (const LocalFailureException& e) {
      // Only a missing cart or product is turned into false; other failures go on to the caller.
      if (!isForeignKeyFailure(e)) throw;
      devLog(QStringLiteral(
                 "CartsDao: Ignoring cart item update/insert due to missing cart/product (FK "
                 "failed)"),
             QStringLiteral("database"));
      return false;
    }
    return true;
  });
}

QCoro::Task<StockAddOutcome> CartsDao::addScannedCartItem(qint64 cartId, qint64 productId,
                                                          double quantity) {
  co_return co_await addWithinStock(cartId, productId, quantity, false);
}

QCoro::Task<StockAddOutcome> CartsDao::addTappedCartItem(qint64 cartId, qint64 productId,
                                                         double quantity) {
  co_return co_await addWithinStock(cartId, productId, quantity, true);
}

// Common path of scanned and tapped additions, which differ only in the last flag. With 5 in
// stock, 3 in the cart and 4 asked for, a scan adds all 4 and leaves 7 in the cart, while a tap
// adds 2 and leaves 5. Both are refused once the cart holds the whole stock.
QCoro::Task<StockAddOutcome> CartsDao::addWithinStock(qint64 cartId, qint64 productId,
                                                      double quantity, bool atMostWhatIsLeft) {
  co_return co_await m_db->run([=](Connection& c) {
    // Stands unless a later step replaces it, so the early return for an absent product or cart
    // reports Missing.
    StockAddOutcome outcome = StockAddOutcome::Missing;
    // The checks and the write share one transaction, so the amount added is worked out from the
    // same stock and line that the write then meets. A return inside leaves only this inner
    // lambda; the outcome is still handed back below.
    c.transaction([&] {
      const auto product =
          c.selectOne(QStringLiteral("SELECT in_stock FROM products WHERE id = ?"), {productId});
      const auto cart = c.selectOne(QStringLiteral("SELECT id FROM carts WHERE id = ?"), {cartId});
      if (!product || !cart) {
        devLog(QStringLiteral("CartsDao: Ignoring cart item update/insert due to missing "
                              "cart/product (FK failed)"),
               QStringLiteral("database"));
        return;
      }
      const auto line = c.selectOne(
          QStringLiteral("SELECT quantity FROM cart_items WHERE cart_id = ? AND product_id = ?"),
          {cartId, productId});
      // A product not yet in the cart counts as 0 held.
      const double inCart = line ? line->value(QStringLiteral("quantity")).toDouble() : 0.0;
      const double stock = product->value(QStringLiteral("in_stock")).toDouble();
      // Equal amounts count as none left: 2 in stock and 2 in the cart add nothing, whichever way
      // the product came in.
      if (compareAmounts(stock, inCart) <= 0) {
        outcome = StockAddOutcome::NoneLeft;
        return;
      }
      double added = quantity;
      if (atMostWhatIsLeft) {
        // In whole thousandths, as quantities are kept: 1.5 in stock and 1 in the cart leave
        // 0.5, not 0.5000000001.
        const double left =
            double(Money::fromDouble(stock).thousandths() - Money::fromDouble(inCart).thousandths()) /
            1000;
        // Asking for 2 with 0.5 left adds 0.5, and the outcome is still Added.
        added = std::min(quantity, left);
      }
      // The conflict clause relies on a unique key over cart and product; SQLite rejects the
      // statement without one. A line of 2 that gets 3 more becomes 5.
      c.execute(QStringLiteral("INSERT INTO cart_items (cart_id, product_id, quantity)"
                               " VALUES (?, ?, ?) ON CONFLICT (cart_id, product_id)"
                               " DO UPDATE SET quantity = quantity + excluded.quantity"),
                {cartId, productId, added});
      outcome = StockAddOutcome::Added;
    });
    return outcome;
  });
}

// Takes a whole item where stepCartItemQuantity takes a change, and passes on the answer of
// db::replace.
QCoro::Task<bool> CartsDao::updateCartItem(CartItem item) {
  co_return co_await m_db->run([&](Connection& c) { return db::replace(c, item); });
}

// Moves a line's quantity by delta, capped at the stock and never below zero. With 5 in stock, 4
// plus 3 is stored as 5, and 2 minus 3 would be -1, so the line stays at 2. A step to exactly 0 is
// stored and keeps the line. A line already above the stock, such as 7 of 5, drops to 5 even on a
// step of plus 1.
QCoro::Task<bool> CartsDao::stepCartItemQuantity(qint64 cartId, qint64 productId, double delta) {
  co_return co_await m_db->run([=](Connection& c) {
    // Read and written in one statement, so a scan or an add that lands meanwhile is kept.
    static const QString stepped = QStringLiteral(
        "MIN(quantity + ?, (SELECT p.in_stock FROM products p WHERE p.id = "
        "cart_items.product_id))");
    // The expression appears in both SET and WHERE, so delta is bound twice, first and last.
    // SQLite evaluates both against the quantity before the update, so the value checked is the
    // value stored.
    c.execute(QStringLiteral("UPDATE cart_items SET quantity = ") + stepped +
                  QStringLiteral(" WHERE cart_id = ? AND product_id = ? AND ") + stepped +
                  QStringLiteral(" >= 0"),
              {delta, cartId, productId, delta});
    // SQLite counts a matched row even if its value stays the same, so a step up at the stock
    // limit still answers true. False means no such line or a result below zero.
    return c.changes() > 0;
  });
}

QCoro::Task<> CartsDao::deleteCartItem(qint64 itemId) {
  co_await m_db->run([itemId](Connection& c) {
    // Goes by the line's own id, not the product's; an unknown id deletes nothing.
    c.execute(QStringLiteral("DELETE FROM cart_items WHERE id = ?"), {itemId});
  });
}

QCoro::Task<> CartsDao::updateCartClient(qint64 cartId, std::optional<QString> clientId) {
  co_await m_db->run([&](Connection& c) {
    CartsCompanion changes;
    // Only this field of the companion is set, so the cart's name and salesman are not part of the
    // update.
    changes.clientId = clientId;
    db::update(c, changes, QStringLiteral("id = ?"), {cartId});
  });
}

QCoro::Task<> CartsDao::updateCartSalesman(qint64 cartId, std::optional<qint64> staffId) {
  co_await m_db->run([&](Connection& c) {
    CartsCompanion changes;
    changes.salesmanId = staffId;
    db::update(c, changes, QStringLiteral("id = ?"), {cartId});
  });
}

db::Subscription CartsDao::watchCartItemsWithProduct(
    qint64 cartId, std::optional<qint64> priceTypeId, QObject* receiver,
    std::function<void(const QList<CartItemWithProduct>&)> onData, OnError onError) {
  // Built once and static, so the watch's callback can use it after this method has returned. Each
  // table's columns get their own prefix, as names like id occur in more than one. The price type
  // is tested in the join's ON clause: in WHERE it would drop the lines whose product has no price
  // of that type.
  static const QString sql =
      QStringLiteral("SELECT ") + selectColumnsAs(CartItem::table(), QStringLiteral("ci")) +
      QStringLiteral(", ") + selectColumnsAs(Product::table(), QStringLiteral("p")) +
      QStringLiteral(
          ", ppt.price AS \"ppt.price\""
          " FROM cart_items ci"
          " INNER JOIN products p ON p.id = ci.product_id"
          " LEFT OUTER JOIN product_price_types ppt"
          "   ON ppt.product_id = p.id AND ppt.price_type_id = ?"
          " WHERE ci.cart_id = ?"
          " ORDER BY ci.id DESC");
  // The tables listed are those the query reads, so a join added to the query needs its table
  // added here too.
  return m_db->watch<QList<CartItemWithProduct>>(
      {QStringLiteral("cart_items"), QStringLiteral("products"),
       QStringLiteral("product_price_types")},
      [cartId, priceTypeId](Connection& c) {
        // The values follow the order of the placeholders: the price type in the join comes before
        // the cart in WHERE. Without a price type -1 is bound, as an id that is not expected to
        // match a price.
        return c.selectAs(sql, {priceTypeId.value_or(-1), cartId}, [&](const SqlRow& r) {
          return CartItemWithProduct{CartItem::fromRow(r, QStringLiteral("ci")),
                                     mapToProductWithPrice(r, priceTypeId)};
        });
      },
      receiver, std::move(onData), std::move(onError));
}

db::Subscription CartsDao::watchCartWithClientById(
    qint64 cartId, QObject* receiver,
    std::function<void(const std::optional<CartWithClient>&)> onData, OnError onError) {
  // The transactions are listed because the client's balance is summed from them, and users
  // because the salesman's name comes from there.
  return m_db->watch<std::optional<CartWithClient>>(
      {QStringLiteral("carts"), QStringLiteral("clients"), QStringLiteral("client_transactions"),
       QStringLiteral("staff_members"), QStringLiteral("users")},
      [cartId](Connection& c) -> std::optional<CartWithClient> {
        const auto row = c.selectOne(cartWithClientSql(), {cartId});
        // Receivers get nullopt when no cart has this id, for example after it was deleted.
        if (!row) return std::nullopt;
        return mapRowToCartWithClient(*row);
      },
      receiver, std::move(onData), std::move(onError));
}

}  // namespace kelvu
