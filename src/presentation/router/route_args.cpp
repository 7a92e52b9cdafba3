/*
 * Hashes route arguments over the same fields their operator== compares, so equal arguments hash
 * alike. The type's name goes in first, which keeps arguments of different types with the same
 * data apart.
 */
#include "presentation/router/route_args.h"

namespace kelvu {

size_t qHash(const ProductsRouteArgs& a, size_t seed) {
  return qHashMulti(seed, QStringLiteral("ProductsRouteArgs"), a.category);
}

size_t qHash(const SyncDataRouteArgs& a, size_t seed) {
  seed = qHashMulti(seed, QStringLiteral("SyncDataRouteArgs"), a.tokens, a.organization,
                    a.posTerminal, a.isMigration);
  // Each result seeds the next, so order counts, as in the lists' equality; an empty list leaves
  // the seed unchanged.
  for (const auto& o : a.organizations) seed = qHashMulti(seed, o);
  for (const auto& p : a.posTerminals) seed = qHashMulti(seed, p);
  for (const auto& id : a.agreedLosses) seed = qHashMulti(seed, id);
  return seed;
}

size_t qHash(const SettingsSectionRouteArgs& a, size_t seed) {
  return qHashMulti(seed, QStringLiteral("SettingsSectionRouteArgs"), static_cast<int>(a.section));
}

size_t qHash(const ClientDetailsRouteArgs& a, size_t seed) {
  return qHashMulti(seed, QStringLiteral("ClientDetailsRouteArgs"), a.clientId);
}

size_t qHash(const LoginFormRouteArgs& a, size_t seed) {
  return qHashMulti(seed, QStringLiteral("LoginFormRouteArgs"), a.sessionEnded);
}

}  // namespace kelvu
