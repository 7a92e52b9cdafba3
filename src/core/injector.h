#pragma once
// The process-wide dependency registry: factories, lazy singletons, asynchronous singletons
// (built and awaited while the registry is configured), factories with one optional
// parameter, and an environment filter.

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>

namespace kelvu {

class RegistryError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

std::string demangledTypeName(const std::type_info& type);

class Injector {
 public:
  static Injector& instance();

  void setEnvironment(const QString& environment) { m_environment = environment; }
  QString environment() const { return m_environment; }

  // `make` is any callable returning a std::shared_ptr to T or to a class derived from it.
  template <typename T, typename Make>
  void registerFactory(Make make, QStringList envs = {}) {
    put(typeid(T), Entry{Kind::Factory, maker<T>(std::move(make)), {}, {}}, envs);
  }

  template <typename T, typename Make>
  void registerLazySingleton(Make make, QStringList envs = {}) {
    put(typeid(T), Entry{Kind::LazySingleton, maker<T>(std::move(make)), {}, {}}, envs);
  }

  // Builds the instance now and waits for it; every later lookup returns it at once.
  template <typename T>
  QCoro::Task<> registerSingletonAsync(std::function<QCoro::Task<std::shared_ptr<T>>()> make,
                                       QStringList envs = {}) {
    if (!applies(envs)) co_return;
    std::shared_ptr<T> instance = co_await make();
    put(typeid(T), Entry{Kind::Singleton, {}, std::static_pointer_cast<void>(instance), {}}, {});
  }

  // Registers an instance that already exists.
  template <typename T>
  void registerSingleton(std::shared_ptr<T> instance, QStringList envs = {}) {
    put(typeid(T),
        Entry{Kind::Singleton, {}, std::static_pointer_cast<void>(std::move(instance)), {}}, envs);
  }

  template <typename T, typename P>
  void registerFactoryParam(std::function<std::shared_ptr<T>(std::optional<P>)> make,
                            QStringList envs = {}) {
    Entry e{Kind::ParamFactory, {}, {}, {}};
    e.makeWithParam = [make = std::move(make)](const std::any& p) -> std::shared_ptr<void> {
      std::optional<P> param;
      if (p.has_value()) param = std::any_cast<P>(p);
      return make(param);
    };
    put(typeid(T), std::move(e), envs);
  }

  // The lookups below are the only code made for each type: the registry's own work is
  // compiled once, in injector.cpp, instead of once per registered type.
  template <typename T>
  std::shared_ptr<T> get() {
    return std::static_pointer_cast<T>(instanceOf(typeid(T)));
  }

  template <typename T, typename P>
  std::shared_ptr<T> get(std::optional<P> param) {
    return std::static_pointer_cast<T>(
        instanceOf(typeid(T), param ? std::any(*param) : std::any{}));
  }

  template <typename T>
  bool isRegistered() const {
    return isRegistered(typeid(T));
  }

  // Forgets every registration; for tests that configure the registry more than once.
  void reset();

 private:
  enum class Kind { Factory, LazySingleton, Singleton, ParamFactory };
  using Maker = std::function<std::shared_ptr<void>()>;
  struct Entry {
    Kind kind;
    Maker make;
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>(const std::any&)> makeWithParam;
  };

  // The pointer is converted to T before it loses its type: a T that is not the first base of
  // what `make` returns sits at another address.
  template <typename T, typename Make>
  static Maker maker(Make make) {
    return
        [make = std::move(make)]() -> std::shared_ptr<void> { return std::shared_ptr<T>(make()); };
  }

  bool applies(const QStringList& envs) const;
  void put(const std::type_info& type, Entry e, const QStringList& envs);
  Entry& entry(const std::type_info& type);
  std::shared_ptr<void> instanceOf(const std::type_info& type);
  // A factory with a parameter gets `param` (empty for none); any other kind answers as get().
  std::shared_ptr<void> instanceOf(const std::type_info& type, const std::any& param);
  bool isRegistered(const std::type_info& type) const;

  QString m_environment = QStringLiteral("production");
  std::unordered_map<std::type_index, Entry> m_entries;
};

inline Injector& appInjector() { return Injector::instance(); }

}  // namespace kelvu
