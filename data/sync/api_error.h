// The error of a failed call to the account and sync API.
#pragma once

#include "data/host/result.h"
#include "data/host/user_text.h"

#include <QString>

#include <optional>

namespace kelvora {

// NotHttps and BadAddress: nothing was sent, since the site's address would have carried the
// password or token in the clear (plain http to another computer) or is no web address at all.
enum class ApiErrorKind { Offline, Auth, Forbidden, TooMany, Server, NotHttps, BadAddress };

// "offline", "auth", "forbidden", "tooMany", "server", "notHttps", "badAddress".
QString apiErrorKindName(ApiErrorKind kind);

struct ApiError {
  ApiErrorKind kind = ApiErrorKind::Server;
  QString message;  // the kind's own name when nothing more is known
  bool fromServer = false;  // message is the server's own `error` text
  // The message as the user's sentence, where the catalogue has one.
  std::optional<UserText> text = std::nullopt;

  ApiError() = default;
  ApiError(ApiErrorKind errorKind, QString text = {}, bool serverText = false);
};

template <typename T>
using ApiResult = Result<T, ApiError>;

template <typename T>
using ApiCallback = std::function<void(ApiResult<T>)>;

}  // namespace kelvora
