#include "data/sync/http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <utility>

namespace kelvora {

namespace {

QString idleTimeoutText(int milliseconds) {
  const int seconds = (milliseconds + 999) / 1000;
  return QStringLiteral("The server did not answer within %1 s.").arg(seconds);
}

}  // namespace

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

void HttpClient::send(const HttpCall& call, std::function<void(HttpOutcome)> done) {
  QNetworkRequest request{QUrl(call.url)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(m_idleTimeoutMs);
  for (const HttpHeader& header : call.headers) request.setRawHeader(header.first, header.second);

  QNetworkReply* reply = call.body ? m_manager->sendCustomRequest(request, call.method, *call.body)
                                   : m_manager->sendCustomRequest(request, call.method);
  const int idleTimeoutMs = m_idleTimeoutMs;
  connect(reply, &QNetworkReply::finished, this,
          [reply, idleTimeoutMs, done = std::move(done)]() {
            reply->deleteLater();
            HttpOutcome outcome;
            const QNetworkReply::NetworkError error = reply->error();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Codes below 200 are failures of the connection or the proxy, even after a status
            // line came: a body cut short is no answer.
            const bool transportFailed = error != QNetworkReply::NoError && error < 200;
            if (status.isValid() && !transportFailed) {
              outcome.status = status.toInt();
              outcome.body = reply->readAll();
            } else if (error == QNetworkReply::OperationCanceledError ||
                       error == QNetworkReply::TimeoutError) {
              // Only the idle time-out cancels our requests.
              outcome.transportError = idleTimeoutText(idleTimeoutMs);
            } else {
              outcome.transportError = reply->errorString();
            }
            done(std::move(outcome));
          });
}

}  // namespace kelvora

namespace kelvora {

QString withoutTrailingSlashes(QString address) {
  qsizetype end = address.size();
  while (end > 0 && address[end - 1] == QLatin1Char('/')) --end;
  address.truncate(end);
  return address;
}

JsonAnswer::JsonAnswer(const QByteArray& body) : m_object(Json::object()) {
  try {
    Json parsed = parseJson(std::string_view(body.constData(), static_cast<size_t>(body.size())));
    if (parsed.is_object()) m_object = std::move(parsed);
  } catch (const JsonError&) {
  }
}

bool JsonAnswer::isOk() const {
  const auto it = m_object.find("ok");
  return it != m_object.end() && it->is_boolean() && it->get<bool>();
}

QString JsonAnswer::failureText(int status) const {
  const bool redirect = status >= 300 && status < 400;
  const auto it = m_object.find("error");
  if (!redirect && it != m_object.end() && it->is_string() && !it->get<std::string>().empty()) {
    return QString::fromStdString(it->get<std::string>());
  }
  return QStringLiteral("HTTP %1").arg(status);
}

}  // namespace kelvora
