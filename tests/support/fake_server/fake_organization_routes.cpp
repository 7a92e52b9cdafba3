// The organisation data and the uploads of the fake back office.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpressionMatch>

#include "support/fake_server/fake_back_office.h"

namespace kelvu::test {

namespace {

// The id must stay the first capture group of a pattern, because pathId reads group 1. A prefix
// put in front of it may therefore hold no capture group of its own.
const QString kIdPart = QStringLiteral("(\\d+)");

// The argument is regular expression source, so a literal dot in it has to be escaped. Both ends
// are anchored: the pattern for "/v1.0/pos/7" must not also take "/v1.0/pos/7/orders_sync".
QRegularExpression pathPattern(const QString& pattern) {
  return QRegularExpression(QStringLiteral("^/api") + pattern + QLatin1Char('$'));
}

// Matches the path a second time to read the id. A path that does not match, or a number too large
// for 64 bits, gives 0.
qint64 pathId(const FakeRequest& request, const QRegularExpression& pattern) {
  return pattern.match(request.path).captured(1).toLongLong();
}

// "from_date" as the terminal sends it; none when absent.
std::optional<QDateTime> fromDate(const FakeRequest& request, bool* invalid) {
  *invalid = false;
  // An absent date and a malformed one are told apart: absent gives nullopt with *invalid false,
  // malformed sets *invalid. Callers have to test the flag before they use the date.
  if (!request.query.hasQueryItem(QStringLiteral("from_date"))) return std::nullopt;
  // Full decoding turns %20 and %3A back into the space and the colons that the format below
  // expects.
  const auto text = request.query.queryItemValue(QStringLiteral("from_date"), QUrl::FullyDecoded);
  const auto time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!time.isValid()) *invalid = true;
  return time;
}

// The bound is inclusive: with a since of 10:00:00, a record updated at exactly 10:00:00 is sent
// again rather than missed. Without a since, every record counts as changed.
bool changedSince(const QDateTime& updatedAt, const std::optional<QDateTime>& since) {
  return !since || updatedAt >= *since;
}

// A field error has another shape than a "detail" reply: the field's name maps to a list of
// messages.
FakeReply badDate() {
  return FakeReply::json(QJsonObject{{QStringLiteral("from_date"),
                                      QJsonArray{QStringLiteral("Enter a valid date/time.")}}},
                         400);
}

// A missing key, a null and a number all give a null string, so an "offline_id" sent as a number
// is handled as if it were empty.
QString optionalText(const QJsonObject& o, const char* key) {
  const auto v = o.value(QLatin1String(key));
  return v.isString() ? v.toString() : QString();
}

}  // namespace

// The first key found anywhere in the path wins, in the container's own order, so overlapping keys
// should not be given different caps. Entries of zero or less are skipped, and a result of 0 means
// no cap.
int FakeBackOffice::pageCap(const QString& path) const {
  for (auto it = m_pageCaps.begin(); it != m_pageCaps.end(); ++it)
    if (it.value() > 0 && path.contains(it.key())) return it.value();
  return 0;
}

// Returns the half-open range of rows to send. With total 70, offset 50, limit 100 and a cap of
// 30, the size is 30 and the range is 50 to 70.
QPair<qsizetype, qsizetype> FakeBackOffice::pageWindow(const FakeRequest& request,
                                                       qsizetype total) const {
  // A missing or unreadable limit becomes 0 and is raised to 1, so such a request gets a single
  // row.
  const int limit = std::max(1, request.query.queryItemValue(QStringLiteral("limit")).toInt());
  const qsizetype offset =
      std::max(0, request.query.queryItemValue(QStringLiteral("offset")).toInt());
  const int cap = pageCap(request.path);
  const qsizetype size = cap > 0 ? std::min(cap, limit) : limit;
  // Both ends are held to the total: offset 90 of 70 rows gives 70 to 70, an empty page instead of
  // an index past the end.
  return {std::min(offset, total), std::min(total, offset + size)};
}

// Builds all of a page but its "results". The links follow the rows really sent, not the limit
// asked for, so a capped page of 30 rows at offset 0 points to offset 30 even when the limit was
// 100.
QJsonObject FakeBackOffice::pageEnvelope(const FakeRequest& request, qsizetype total,
                                         QPair<qsizetype, qsizetype> window) const {
  const qsizetype offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
  // At least 1, so that "previous" still moves back when the page is empty.
  const qsizetype size = std::max<qsizetype>(1, window.second - window.first);
  const QString base = origin() + request.path;
  auto link = [&](qsizetype at) {
    // Only the offset is replaced in the copied query. The limit and any "from_date" carry over,
    // so following the links stays within the same filtered list.
    QUrlQuery q(request.query);
    q.removeAllQueryItems(QStringLiteral("offset"));
    q.addQueryItem(QStringLiteral("offset"), QString::number(at));
    return QJsonValue(base + QLatin1Char('?') + q.toString(QUrl::FullyEncoded));
  };
  // A null "next" marks the last page. For rows 50 to 70 of 70, "next" is null and "previous"
  // points to offset 30.
  return {{QStringLiteral("count"), total},
          {QStringLiteral("next"), window.second < total ? link(window.second) : QJsonValue()},
          {QStringLiteral("previous"),
           offset > 0 ? link(std::max<qsizetype>(0, offset - size)) : QJsonValue()}};
}

void FakeBackOffice::installOrganizationRoutes() {
  // A page of `items` as the server answers a "limit"/"offset" query.
  auto page = [this](const FakeRequest& request, qsizetype total,
                     const std::function<QJsonObject(qsizetype)>& item) {
    // The same window picks the rows and builds the links, so the next page starts exactly where
    // this one stops. The item callback runs only for rows inside the window.
    const auto window = pageWindow(request, total);
    QJsonArray results;
    for (qsizetype i = window.first; i < window.second; ++i) results.append(item(i));
    auto envelope = pageEnvelope(request, total, window);
    envelope.insert(QStringLiteral("results"), results);
    return FakeReply::json(envelope);
  };
  const auto notFound = [] { return FakeReply::detail(404, QStringLiteral("Not found.")); };

  // The main organisation comes first, then the other full ones, then those known by just an id
  // and a name, which are listed with status 1.
  route("GET", QStringLiteral("/v1.0/orgs/"), [this](const FakeRequest&) {
    QJsonArray list{m_organization.organizationJson()};
    for (const auto& org : m_otherOrganizations) list.append(org.organizationJson());
    for (const auto& [id, name] : m_organization.otherOrganizations)
      list.append(QJsonObject{{QStringLiteral("id"), id},
                              {QStringLiteral("name"), name},
                              {QStringLiteral("status"), 1}});
    return FakeReply::json(list);
  });

  const auto terminals = pathPattern(QStringLiteral("/v1\\.0/pos/") + kIdPart);
  // Handlers capture by copy because they run on later requests, when the locals of this function
  // no longer exist.
  route("GET", terminals, [=, this](const FakeRequest& r) {
    const auto* org = organizationById(pathId(r, terminals));
    if (!org) return notFound();
    QJsonArray list;
    for (const auto& t : org->terminals)
      list.append(QJsonObject{{QStringLiteral("id"), t.id},
                              {QStringLiteral("name"), t.name},
                              {QStringLiteral("status"), t.status},
                              {QStringLiteral("fake_id"), t.fakeId}});
    return FakeReply::json(list);
  });

  // The organisation's own data, for the organisation its path names.
  using OrgHandler = std::function<FakeReply(const FakeRequest&, FakeOrganization&)>;
  // The helper itself may capture by reference, as it is called only while the routes are being
  // installed; the handler it registers copies what it needs. An unknown organisation is answered
  // with 404 here, so a handler can rely on the reference it gets.
  auto orgRoute = [&](const QString& prefix, const QString& leaf, OrgHandler handler) {
    const auto pattern = pathPattern(prefix + kIdPart + leaf);
    route("GET", pattern, [=, this](const FakeRequest& r) {
      auto* org = organizationById(pathId(r, pattern));
      return org ? handler(r, *org) : notFound();
    });
  };
  // The leaf becomes part of a regular expression, so special characters in it would need
  // escaping.
  auto orgLeaf = [&](const char* leaf, OrgHandler handler) {
    orgRoute(QStringLiteral("/v1\\.0/orgs/"), QLatin1Char('/') + QLatin1String(leaf),
             std::move(handler));
  };

  orgLeaf("accounts", [](const FakeRequest&, FakeOrganization& org) {
    QJsonArray list;
    for (const auto& a : org.accounts)
      list.append(QJsonObject{{QStringLiteral("id"), a.id},
                              {QStringLiteral("name"), a.name},
                              {QStringLiteral("type"), a.type}});
    return FakeReply::json(list);
  });
  orgLeaf("payment_methods", [](const FakeRequest&, FakeOrganization& org) {
    QJsonArray list;
    for (const auto& m : org.paymentMethods)
      list.append(QJsonObject{{QStringLiteral("id"), m.id},
                              {QStringLiteral("name"), m.name},
                              {QStringLiteral("type"), m.type},
                              {QStringLiteral("default"), m.isDefault}});
    return FakeReply::json(list);
  });
  orgLeaf("price_types", [](const FakeRequest&, FakeOrganization& org) {
    QJsonArray list;
    for (const auto& p : org.priceTypes) list.append(org.priceTypeJson(p));
    return FakeReply::json(list);
  });
  // "from_date" is not read here: the staff are paged in full whatever date is sent. The inner
  // callback may capture by reference because the page is complete before the handler returns.
  orgLeaf("staff", [=](const FakeRequest& r, FakeOrganization& org) {
    const auto& staff = org.staff;
    return page(r, staff.size(), [&](qsizetype i) { return org.staffJson(staff[i]); });
  });
  orgLeaf("clients", [=](const FakeRequest& r, FakeOrganization& org) {
    bool invalid = false;
    const auto since = fromDate(r, &invalid);
    // This has to come before the date is used, since a malformed date still leaves a value in the
    // optional.
    if (invalid) return badDate();
    const auto& all = org.customers;
    // The whole list is paged in place: listing every customer again for each page of a large
    // list made the server, not the client, the measure of a download.
    if (!since)
      return page(r, all.size(), [&](qsizetype i) { return org.customerJson(all[i]); });
    // Filtering comes before paging, so "count" and the offsets refer to changed customers only: 3
    // changed out of 1000 give a count of 3. The pointers avoid copying customers and hold because
    // the list is not altered while the page is built.
    QList<const FakeCustomer*> matching;
    for (const auto& c : all)
      if (changedSince(c.updatedAt, since)) matching.append(&c);
    return page(r, matching.size(), [&](qsizetype i) { return org.customerJson(*matching[i]); });
  });
  // Tells a client how much has changed without sending the records. Without a date the counts
  // cover the whole lists; the settings and the cheque images are sent in either case.
  orgLeaf("check_updates", [](const FakeRequest& r, FakeOrganization& org) {
    bool invalid = false;
    const auto since = fromDate(r, &invalid);
    if (invalid) return badDate();
    // Works on any list whose items have updatedAt. It shares changedSince with the downloads, so
    // for one date the "products" and "clients" counts equal the totals of those downloads.
    auto count = [&](const auto& list) {
      qint64 n = 0;
      for (const auto& item : list) n += changedSince(item.updatedAt, since) ? 1 : 0;
      return n;
    };
    return FakeReply::json(
        QJsonObject{{QStringLiteral("products"), count(org.products)},
                    {QStringLiteral("categories"), count(org.categories)},
                    {QStringLiteral("clients"), count(org.customers)},
                    {QStringLiteral("cashiers"), count(org.staff)},
                    {QStringLiteral("price_types"), count(org.priceTypes)},
                    {QStringLiteral("org_settings"),
                     QJsonObject{{QStringLiteral("has_clients"), org.hasClients},
                                 {QStringLiteral("multi_buyer"), org.multiBuyer},
                                 {QStringLiteral("customize_cart_price"), org.customizeCartPrice},
                                 {QStringLiteral("app_sync_interval"), org.appSyncInterval}}},
                    {QStringLiteral("order_cheque_configs"),
                     QJsonObject{{QStringLiteral("main_logo"), org.mainLogo},
                                 {QStringLiteral("bottom_image"), org.bottomImage}}}});
  });

  // Categories, like staff, are paged in full without regard to "from_date".
  orgRoute(QStringLiteral("/v1\\.0/products/"), QStringLiteral("/cats"),
           [=](const FakeRequest& r, FakeOrganization& org) {
             const auto& list = org.categories;
             return page(r, list.size(), [&](qsizetype i) { return org.categoryJson(list[i]); });
           });

  // The empty leaf makes the organisation id the end of the path, under v1.1 where categories use
  // v1.0.
  orgRoute(QStringLiteral("/v1\\.1/products/"), QString(), [=, this](const FakeRequest& r,
                                                                       FakeOrganization& org) {
    bool invalid = false;
    const auto since = fromDate(r, &invalid);
    if (invalid) return badDate();
    const auto& all = org.products;
    // The cache is keyed by product id alone, so it serves the main organisation only: another one
    // may use the same id for a different product. A filtered request takes the ordinary way
    // below.
    if (!since && m_cacheProductJson && &org == &m_organization) {
      // The same envelope, with each product's JSON written once and spliced in as text.
      const auto window = pageWindow(r, all.size());
      QByteArrayList items;
      for (qsizetype i = window.first; i < window.second; ++i) {
        // Creates an empty entry on first use. A product's JSON is never empty text, so empty
        // reliably means not yet written. A filled entry is not renewed here, even when the
        // product changes afterwards.
        auto& bytes = m_productJson[all[i].id];
        if (bytes.isEmpty())
          bytes = QJsonDocument(org.productJson(all[i])).toJson(QJsonDocument::Compact);
        items << bytes;
      }
      auto envelope = pageEnvelope(r, all.size(), window);
      // The empty array is a placeholder for the splice below, which looks for its exact text.
      // That is why the envelope has to be written in compact form, without spaces.
      envelope.insert(QStringLiteral("results"), QJsonArray());
      QByteArray body = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
      // Quotes inside the link strings are escaped in JSON, so only the real key can match. An
      // empty window joins to nothing and leaves a valid empty array.
      body.replace("\"results\":[]", "\"results\":[" + items.join(',') + ']');
      return FakeReply::text(body, "application/json");
    }
    if (!since)
      return page(r, all.size(), [&](qsizetype i) { return org.productJson(all[i]); });
    // As with customers, the filter runs first so that the total and the links describe the
    // changed products only.
    QList<const FakeProduct*> matching;
    for (const auto& p : all)
      if (changedSince(p.updatedAt, since)) matching.append(&p);
    return page(r, matching.size(), [&](qsizetype i) { return org.productJson(*matching[i]); });
  });
}

// Turns (offline id, message) pairs into a 400 in the wording chosen by refusalWording. The list
// must not be empty, because two of the returns read its first record.
FakeReply FakeBackOffice::refusal(const QString& group, const QString& idKey,
                                  const QList<QPair<QString, QString>>& records) const {
  QJsonArray errors;
  for (const auto& [id, message] : records) {
    QJsonObject meta;
    // Only the naming form tells which record was refused: [{"products":[{"message":"Product not
    // found","meta":{"order_offline_id":"a1"}}]}]. The unnamed list has the same shape with an
    // empty "meta".
    if (refusalWording == FakeRefusal::naming) meta.insert(idKey, id);
    errors.append(QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("meta"), meta}});
  }
  switch (refusalWording) {
    case FakeRefusal::naming:
    case FakeRefusal::unnamedList:
      return FakeReply::json(QJsonArray{QJsonObject{{group, errors}}}, 400);
    case FakeRefusal::detailObject:
      // Just the first message survives in this form; the ids and the other messages are dropped.
      return FakeReply::detail(400, records.first().second);
    case FakeRefusal::plainText:
      return FakeReply::text("Bad Request", "text/plain; charset=utf-8", 400);
  }
  return FakeReply::detail(400, records.first().second);
}

// Builds one record's answer. Only the reply is affected: the id kept in the books stays as it is,
// whatever idInAnswer puts in its place.
QJsonObject FakeBackOffice::answered(FakeRecord kind, const QString& offlineId,
                                     QJsonObject record, qint64 id) const {
  record.insert(QStringLiteral("id"), id);
  // No value from the hook keeps the real id. An undefined value removes the key altogether, while
  // null or any other value is sent as given.
  if (const auto given = idInAnswer ? idInAnswer(kind, offlineId) : std::nullopt) {
    if (given->isUndefined())
      record.remove(QStringLiteral("id"));
    else
      record.insert(QStringLiteral("id"), *given);
  }
  return record;
}

// Runs after the records have been stored, so one left out here is in the books although the
// client gets no answer for it. Records from answerAlsoFor follow at the end, whether or not they
// were uploaded.
QJsonArray FakeBackOffice::answers(FakeRecord kind,
                                   const QList<QPair<QString, QJsonObject>>& taken) const {
  QJsonArray reply;
  for (const auto& [offlineId, answer] : taken)
    if (!leaveOutOfAnswer || !leaveOutOfAnswer(kind, offlineId)) reply.append(answer);
  if (answerAlsoFor)
    for (const auto& stranger : answerAlsoFor(kind)) reply.append(stranger);
  return reply;
}

void FakeBackOffice::installUploadRoutes() {
  // This reply is HTML, not JSON, so a client has to cope with a body it cannot parse.
  const auto tooLarge = [] {
    return FakeReply::text("<html><head><title>413 Request Entity Too Large</title>"
                           "</head><body><h1>413 Request Entity Too Large</h1>"
                           "</body></html>",
                           "text/html", 413);
  };
  // The answer to an upload holding a record the server fails, if it holds one.
  const auto failing = [this, tooLarge](FakeRecord kind,
                                        const QJsonArray& records) -> std::optional<FakeReply> {
    // The first record with a status decides the answer for the whole upload. As this runs before
    // the handler, nothing of the batch is stored, not even the records ahead of the failing one.
    if (!failRecord) return std::nullopt;
    for (const auto& value : records) {
      const auto status = failRecord(kind, optionalText(value.toObject(), "offline_id"));
      if (!status) continue;
      // Only 409 is answered in JSON; 413 and every other status come as HTML pages.
      if (*status == 409) return FakeReply::detail(409, QStringLiteral("Duplicate record"));
      if (*status == 413) return tooLarge();
      return FakeReply::text("<!doctype html><html><body><h1>Server Error (" +
                                 QByteArray::number(*status) + ")</h1></body></html>",
                             "text/html", *status);
    }
    return std::nullopt;
  };
  // An upload goes into the books of the organisation whose terminal its path names.
  using UploadHandler =
      std::function<FakeReply(const QJsonArray&, FakeOrganization&, qint64 terminalId)>;
  auto upload = [this, tooLarge, failing](const char* leaf, FakeRecord kind,
                                          UploadHandler handler) {
    const auto pattern =
        pathPattern(QStringLiteral("/v1\\.0/pos/") + kIdPart + QLatin1Char('/') + leaf);
    route("POST", pattern,
          [this, kind, handler, tooLarge, failing, pattern](const FakeRequest& r) {
            // The checks run in a fixed order: blanket refusal, shape of the body, size, failing
            // record. Each one answers before the handler is reached and so before the books
            // change.
            if (refuseUploadsWith) return FakeReply::detail(400, *refuseUploadsWith);
            const auto body = r.json();
            if (!body.isArray())
              return FakeReply::detail(400, QStringLiteral("Expected a list of items."));
            // Zero or less means no limit. With a limit of 50, 50 records pass and 51 get a 413.
            if (maxRecordsPerUpload > 0 && body.toArray().size() > maxRecordsPerUpload)
              return tooLarge();
            if (auto failed = failing(kind, body.toArray())) return *failed;
            const qint64 terminalId = pathId(r, pattern);
            return handler(body.toArray(), organizationOfTerminal(terminalId), terminalId);
          });
  };

  upload("orders_sync", FakeRecord::order, [this](const QJsonArray& orders, FakeOrganization& org,
                                                  qint64 terminalId) {
    // Every line must name a product the back office sells; otherwise nothing is taken.
    QList<QPair<QString, QString>> refused;
    // The first pass only checks. Storing waits for a second pass over the same list, which is
    // what makes an upload all or nothing.
    for (const auto& value : orders) {
      const auto order = value.toObject();
      const QString offlineId = optionalText(order, "offline_id");
      if (refuseOrder && refuseOrder(offlineId)) {
        refused.append({offlineId, QStringLiteral("Order validation failed")});
        // Skips the product check, so an order refused by the hook is reported once.
        continue;
      }
      for (const auto& line : order.value(QLatin1String("products")).toArray()) {
        // A missing or non-numeric "product_id" is looked up as 0.
        const qint64 productId = line.toObject().value(QLatin1String("product_id")).toInteger();
        const auto* product = org.product(productId);
        // A deleted product is treated like an unknown one. Each bad line adds its own entry, so
        // an order with two of them appears twice under one offline id.
        if (product && !product->isDeleted) continue;
        refused.append({offlineId, QStringLiteral("Product not found")});
      }
    }
    if (!refused.isEmpty())
      return refusal(QStringLiteral("products"), QStringLiteral("order_offline_id"), refused);
    QList<QPair<QString, QJsonObject>> taken;
    for (const auto& value : orders) {
      auto order = value.toObject();
      const QString offlineId = optionalText(order, "offline_id");
      // The offline id identifies an order across uploads. A repeat keeps the server id given the
      // first time, replaces the body and raises receipts; two copies in one batch are treated the
      // same way.
      auto it = org.orders.find(offlineId);
      // A customer whose balance the order changes shows up in the next customer download.
      auto touch = [&](const QJsonObject& body) {
        // Orders with nothing paid on account leave the customer's updatedAt alone.
        if (org.paidOnAccount(body) == 0.0) return;
        if (auto* c = org.customerById(body.value(QLatin1String("client_id")).toInteger(0)))
          c->updatedAt = QDateTime::currentDateTime();
      };
      if (it == org.orders.end()) {
        it = org.orders.insert(offlineId,
                               FakeUploadedRecord{org.nextId("order"), order, 1, terminalId});
      } else {
        // The old body has to be handled before it is overwritten. If a repeat moves the order
        // from customer 5 to customer 8, both balances change and both must show up in the next
        // download.
        touch(it->body);
        it->body = order;
        ++it->receipts;
        it->terminalId = terminalId;
      }
      touch(order);
      taken.append({offlineId, answered(FakeRecord::order, offlineId, order, it->id)});
    }
    return FakeReply::json(answers(FakeRecord::order, taken), 201);
  });

  upload("clients_sync", FakeRecord::customer, [this](const QJsonArray& customers,
                                                      FakeOrganization& org, qint64 terminalId) {
    // A customer that came from here is uploaded under the id the till gave it, "reversed_"
    // and this server's id, with no "id": it is that customer.
    auto known = [&org](const QString& offlineId) -> FakeCustomer* {
      // A customer's own offline id takes precedence over the prefixed form.
      if (auto* c = org.customerByOfflineId(offlineId)) return c;
      static const QString kReversed = QStringLiteral("reversed_");
      if (!offlineId.startsWith(kReversed)) return nullptr;
      bool ok = false;
      // "reversed_42" leads to customer 42, while "reversed_x" does not parse and finds nobody.
      const qint64 id = offlineId.mid(kReversed.size()).toLongLong(&ok);
      auto* c = ok ? org.customerById(id) : nullptr;
      // A customer that already has an offline id is not reachable through the prefix, which is
      // kept for those created on the server.
      return c && !c->offlineId ? c : nullptr;
    };
    QList<QPair<QString, QString>> refused;
    // Checking is a separate pass here too, so one refused customer keeps the whole batch out of
    // the books.
    for (const auto& value : customers) {
      const QString offlineId = optionalText(value.toObject(), "offline_id");
      const auto* existing = known(offlineId);
      if (refuseCustomer && refuseCustomer(offlineId))
        refused.append({offlineId, QStringLiteral("Client validation failed")});
      else if (existing && existing->isDeleted && refuseDeletedCustomers)
        refused.append({offlineId, QStringLiteral("Client is deleted")});
    }
    if (!refused.isEmpty())
      return refusal(QStringLiteral("clients"), QStringLiteral("client_offline_id"), refused);
    QList<QPair<QString, QJsonObject>> taken;
    for (const auto& value : customers) {
      const auto sent = value.toObject();
      const QString offlineId = optionalText(sent, "offline_id");
      // Looked up afresh, because an earlier record of the same batch may have added this
      // customer.
      FakeCustomer* customer = known(offlineId);
      if (!customer) {
        FakeCustomer fresh;
        fresh.id = org.nextId("customer");
        fresh.offlineId = offlineId;
        // The barcode is a 1 followed by the id padded to 11 digits: id 42 gives 100000000042.
        fresh.barcodeId = QStringLiteral("1%1").arg(fresh.id, 11, 10, QLatin1Char('0'));
        fresh.uuid = offlineId;
        org.customers.append(fresh);
        // The pointer is taken after the append, to the list's own copy. It must not outlive this
        // round of the loop, since a later append can move the elements.
        customer = &org.customers.last();
      }
      ++customer->receipts;
      customer->terminalId = terminalId;
      // An upload replaces these fields instead of merging them: a name that is not sent becomes
      // empty.
      customer->firstName = optionalText(sent, "first_name");
      customer->lastName = optionalText(sent, "last_name");
      const auto phone = sent.value(QLatin1String("phone"));
      // Anything but a string clears the phone, and the answer then carries null.
      customer->phone = phone.isString() ? std::optional<QString>(phone.toString()) : std::nullopt;
      const auto gender = sent.value(QLatin1String("gender"));
      customer->gender =
          gender.isString() ? std::optional<QString>(gender.toString()) : std::nullopt;
      customer->date = optionalText(sent, "date");
      // A deletion here stands: an upload does not bring the customer back.
      customer->isDeleted = customer->isDeleted || sent.value(QLatin1String("is_deleted")).toBool();
      customer->status = sent.value(QLatin1String("status")).toInt(1);
      // Ledger entries are merged by offline id. Those missing from an upload stay in the
      // customer's history, and the list here gathers answers only for the ones sent.
      QList<QPair<QString, QJsonObject>> history;
      for (const auto& entryValue : sent.value(QLatin1String("balance_history")).toArray()) {
        const auto entry = entryValue.toObject();
        const QString entryId = optionalText(entry, "offline_id");
        // Inside this loop the name hides the lookup function of the same name above.
        FakeLedgerEntry* known = nullptr;
        for (auto& e : customer->history)
          if (e.offlineId == entryId) known = &e;
        if (known) {
          // A repeated entry is only counted. Its first amount stands, so sending an entry again
          // cannot change the balance twice.
          ++known->receipts;
        } else {
          FakeLedgerEntry e;
          e.id = org.nextId("ledger");
          e.offlineId = entryId;
          e.amount = entry.value(QLatin1String("amount")).toDouble();
          e.date = optionalText(entry, "date");
          // An id that is absent or null leaves the entry's field at its default instead of
          // turning into 0.
          if (entry.value(QLatin1String("staff_id")).isDouble())
            e.staffId = entry.value(QLatin1String("staff_id")).toInteger();
          if (entry.value(QLatin1String("account_id")).isDouble())
            e.accountId = entry.value(QLatin1String("account_id")).toInteger();
          e.description = optionalText(entry, "description");
          e.terminalId = terminalId;
          customer->history.append(e);
          // Taken after the append, which may have moved the entries, and used before the next
          // one.
          known = &customer->history.last();
        }
        // The answer is read from the stored entry: if 100 was taken first and a repeat says 150,
        // the reply still says 100.
        history.append(
            {entryId, answered(FakeRecord::entry, entryId,
                               QJsonObject{{QStringLiteral("offline_id"), known->offlineId},
                                           {QStringLiteral("amount"), known->amount},
                                           {QStringLiteral("date"), known->date}},
                               known->id)});
      }
      // Makes the customer appear in a later download whose "from_date" is not after this moment.
      customer->updatedAt = QDateTime::currentDateTime();
      // Built from the stored customer, so it also shows what the server assigned, such as the
      // barcode. The nested history passes through the same answer hooks as top-level records,
      // under its own kind.
      const QJsonObject answer{
          {QStringLiteral("offline_id"), offlineId},
          {QStringLiteral("barcode_id"), customer->barcodeId},
          {QStringLiteral("first_name"), customer->firstName},
          {QStringLiteral("last_name"), customer->lastName},
          {QStringLiteral("phone"), customer->phone ? QJsonValue(*customer->phone) : QJsonValue()},
          {QStringLiteral("gender"),
           customer->gender ? QJsonValue(*customer->gender) : QJsonValue()},
          {QStringLiteral("date"), customer->date},
          {QStringLiteral("balance_history"), answers(FakeRecord::entry, history)}};
      taken.append({offlineId, answered(FakeRecord::customer, offlineId, answer, customer->id)});
    }
    return FakeReply::json(answers(FakeRecord::customer, taken), 201);
  });

  upload("cashiers_shifts", FakeRecord::shift, [this](const QJsonArray& shifts,
                                                      FakeOrganization& org, qint64 terminalId) {
    // As with the other uploads, every refusal is collected before anything is stored.
    QList<QPair<QString, QString>> refused;
    for (const auto& value : shifts) {
      const QString offlineId = optionalText(value.toObject(), "offline_id");
      if (refuseShift && refuseShift(offlineId))
        refused.append({offlineId, QStringLiteral("Shift validation failed")});
    }
    if (!refused.isEmpty())
      return refusal(QStringLiteral("shifts"), QStringLiteral("shift_offline_id"), refused);
    QList<QPair<QString, QJsonObject>> taken;
    for (const auto& value : shifts) {
      const auto shift = value.toObject();
      const QString offlineId = optionalText(shift, "offline_id");
      auto it = org.shifts.find(offlineId);
      if (it == org.shifts.end()) {
        it = org.shifts.insert(offlineId,
                               FakeUploadedRecord{org.nextId("shift"), shift, 1, terminalId});
      } else {
        // A shift uploaded while open and again once finished stays one record: the later body
        // replaces the earlier and the id remains.
        it->body = shift;
        ++it->receipts;
        it->terminalId = terminalId;
      }
      // Unlike an order, a shift is not echoed whole. A time missing from the upload is missing
      // here too, because a JSON object drops undefined values.
      taken.append(
          {offlineId,
           answered(FakeRecord::shift, offlineId,
                    QJsonObject{
                        {QStringLiteral("started_at"), shift.value(QLatin1String("started_at"))},
                        {QStringLiteral("finished_at"), shift.value(QLatin1String("finished_at"))},
                        {QStringLiteral("offline_id"), offlineId}},
                    it->id)});
    }
    return FakeReply::json(answers(FakeRecord::shift, taken), 201);
  });
}

}  // namespace kelvu::test
