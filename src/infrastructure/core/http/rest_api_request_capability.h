#pragma once
// The request wrapper of every REST call: waits for the call and returns either the record
// converted to its domain entity or the NetworkException that the call ended with. A transport
// failure never leaves it as a raised error; a fault inside toDomain() does.

#include <qcoro/qcorotask.h>

#include <QList>
#include <exception>
#include <type_traits>

#include "domain/core/network_exception.h"

namespace kelvu::http {

// A JSON record that a REST call returns, with the conversion to its domain entity.
template <typename Dto>
concept DtoTransfer = requires(const Dto& dto) {
  dto.toDomain();
};

template <typename Dto>
using DomainOf = std::decay_t<decltype(std::declval<const Dto&>().toDomain())>;

class RestApiRequestCapability {
 public:
  virtual ~RestApiRequestCapability() = default;

  template <DtoTransfer Dto>
  QCoro::Task<NetworkResult<DomainOf<Dto>>> makeRestApiRequest(QCoro::Task<Dto> call) const {
    std::optional<Dto> dto;
    std::exception_ptr error;
    try {
      dto.emplace(co_await std::move(call));
    } catch (...) {
      error = std::current_exception();
    }
    if (error) co_return failure(mapErrorToNetworkException(error));
    co_return dto->toDomain();
  }

  template <DtoTransfer Dto>
  QCoro::Task<NetworkResult<QList<DomainOf<Dto>>>> makeRestApiListRequest(
      QCoro::Task<QList<Dto>> call) const {
    std::optional<QList<Dto>> dtos;
    std::exception_ptr error;
    try {
      dtos.emplace(co_await std::move(call));
    } catch (...) {
      error = std::current_exception();
    }
    if (error) co_return failure(mapErrorToNetworkException(error));
    QList<DomainOf<Dto>> values;
    values.reserve(dtos->size());
    for (const auto& dto : *dtos) values.append(dto.toDomain());
    co_return values;
  }

  // The failure a raised error stands for: the one a transport error carries, a
  // NetworkException itself, UnreadableAnswerException for an answer that is not the record
  // asked for, or UnknownNetworkException for anything else.
  static NetworkFailure mapErrorToNetworkException(std::exception_ptr error);
};

}  // namespace kelvu::http
