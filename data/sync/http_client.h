// The one way the application talks HTTP to the makers' web server: asynchronous, redirects never
// followed (one could carry a token to another host or turn a refused POST into a harmless GET),
// every request given up after a spell without progress and after a total time, so that neither
// a hung server nor one that lets its answer trickle in can stall later calls, answers read only
// up to a size limit and away from the window's thread, and passwords and tokens sent only where
// nobody on the way can read them.
#pragma once

#include "core/model/json.h"
#include "data/host/clock.h"
#include "data/host/user_text.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;
class QUrl;

namespace kelvora {

using HttpHeader = QPair<QByteArray, QByteArray>;

struct HttpCall {
  QString url;
  QByteArray method = "GET";
  std::optional<QByteArray> body;  // none: nothing is sent
  QList<HttpHeader> headers;
  // Carries a password or a token: sent only over https or to this computer (the stand-in
  // server); anywhere else the call fails as a transport failure and nothing is sent.
  bool secret = false;
};

// Why a password or a token may not go to an address: it is plain http to another computer, or
// it is no usable web address at all (no host, another scheme, none).
enum class AddressRefusal { none, notHttps, notAnAddress };

// An answer (a status and the body as far as it came) or a transport failure with its text.
struct HttpOutcome {
  std::optional<int> status;  // none: the request could not be sent or no answer came
  QByteArray body;
  QString transportError;
  QString refusal;  // set, and the body empty, when the answer grew beyond the size limit
  // The transport error or the refusal as the user's sentence, where the catalogue has one.
  std::optional<UserText> userText = std::nullopt;
  // Set when a call carrying a secret was not sent because of its address.
  AddressRefusal refusedAddress = AddressRefusal::none;
};

// Whether a request to the address may carry a password or a token: https anywhere, plain http
// only to a loopback address.
AddressRefusal secretAddressRefusal(const QUrl& address);

class JsonAnswer;

class HttpClient : public QObject {
 public:
  // The default time a request may go without sending or receiving anything.
  static constexpr int kDefaultIdleTimeoutMs = 30'000;
  // The default time a whole request may take, its answer included: far above what a real
  // exchange needs, far below the minutes a server could keep an answer trickling in.
  static constexpr int kDefaultTotalTimeoutMs = 120'000;
  // The default largest answer body: far above any real competition's, far below what would
  // strain the memory.
  static constexpr qint64 kDefaultMaxAnswerBytes = 64 * 1024 * 1024;

  // The clock times each request's total limit and must outlive the client.
  explicit HttpClient(Clock& clock, QObject* parent = nullptr);

  void setIdleTimeoutMs(int milliseconds) { m_idleTimeoutMs = milliseconds; }
  int idleTimeoutMs() const { return m_idleTimeoutMs; }
  void setTotalTimeoutMs(int milliseconds) { m_totalTimeoutMs = milliseconds; }
  void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }

  // Answers on this object's thread, always after the call has returned. An answer still due when
  // the client is destroyed is dropped.
  void send(const HttpCall& call, std::function<void(HttpOutcome)> done);
  // The same, with the body read as a JSON answer on a worker thread: however large an answer
  // is, reading it never holds up this object's thread.
  void sendReadingJson(const HttpCall& call, std::function<void(HttpOutcome, JsonAnswer)> done);

 private:
  QNetworkAccessManager* m_manager;
  Clock& m_clock;
  int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
  int m_totalTimeoutMs = kDefaultTotalTimeoutMs;
  qint64 m_maxAnswerBytes = kDefaultMaxAnswerBytes;
};

}  // namespace kelvora

namespace kelvora {

// The address with every trailing "/" removed.
QString withoutTrailingSlashes(QString address);

// A JSON answer's body as an object; a body that is not a JSON object counts as the empty one.
// A body too large, too wide or too deep to read (kOutsideJsonShape) is refused with a text.
class JsonAnswer {
 public:
  explicit JsonAnswer(const HttpOutcome& outcome);

  const Json& object() const { return m_object; }
  Json takeObject() { return std::move(m_object); }
  // The body was read as a JSON object, as every answer of the makers' API is.
  bool isObject() const { return m_isObject; }
  // Too large, too wide or too deep to read.
  bool isRefused() const { return !m_refusal.isEmpty(); }
  // Why the body was refused, as the user's sentence, where the catalogue has one.
  const std::optional<UserText>& refusalText() const { return m_refusalText; }
  bool isOk() const;  // `ok` is true, and the body was not refused
  // The body's non-empty `error`, where the server's words are believed (not for a redirect).
  std::optional<QString> serverError(int status) const;
  // The failure text for a status: why the body was refused, else the body's non-empty `error`,
  // else "HTTP <status>". A redirect is never our API's answer, so its body is not believed.
  QString failureText(int status) const;

 private:
  Json m_object;
  QString m_refusal;
  std::optional<UserText> m_refusalText;
  bool m_isObject = false;
};

}  // namespace kelvora
