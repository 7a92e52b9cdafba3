#pragma once
// What the cart panel's QML needs from C++: number texts, the state holders that a dialog or a
// button makes for itself from the registry, and the salesmen to choose from.
// "import Kelvu.CartPanel".

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QQmlParserStatus>
#include <QVariantList>
#include <functional>
#include <memory>

#include "domain/staff/staff_records.h"

namespace kelvu {

// Money and quantity texts of the cart screens, and the addresses of staff pictures.
class CartFormat : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Grouped en_US form with at most three decimals: 12500 → "12,500".
  Q_INVOKABLE QString number(double x) const;
  // Whole numbers without decimals, others with exactly three: 0.25 → "0.250".
  Q_INVOKABLE QString quantity(double x) const;
  // The number read from a decimal text, NaN when it is none.
  Q_INVOKABLE double parse(const QString& text) const;
  // Full precision without exponent or trailing zeros: 250 → "250", 0.25 → "0.25".
  Q_INVOKABLE QString plain(double x) const;
};

// A state holder made from the registry for the life of this object (a dialog, a button), and
// closed with it. `kind`: "cartQuantityForm", "customPriceForm", "orderRemove",
// "orderHistory", "paymentMethods", "clients" or "salesmenListCounter".
class RegistryBloc : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY blocChanged)
  Q_PROPERTY(QObject* bloc READ bloc NOTIFY blocChanged)
 public:
  explicit RegistryBloc(QObject* parent = nullptr);
  ~RegistryBloc() override;

  QString kind() const { return m_kind; }
  void setKind(const QString& kind);
  QObject* bloc() const { return m_bloc.get(); }

  void classBegin() override {}
  void componentComplete() override;

 signals:
  void blocChanged();

 private:
  void make();
  void release();

  QString m_kind;
  bool m_complete = false;
  std::shared_ptr<QObject> m_bloc;
  std::function<void()> m_close;
};

// The salesmen of the local staff list matching a search text: in the list's order, a match
// when the lower-cased text is in the full name, the phone number or the user name.
class SalesmanList : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // Maps with id, fullName, firstName, lastName, username, phoneNumber, avatar (the picture's
  // address on the media host, empty for none).
  Q_PROPERTY(QVariantList matches READ matches NOTIFY changed)
 public:
  explicit SalesmanList(QObject* parent = nullptr);

  bool loading() const { return m_loading; }
  QString search() const { return m_search; }
  void setSearch(const QString& search);
  QVariantList matches() const;

  // Reads the staff list again.
  Q_INVOKABLE void load();

  static bool matchesSearch(const StaffUser& member, const QString& search);

 signals:
  void changed();

 private:
  QCoro::Task<> read();

  bool m_loading = false;
  QString m_search;
  QList<StaffUser> m_staff;
};

}  // namespace kelvu
