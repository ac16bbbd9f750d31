/*
 * Sends HTTP requests through Qt and reduces each ending to one HttpOutcome, with helpers that
 * read its body as JSON. send turns down a secret bound for an unfit address, then lets an idle
 * limit, a total timer and a size check watch the reply. A limit that is hit aborts the reply, so
 * the finished handler is the one place where a sent request's outcome is built. sendReadingJson
 * goes through send and parses answers that have a status on a worker thread. JsonAnswer takes
 * over a refusal from the outcome or adds its own, and its queries look at that before they look
 * at the body.
 */
#include "data/sync/http_client.h"

#include "core/model/json_shape.h"
#include "data/sync/off_thread.h"

#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <exception>
#include <memory>
#include <utility>

namespace kelvora {

namespace {

// Rounds up, so 1500 ms reads as 2 s and 200 ms as 1 s rather than 0 s.
int wholeSeconds(int milliseconds) { return (milliseconds + 999) / 1000; }

QString idleTimeoutText(int milliseconds) {
  return QStringLiteral("The server did not answer within %1 s.").arg(wholeSeconds(milliseconds));
}

QString totalTimeoutText(int milliseconds) {
  return QStringLiteral("The server's answer took longer than %1 s and was given up.")
      .arg(wholeSeconds(milliseconds));
}

QString tooLargeText(qint64 maxBytes) {
  return QStringLiteral("The server's answer is larger than %1 MiB and was not read.")
      .arg(maxBytes / (1024 * 1024));
}

}  // namespace

// The form of the address is judged before its safety: an ftp address or one without a host is
// notAnAddress, and notHttps is left for a well-formed http address of another computer.
AddressRefusal secretAddressRefusal(const QUrl& address) {
  const QString scheme = address.scheme().toLower();
  const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
  if (!address.isValid() || address.host().isEmpty() || !web) return AddressRefusal::notAnAddress;
  if (scheme == QLatin1String("https")) return AddressRefusal::none;
  const QString host = address.host();
  // No name is looked up: QHostAddress reads literal addresses only, so apart from "localhost" a
  // host name counts as another computer, even if it would resolve to this one.
  const bool thisComputer = host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
                            QHostAddress(host).isLoopback();
  return thisComputer ? AddressRefusal::none : AddressRefusal::notHttps;
}

HttpClient::HttpClient(Clock& clock, QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_clock(clock) {}

void HttpClient::send(const HttpCall& call, std::function<void(HttpOutcome)> done) {
  const QUrl address(call.url);
  // Calls without a secret skip the address check, so a bad address there shows up as Qt's own
  // error in the finished handler.
  const AddressRefusal refusal = call.secret ? secretAddressRefusal(address) : AddressRefusal::none;
  if (refusal != AddressRefusal::none) {
    HttpOutcome refused;
    refused.refusedAddress = refusal;
    refused.transportError =
        QStringLiteral("Passwords and tokens are sent only over https, or to this computer.");
    // Answer after the call returns, as every network answer does.
    QMetaObject::invokeMethod(
        this, [done = std::move(done), refused] { done(refused); }, Qt::QueuedConnection);
    return;
  }
  QNetworkRequest request{address};
  // A redirect therefore comes back as an ordinary answer, such as status 302, and the caller has
  // to deal with it.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(m_idleTimeoutMs);
  for (const HttpHeader& header : call.headers) request.setRawHeader(header.first, header.second);

  // What counts is whether a body is set, not its length: an empty QByteArray still takes the
  // first form.
  QNetworkReply* reply = call.body ? m_manager->sendCustomRequest(request, call.method, *call.body)
                                   : m_manager->sendCustomRequest(request, call.method);
  // Copied so that the failure texts name the limits this request started with, even if a setter
  // is called while it runs.
  const int idleTimeoutMs = m_idleTimeoutMs;
  const int totalTimeoutMs = m_totalTimeoutMs;
  const qint64 maxBytes = m_maxAnswerBytes;
  // The idle limit above restarts with every byte; this one does not.
  std::shared_ptr<Timer> totalLimit = m_clock.createTimer();
  auto timedOut = std::make_shared<bool>(false);
  totalLimit->start(totalTimeoutMs, false, [reply, timedOut] {
    *timedOut = true;
    // The flag has to be set before this call: abort() emits finished, and the handler tells the
    // total limit from the idle one by the flag alone.
    reply->abort();
  });
  // Checked on the declared length and on what has come so far (after decompression), so neither
  // a large answer nor one that unpacks large is held whole.
  auto tooLarge = std::make_shared<bool>(false);
  // A body of exactly maxBytes passes and one byte more aborts. The flag also keeps a later signal
  // from aborting a second time.
  const auto limit = [reply, maxBytes, tooLarge](qint64 bytes) {
    if (*tooLarge || bytes <= maxBytes) return;
    *tooLarge = true;
    reply->abort();
  };
  connect(reply, &QNetworkReply::metaDataChanged, this, [reply, limit] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid()) limit(length.toLongLong());
  });
  // Nothing is read from the reply before it finishes, so bytesAvailable() is the whole body so
  // far and not just the newest piece.
  connect(reply, &QNetworkReply::readyRead, this, [reply, limit] { limit(reply->bytesAvailable()); });
  connect(reply, &QNetworkReply::finished, this,
          [reply, idleTimeoutMs, totalTimeoutMs, maxBytes, tooLarge, totalLimit, timedOut,
           done = std::move(done)]() {
            // The timer's callback holds a bare pointer to the reply, so the timer must stop
            // before the reply is deleted.
            totalLimit->stop();
            reply->deleteLater();
            HttpOutcome outcome;
            const QNetworkReply::NetworkError error = reply->error();
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // Codes below 200 are failures of the connection or the proxy, even after a status
            // line came: a body cut short is no answer.
            const bool transportFailed = error != QNetworkReply::NoError && error < 200;
            // Our own flags come first because these aborts also end in OperationCanceledError and
            // would otherwise be reported as the idle time-out.
            if (*timedOut) {
              outcome.transportError = totalTimeoutText(totalTimeoutMs);
              outcome.userText =
                  UserText{QStringLiteral("serverTooSlow"),
                           {{"seconds", QString::number(wholeSeconds(totalTimeoutMs))}}};
            } else if (*tooLarge && status.isValid()) {
              // The status is kept beside the refusal, so the caller still learns that the server
              // answered; without a status the same text becomes a transport error.
              outcome.status = status.toInt();
              outcome.refusal = tooLargeText(maxBytes);
            } else if (*tooLarge) {
              outcome.transportError = tooLargeText(maxBytes);
            } else if (status.isValid() && !transportFailed) {
              // HTTP error answers land here too: a 404 is ContentNotFoundError, code 203, which
              // is not below 200, so its body is read.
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

void HttpClient::sendReadingJson(const HttpCall& call,
                                 std::function<void(HttpOutcome, JsonAnswer)> done) {
  QPointer<HttpClient> self(this);
  send(call, [self, done = std::move(done)](HttpOutcome outcome) {
    if (!outcome.status) {
      // Built in a statement of its own, as the order in which a call's arguments are evaluated is
      // not fixed and the outcome could be moved away first.
      JsonAnswer none(outcome);
      return done(std::move(outcome), std::move(none));
    }
    // Both lambdas keep their own outcome; QByteArray shares its data, so the body itself is not
    // duplicated.
    runOffThread<JsonAnswer>(
        [outcome] {
          try {
            return JsonAnswer(outcome);
          } catch (const std::exception&) {  // out of memory, say: refused like a body too large
            HttpOutcome unread = outcome;
            unread.refusal = QStringLiteral("The server's answer could not be read.");
            unread.userText = UserText{QStringLiteral("serverAnswerUnreadable"), {}};
            // This second construction cannot fail on the body again: with a refusal set, the
            // constructor returns before it parses.
            return JsonAnswer(unread);
          }
        },
        [self, outcome, done](JsonAnswer answer) {
          // An answer still due when the client is gone is dropped.
          if (self) done(outcome, std::move(answer));
        });
  });
}

}  // namespace kelvora

namespace kelvora {

// Text made of slashes alone becomes empty; "a//" becomes "a".
QString withoutTrailingSlashes(QString address) {
  qsizetype end = address.size();
  while (end > 0 && address[end - 1] == QLatin1Char('/')) --end;
  address.truncate(end);
  return address;
}

JsonAnswer::JsonAnswer(const HttpOutcome& outcome)
    : m_object(Json::object()), m_refusal(outcome.refusal) {
  if (!m_refusal.isEmpty()) {
    m_refusalText = outcome.userText;
    return;
  }
  const std::string_view text(outcome.body.constData(), static_cast<size_t>(outcome.body.size()));
  // Checked on the raw text, before parseJson builds anything from it.
  if (!withinShape(text, kOutsideJsonShape)) {
    m_refusal = QStringLiteral("The server's answer nests too deeply or lists too many fields in "
                               "one object to be read.");
    return;
  }
  try {
    // An array, a bare value or malformed text leaves the empty object with isObject() false and
    // no refusal. Exceptions other than JsonError leave the constructor, and sendReadingJson
    // catches them.
    Json parsed = parseJson(text);
    if (parsed.is_object()) {
      m_object = std::move(parsed);
      m_isObject = true;
    }
  } catch (const JsonError&) {
  }
}

bool JsonAnswer::isOk() const {
  if (!m_refusal.isEmpty()) return false;
  const auto it = m_object.find("ok");
  // Only a real boolean counts: an `ok` of 1 or "true" is not ok.
  return it != m_object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<QString> JsonAnswer::serverError(int status) const {
  const bool redirect = status >= 300 && status < 400;
  const auto it = m_object.find("error");
  if (!m_refusal.isEmpty() || redirect || it == m_object.end() || !it->is_string() ||
      it->get<std::string>().empty()) {
    return std::nullopt;
  }
  return QString::fromStdString(it->get<std::string>());
}

QString JsonAnswer::failureText(int status) const {
  if (!m_refusal.isEmpty()) return m_refusal;
  // A 302 whose body has an `error` still gives "HTTP 302", since serverError returns nothing for
  // 300 to 399.
  return serverError(status).value_or(QStringLiteral("HTTP %1").arg(status));
}

}  // namespace kelvora
