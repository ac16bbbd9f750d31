// The error of a failed call to the account and sync API.
#pragma once

#include "data/host/result.h"

#include <QString>

namespace kelvora {

enum class ApiErrorKind { Offline, Auth, Forbidden, TooMany, Server };

// "offline", "auth", "forbidden", "tooMany", "server".
QString apiErrorKindName(ApiErrorKind kind);

struct ApiError {
  ApiErrorKind kind = ApiErrorKind::Server;
  QString message;  // the kind's own name when nothing more is known

  ApiError() = default;
  ApiError(ApiErrorKind errorKind, QString text = {});
};

template <typename T>
using ApiResult = Result<T, ApiError>;

template <typename T>
using ApiCallback = std::function<void(ApiResult<T>)>;

}  // namespace kelvora
