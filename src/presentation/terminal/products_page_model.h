#pragma once
// Beside a category's products page: the products state holder that lives as long as the page.

#include <QObject>
#include <memory>

#include "application/products_watcher/products_watcher_bloc.h"

namespace kelvu {

class ProductsPageModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(kelvu::ProductsWatcherBloc* productsWatcherBloc READ productsWatcherBloc CONSTANT)
 public:
  // Takes a new products holder from the registry.
  explicit ProductsPageModel(QObject* parent = nullptr);
  ~ProductsPageModel() override;
  ProductsWatcherBloc* productsWatcherBloc() const { return m_bloc.get(); }

 private:
  std::shared_ptr<ProductsWatcherBloc> m_bloc;
};

}  // namespace kelvu
