#include "infrastructure/organizations/organization_dtos.h"

#include "core/utils/iso_date_time.h"
#include "infrastructure/core/http/rest_api_request_capability.h"

namespace kelvu {

namespace {

// An absent list and an empty one both give an empty list; otherwise the order of the elements is
// kept.
template <typename Dto>
auto convertAll(const std::optional<QList<Dto>>& list) {
  QList<http::DomainOf<Dto>> out;
  if (!list) return out;
  out.reserve(list->size());
  for (const auto& dto : *list) out.append(dto.toDomain());
  return out;
}

}  // namespace

// The settings are plain defaults here, as this DTO supplies none; AboutSyncDataDto converts those
// the server sends.
Organization OrganizationDto::toDomain() const {
  return {id.value_or(0), name.value_or(QString()),
          organizationStatusFromServer(status.value_or(0)), OrgSettings{}};
}

PosTerminal PosTerminalDto::toDomain() const {
  return {id.value_or(0), name.value_or(QString()), status.value_or(false),
          fakeId.value_or(QString())};
}

AccountInfoEntity AccountInfoDto::toDomain() const {
  return {id.value_or(0), firstName.value_or(QString()), lastName.value_or(QString()),
          dateJoined.value_or(QDateTime::currentDateTime())};
}

RemotePaymentMethodsEntity OrganizationPaymentMethodsDto::toDomain() const {
  return {id.value_or(0), name.value_or(QString()), type.value_or(0),
          defaultMethod.value_or(false)};
}

RemoteOrgPriceTypeEntity RemoteOrgPriceTypeDto::toDomain() const {
  return {id.value_or(0), name.value_or(QString()), status.value_or(false)};
}

RemoteCategoryEntity RemoteCategoryDTO::toDomain() const {
  return {id.value_or(0), name.value_or(QString()), status.value_or(false),
          mainImage.value_or(QString())};
}

// The price goes on without a fallback, unlike the id.
RemoteProductPriceTypeEntity RemoteProductPriceTypeDto::toDomain() const {
  return {id.value_or(0), orgPriceType ? orgPriceType->toDomain() : RemoteOrgPriceTypeEntity{},
          price};
}

RemoteProductEntity RemoteProductDto::toDomain() const {
  RemoteProductEntity e;
  e.id = id.value_or(0);
  e.name = name.value_or(QString());
  e.description = description.value_or(QString());
  // Without a category the entity keeps its default-constructed one.
  if (category) e.category = category->toDomain();
  e.price = price.value_or(0.0);
  e.inStock = inStock.value_or(0.0);
  e.measurement = measurement.value_or(0);
  e.barCode = barCode.value_or(QString());
  e.mainImage = mainImage.value_or(QString());
  e.isPinned = isPinned.value_or(false);
  e.status = status.value_or(false);
  e.isDeleted = isDeleted.value_or(false);
  e.priceTypes = convertAll(priceTypes);
  return e;
}

RemoteClientEntity RemoteClientDto::toDomain() const {
  RemoteClientEntity e;
  e.id = id.value_or(0);
  e.firstName = firstName.value_or(QString());
  e.lastName = lastName.value_or(QString());
  e.phone = phone;
  e.gender = gender;
  e.balance = balance.value_or(0.0);
  e.offlineId = offlineId;
  e.isDeleted = isDeleted.value_or(false);
  // A missing status counts as 1 here, not as the 0 or false used for the other types.
  e.status = status.value_or(1);
  // A date that is missing or cannot be parsed becomes the time of conversion, so converting the
  // same DTO twice can give different dates.
  const auto parsed = date ? parseIsoDateTime(*date) : std::nullopt;
  e.date = parsed ? *parsed : QDateTime::currentDateTime();
  e.barcodeId = barcodeId.value_or(QString());
  e.avatar = avatar;
  e.uuid = uuid.value_or(QString());
  return e;
}

UserEntity UserDto::toDomain() const {
  return {id.value_or(0),
          username.value_or(QString()),
          firstName.value_or(QString()),
          lastName.value_or(QString()),
          phone.value_or(QString()),
          avatarUrl};
}

StaffMemberEntity StaffDto::toDomain() const {
  StaffMemberEntity e;
  // The outer id is the cashier's, while staff.id is the member's own. Members without a cashier
  // record all get 0 here, so this id does not tell them apart.
  e.id = asCashier ? asCashier->id.value_or(0) : 0;
  e.staff.id = id.value_or(0);
  // A member without a user gets an empty one, every text empty.
  e.staff.user = user ? user->toDomain() : UserEntity{0, {}, {}, {}, QString(), QString()};
  e.staff.isAdmin = isAdmin.value_or(false);
  e.staff.isSalesman = isSalesman.value_or(false);
  e.staff.qrcodeId = qrcodeId;
  if (asCashier) e.staff.asCashier = asCashier->toDomain();
  return e;
}

OrgSettings OrgSettingsDto::toDomain() const {
  // Absent switches are read as off, and an absent sync interval as 3.
  return {hasClients.value_or(false), multiBuyer.value_or(false),
          customizeCartPrice.value_or(false), appSyncInterval.value_or(3)};
}

AboutSyncDataEntity AboutSyncDataDto::toDomain() const {
  return {products.value_or(0),
          categories.value_or(0),
          clients.value_or(0),
          cashiers.value_or(0),
          priceTypes.value_or(0),
          orgSettings ? orgSettings->toDomain() : OrgSettings{},
          orderChequeConfigs ? orderChequeConfigs->toDomain() : OrderChequeConfigEntity{}};
}

RemoteProductsEntity RemoteProductsDto::toDomain() const {
  return {count.value_or(0), next.value_or(QString()), previous.value_or(QString()),
          convertAll(results)};
}

RemoteCategoriesEntity RemoteCategoriesDto::toDomain() const {
  return {count.value_or(0), next.value_or(QString()), previous.value_or(QString()),
          convertAll(results)};
}

RemoteClientsEntity RemoteClientsDto::toDomain() const {
  // The page links stay as received, whereas products and categories turn an absent link into an
  // empty string.
  return {count.value_or(0), next, previous, convertAll(results)};
}

RemoteStaffEntity RemoteStaffResponseDto::toDomain() const {
  // The results are a plain list here, and convertAll can deduce its type only from an optional
  // one, hence the separate loop.
  QList<StaffMemberEntity> members;
  members.reserve(results.size());
  for (const auto& dto : results) members.append(dto.toDomain());
  return RemoteStaffEntity(count, next, previous, std::move(members));
}

}  // namespace kelvu
