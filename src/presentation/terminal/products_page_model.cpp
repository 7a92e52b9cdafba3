/*
 * Takes a products holder from the injector and closes it together with the page model.
 */
#include "presentation/terminal/products_page_model.h"

#include <QQmlEngine>

#include "core/injector.h"

namespace kelvu {

ProductsPageModel::ProductsPageModel(QObject* parent)
    : QObject(parent), m_bloc(appInjector().get<ProductsWatcherBloc>()) {
  // Keeps QML's garbage collector from deleting an object the shared pointer owns.
  QQmlEngine::setObjectOwnership(m_bloc.get(), QQmlEngine::CppOwnership);
}

ProductsPageModel::~ProductsPageModel() { m_bloc->close(); }

}  // namespace kelvu

#include "moc_products_page_model.cpp"
