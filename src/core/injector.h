#pragma once
// The process-wide dependency registry: factories, lazy singletons, asynchronous singletons
// (built and awaited while the registry is configured), factories with one optional
// parameter, and an environment filter.

#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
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

  template <typename T>
  void registerFactory(std::function<std::shared_ptr<T>()> make, QStringList envs = {}) {
    if (!applies(envs)) return;
    put<T>(Entry{Kind::Factory, wrap(std::move(make)), {}, {}});
  }

  template <typename T>
  void registerLazySingleton(std::function<std::shared_ptr<T>()> make, QStringList envs = {}) {
    if (!applies(envs)) return;
    put<T>(Entry{Kind::LazySingleton, wrap(std::move(make)), {}, {}});
  }

  // Builds the instance now and waits for it; every later lookup returns it at once.
  template <typename T>
  QCoro::Task<> registerSingletonAsync(std::function<QCoro::Task<std::shared_ptr<T>>()> make,
                                       QStringList envs = {}) {
    if (!applies(envs)) co_return;
    std::shared_ptr<T> instance = co_await make();
    put<T>(Entry{Kind::Singleton, {}, std::static_pointer_cast<void>(instance), {}});
  }

  // Registers an instance that already exists.
  template <typename T>
  void registerSingleton(std::shared_ptr<T> instance, QStringList envs = {}) {
    if (!applies(envs)) return;
    put<T>(Entry{Kind::Singleton, {}, std::static_pointer_cast<void>(std::move(instance)), {}});
  }

  template <typename T, typename P>
  void registerFactoryParam(std::function<std::shared_ptr<T>(std::optional<P>)> make,
                            QStringList envs = {}) {
    if (!applies(envs)) return;
    Entry e{Kind::ParamFactory, {}, {}, {}};
    e.makeWithParam = [make = std::move(make)](const std::any& p) -> std::shared_ptr<void> {
      std::optional<P> param;
      if (p.has_value()) param = std::any_cast<P>(p);
      return make(param);
    };
    put<T>(std::move(e));
  }

  template <typename T>
  std::shared_ptr<T> get() {
    auto& e = entry<T>();
    switch (e.kind) {
      case Kind::Factory:
        return std::static_pointer_cast<T>(e.make());
      case Kind::LazySingleton:
        if (!e.instance) e.instance = e.make();
        return std::static_pointer_cast<T>(e.instance);
      case Kind::Singleton:
        return std::static_pointer_cast<T>(e.instance);
      case Kind::ParamFactory:
        return std::static_pointer_cast<T>(e.makeWithParam(std::any{}));
    }
    return {};
  }

  template <typename T, typename P>
  std::shared_ptr<T> get(std::optional<P> param) {
    auto& e = entry<T>();
    if (e.kind != Kind::ParamFactory) return get<T>();
    return std::static_pointer_cast<T>(param ? e.makeWithParam(std::any(*param))
                                             : e.makeWithParam(std::any{}));
  }

  template <typename T>
  bool isRegistered() const {
    return m_entries.contains(std::type_index(typeid(T)));
  }

  // Forgets every registration; for tests that configure the registry more than once.
  void reset() {
    m_entries.clear();
    m_environment = QStringLiteral("production");
  }

 private:
  enum class Kind { Factory, LazySingleton, Singleton, ParamFactory };
  struct Entry {
    Kind kind;
    std::function<std::shared_ptr<void>()> make;
    std::shared_ptr<void> instance;
    std::function<std::shared_ptr<void>(const std::any&)> makeWithParam;
  };

  template <typename T>
  static std::function<std::shared_ptr<void>()> wrap(std::function<std::shared_ptr<T>()> make) {
    return [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
  }

  bool applies(const QStringList& envs) const {
    return envs.isEmpty() || envs.contains(m_environment);
  }

  template <typename T>
  void put(Entry e) {
    m_entries.insert_or_assign(std::type_index(typeid(T)), std::move(e));
  }

  template <typename T>
  Entry& entry() {
    auto it = m_entries.find(std::type_index(typeid(T)));
    if (it == m_entries.end())
      throw RegistryError("Type not registered: " + demangledTypeName(typeid(T)));
    return it->second;
  }

  QString m_environment = QStringLiteral("production");
  std::unordered_map<std::type_index, Entry> m_entries;
};

inline Injector& appInjector() { return Injector::instance(); }

}  // namespace kelvu
