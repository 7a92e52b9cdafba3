/*
 * Keeps one entry per type, keyed by std::type_index, and builds or returns the object when a
 * typed get() in the header asks for it. The templates there erase the type to a void pointer;
 * put() stores the entry when its environments apply, and instanceOf() takes the path that fits
 * the entry's kind.
 */
#include "core/injector.h"

#include <cxxabi.h>

#include <cstdlib>

namespace kelvu {

std::string demangledTypeName(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = (status == 0 && name) ? name : type.name();
  std::free(name);
  return result;
}

Injector& Injector::instance() {
  static Injector injector;
  return injector;
}

void Injector::reset() {
  m_entries.clear();
  m_environment = QStringLiteral("production");
}

bool Injector::applies(const QStringList& envs) const {
  return envs.isEmpty() || envs.contains(m_environment);
}

void Injector::put(const std::type_info& type, Entry e, const QStringList& envs) {
  // The environment is tested here and not at lookup, so setEnvironment() has to come before the
  // registrations it should filter.
  if (!applies(envs)) return;
  m_entries.insert_or_assign(std::type_index(type), std::move(e));
}

Injector::Entry& Injector::entry(const std::type_info& type) {
  auto it = m_entries.find(std::type_index(type));
  if (it == m_entries.end()) throw RegistryError("Type not registered: " + demangledTypeName(type));
  return it->second;
}

std::shared_ptr<void> Injector::instanceOf(const std::type_info& type) {
  auto& e = entry(type);
  switch (e.kind) {
    case Kind::Factory:
      return e.make();
    case Kind::LazySingleton:
      // The first lookup builds the object and the entry keeps it; a null result counts as not
      // built and is tried again.
      if (!e.instance) e.instance = e.make();
      return e.instance;
    case Kind::Singleton:
      return e.instance;
    case Kind::ParamFactory:
      return e.makeWithParam(std::any{});
  }
  return {};
}

std::shared_ptr<void> Injector::instanceOf(const std::type_info& type, const std::any& param) {
  auto& e = entry(type);
  if (e.kind != Kind::ParamFactory) return instanceOf(type);
  return e.makeWithParam(param);
}

bool Injector::isRegistered(const std::type_info& type) const {
  return m_entries.contains(std::type_index(type));
}

}  // namespace kelvu
