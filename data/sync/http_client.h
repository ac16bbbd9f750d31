// The one way the application talks HTTP to the makers' web server: asynchronous, redirects never
// followed (one could carry a token to another host or turn a refused POST into a harmless GET),
// and every request given up after a spell without progress so that a hung server cannot stall
// later calls.
#pragma once

#include "core/model/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace kelvora {

using HttpHeader = QPair<QByteArray, QByteArray>;

struct HttpCall {
  QString url;
  QByteArray method = "GET";
  std::optional<QByteArray> body;  // none: nothing is sent
  QList<HttpHeader> headers;
};

// An answer (a status and the body as far as it came) or a transport failure with its text.
struct HttpOutcome {
  std::optional<int> status;  // none: the request could not be sent or no answer came
  QByteArray body;
  QString transportError;
};

class HttpClient : public QObject {
 public:
  // The default time a request may go without sending or receiving anything.
  static constexpr int kDefaultIdleTimeoutMs = 30'000;

  explicit HttpClient(QObject* parent = nullptr);

  void setIdleTimeoutMs(int milliseconds) { m_idleTimeoutMs = milliseconds; }
  int idleTimeoutMs() const { return m_idleTimeoutMs; }

  // Answers on this object's thread, always after the call has returned. An answer still due when
  // the client is destroyed is dropped.
  void send(const HttpCall& call, std::function<void(HttpOutcome)> done);

 private:
  QNetworkAccessManager* m_manager;
  int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
};

}  // namespace kelvora

namespace kelvora {

// The address with every trailing "/" removed.
QString withoutTrailingSlashes(QString address);

// A JSON answer's body as an object; a body that is not a JSON object counts as the empty one.
class JsonAnswer {
 public:
  explicit JsonAnswer(const QByteArray& body);

  const Json& object() const { return m_object; }
  bool isOk() const;  // `ok` is true
  // The failure text for a status: the body's non-empty `error`, else "HTTP <status>". A redirect
  // is never our API's answer, so its body is not believed.
  QString failureText(int status) const;

 private:
  Json m_object;
};

}  // namespace kelvora
