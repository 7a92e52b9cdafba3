/*
 * Sends HTTP requests through a chain of interceptors and turns each result into a response or a
 * typed error. The verb methods fill an HttpRequest and hand it to fetch, which runs the request
 * hooks, calls transport, then runs the response or the error hooks. transport does the network
 * work with Qt and returns failures as values; fetch throws the one that is left at the end as
 * HttpException. While a reply runs, ReplyWatch keeps the time-outs, collects the body or streams
 * it to a file, and decides on redirects. It stops a reply by aborting it, so transport asks it
 * for the reason before it looks at Qt's error code.
 */
#include "infrastructure/core/http/http_client.h"

#include <qcoro/qcoronetworkreply.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTimer>

#include "core/http_overrides.h"

namespace kelvu::http {

namespace {

// QJsonDocument holds only an object or an array at the top, hence the detour for scalars.
QByteArray encodeJson(const QJsonValue& value) {
  if (value.isObject()) return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  // A scalar: wrap it in a list and strip the brackets.
  QByteArray list = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
  // For true the list is [true], 6 bytes; taking 4 from index 1 leaves true.
  return list.mid(1, list.size() - 2);
}

QString origin(const QUrl& url) {
  return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
         QString::number(url.port(url.scheme() == QLatin1String("https") ? 443 : 80));
}

// Watches one reply: the connect, send and receive time-outs, the streamed body and where a
// redirect may lead.
class ReplyWatch : public QObject {
 public:
  // Keeps a reference to the request, not a copy, so the request must outlive the watch. Only the
  // connect timer starts here; the other two start as the phases move on.
  ReplyWatch(QNetworkReply* reply, const HttpRequest& request)
      : m_reply(reply), m_request(request) {
    arm(m_connectTimer, request.connectTimeout, HttpErrorKind::connectionTimeout);
    arm(m_sendTimer, request.sendTimeout, HttpErrorKind::sendTimeout);
    arm(m_receiveTimer, request.receiveTimeout, HttpErrorKind::receiveTimeout);
    start(m_connectTimer);

    connect(reply, &QNetworkReply::encrypted, this, [this] { connected(); });
    connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
      // A report of nothing sent does not prove that a connection exists, so the connect time-out
      // goes on.
      if (sent <= 0) return;
      connected();
      if (total > 0 && sent >= total)
        uploaded();
      else
        start(m_sendTimer);
    });
    connect(reply, &QNetworkReply::requestSent, this, [this] { uploaded(); });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this] { receiving(); });
    connect(reply, &QNetworkReply::readyRead, this, [this] {
      receiving();
      takeBody();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
      receiving();
      // Qt reports the final count as the total even when the server sent no length.
      const bool lengthKnown = m_reply->header(QNetworkRequest::ContentLengthHeader).isValid();
      // Progress is reported for a 2xx answer only, so the body of an error page is not counted as
      // download.
      if (m_request.onReceiveProgress && statusOk())
        m_request.onReceiveProgress(received, lengthKnown ? total : -1);
    });
    connect(reply, &QNetworkReply::redirected, this, [this](const QUrl& target) {
      // A token never follows a redirect to another host.
      const bool carriesToken = m_request.headers.contains(QStringLiteral("authorization"));
      // The reply's own URL already names the target here; compare with where the call went.
      if (carriesToken && origin(target) != origin(m_request.url())) {
        // Set before abort(), which finishes the reply as cancelled; the flag lets transport tell
        // this refusal from an ordinary cancel.
        m_redirectRefused = true;
        m_reply->abort();
        return;
      }
      // Under the user-verified policy Qt holds the redirect until this signal, so without it the
      // request would not go on.
      emit m_reply->redirectAllowed();
    });
  }

  std::optional<HttpErrorKind> timedOut() const { return m_timedOut; }
  bool redirectRefused() const { return m_redirectRefused; }
  // Takes what has arrived since the last readyRead before it returns the buffer. For a 2xx
  // download those bytes go to the file and the buffer stays empty, so call this before the file
  // is committed.
  QByteArray body() {
    takeBody();
    return m_buffer;
  }
  // The watch keeps ownership; the pointer is null if no file was opened or opening it failed.
  QSaveFile* file() { return m_file.get(); }
  QString fileError() const { return m_fileError; }

 private:
  void arm(QTimer& timer, std::chrono::milliseconds timeout, HttpErrorKind kind) {
    timer.setSingleShot(true);
    timer.setInterval(timeout);
    connect(&timer, &QTimer::timeout, this, [this, kind] {
      // Recorded before abort() for the same reason as a refused redirect: the reply itself would
      // only say that it was cancelled.
      m_timedOut = kind;
      m_reply->abort();
    });
  }
  static void start(QTimer& timer) {
    // An interval of zero means no time-out: the timer is never started.
    if (timer.interval() > 0) timer.start();
  }
  // The phase only moves forward, and each later step first calls the earlier one. A signal that
  // never comes, such as encrypted on plain http, therefore leaves no old timer running, and a
  // repeated one changes nothing.
  void connected() {
    if (m_phase != Phase::connecting) return;
    m_connectTimer.stop();
    // Must change before uploaded() is called below, because uploaded() calls back into
    // connected() and would otherwise recurse without end.
    m_phase = Phase::sending;
    if (m_request.hasBody())
      start(m_sendTimer);
    else
      uploaded();
  }
  void uploaded() {
    connected();
    // Without a body, connected() has already moved on to receiving, and the rest must not run
    // twice.
    if (m_phase != Phase::sending) return;
    m_sendTimer.stop();
    m_phase = Phase::receiving;
    start(m_receiveTimer);
  }
  void receiving() {
    uploaded();
    start(m_receiveTimer);  // restarts: the time-out counts silence, not the whole transfer
  }
  bool statusOk() const {
    const auto status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
  }
  // Only a 2xx body goes to the file. The body of an error answer is buffered instead, so that
  // transport can decode it and nothing of it lands in the download.
  void takeBody() {
    if (!m_request.saveTo.isEmpty() && statusOk()) {
      // The file is opened once, at the first call; a recorded error keeps later calls from trying
      // again.
      if (!m_file && m_fileError.isEmpty()) {
        m_file = std::make_unique<QSaveFile>(m_request.saveTo);
        if (!m_file->open(QIODevice::WriteOnly)) {
          m_fileError = m_file->errorString();
          m_file.reset();
          m_reply->abort();
        }
      }
      if (m_file) {
        const auto chunk = m_reply->readAll();
        // A short write, as on a full disk, spoils the download: cancelWriting() makes a later
        // commit fail, so the partial file never takes the target's name.
        if (m_file->write(chunk) != chunk.size()) {
          m_fileError = m_file->errorString();
          m_file->cancelWriting();
          m_reply->abort();
        }
        return;
      }
    }
    m_buffer += m_reply->readAll();
  }

  enum class Phase { connecting, sending, receiving };
  QNetworkReply* m_reply;
  // Refers to the copy that transport keeps for the whole exchange.
  const HttpRequest& m_request;
  QTimer m_connectTimer, m_sendTimer, m_receiveTimer;
  Phase m_phase = Phase::connecting;
  std::optional<HttpErrorKind> m_timedOut;
  bool m_redirectRefused = false;
  QByteArray m_buffer;
  std::unique_ptr<QSaveFile> m_file;
  QString m_fileError;
};

// Picks the failures reported as connectionError with socketError set; other transport failures
// become kind unknown.
bool isSocketError(QNetworkReply::NetworkError e) {
  switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
      return true;
    default:
      return false;
  }
}

// Errors of the network layer and of proxies come without a reply from the server.
bool isTransportLevel(QNetworkReply::NetworkError e) {
  // Qt numbers errors that stem from an HTTP status from 201 up. A 404, for one, is
  // ContentNotFoundError, 203, so it is not transport level and goes on to be read as a response.
  return e != QNetworkReply::NoError && static_cast<int>(e) < 200;
}

// A limit of 5000 ms on the connect timer reads "The request took longer than 5000 ms while
// connecting". A kind other than connect or send is worded as receiving.
QString timeoutMessage(HttpErrorKind kind, std::chrono::milliseconds limit) {
  const auto what = kind == HttpErrorKind::connectionTimeout ? QStringLiteral("connecting")
                    : kind == HttpErrorKind::sendTimeout     ? QStringLiteral("sending")
                                                             : QStringLiteral("receiving");
  return QStringLiteral("The request took longer than %1 ms while %2").arg(limit.count()).arg(what);
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options,
                       std::vector<std::shared_ptr<Interceptor>> interceptors)
    : m_options(std::move(options)),
      m_interceptors(std::move(interceptors)),
      m_nam(MyHttpOverrides::createHttpClient()) {}

HttpClient::~HttpClient() = default;

// Copies the client's base URL and time-outs into the request. transport reads them from there and
// not from the options, so a change made by an interceptor takes effect for that request alone.
HttpRequest HttpClient::request(QByteArray method, QString path) const {
  HttpRequest r;
  r.method = std::move(method);
  r.path = std::move(path);
  r.baseUrl = m_options.baseUrl;
  r.connectTimeout = m_options.connectTimeout;
  r.receiveTimeout = m_options.receiveTimeout;
  r.sendTimeout = m_options.sendTimeout;
  return r;
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, QList<QPair<QString, QString>> query) {
  auto r = request("GET", std::move(path));
  r.queryParameters = std::move(query);
  co_return co_await fetch(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::post(QString path, QJsonValue body) {
  auto r = request("POST", std::move(path));
  r.jsonBody = std::move(body);
  co_return co_await fetch(std::move(r));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, QJsonValue body) {
  auto r = request("PUT", std::move(path));
  r.jsonBody = std::move(body);
  co_return co_await fetch(std::move(r));
}

// Setting saveTo is what makes the body stream to disk; the response then comes back with an empty
// rawBody. The callback gets -1 as the total when the server sent no length.
QCoro::Task<HttpResponse> HttpClient::download(QString urlOrPath, QString savePath,
                                               std::function<void(qint64, qint64)> onProgress) {
  auto r = request("GET", std::move(urlOrPath));
  r.saveTo = std::move(savePath);
  r.onReceiveProgress = std::move(onProgress);
  co_return co_await fetch(std::move(r));
}

// A request hook that throws skips the remaining request hooks and the network, but the error
// still passes all the error hooks from the first one on. An exception from a response hook goes
// straight to the caller, without the error hooks.
QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request) {
  std::optional<HttpError> failure;
  for (const auto& interceptor : m_interceptors) {
    try {
      request = co_await interceptor->onRequest(std::move(request));
    } catch (const HttpException& e) {
      failure = e.error();
      break;
    } catch (const std::exception& e) {
      HttpError error;
      error.request = request;
      error.message = QString::fromUtf8(e.what());
      error.underlyingType = QStringLiteral("exception");
      failure = std::move(error);
      break;
    }
  }
  if (!failure) {
    auto outcome = co_await transport(request);
    if (auto* response = std::get_if<HttpResponse>(&outcome)) {
      HttpResponse r = std::move(*response);
      for (const auto& interceptor : m_interceptors)
        r = co_await interceptor->onResponse(std::move(r));
      co_return r;
    }
    failure = std::get<HttpError>(std::move(outcome));
  }
  for (const auto& interceptor : m_interceptors) {
    ErrorOutcome outcome = *failure;
    try {
      outcome = co_await interceptor->onError(std::move(*failure));
    } catch (const std::exception& e) {
      HttpError error = *failure;
      error.kind = HttpErrorKind::unknown;
      error.socketError = false;
      error.message = QString::fromUtf8(e.what());
      error.underlyingType = QStringLiteral("exception");
      outcome = error;
    }
    // A hook can end the failure by giving a response, as after a repeat with a new token. It is
    // returned at once: later error hooks and this client's response hooks do not see it.
    if (auto* response = std::get_if<HttpResponse>(&outcome)) co_return std::move(*response);
    failure = std::get<HttpError>(std::move(outcome));
  }
  throw HttpException(std::move(*failure));
}

QCoro::Task<ErrorOutcome> HttpClient::transport(const HttpRequest& requestRef) {
  // A reference parameter of a coroutine may dangle once it suspends, so a copy is kept in the
  // frame; the watch and fail() refer to it.
  const HttpRequest request = requestRef;
  const QUrl url = request.url();
  auto fail = [&](HttpErrorKind kind, QString message) {
    HttpError e;
    e.kind = kind;
    e.request = request;
    e.message = std::move(message);
    return e;
  };
  const auto scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
    co_return fail(HttpErrorKind::unknown, QStringLiteral("Invalid URL: ") + request.urlText());
  }

  QNetworkRequest qreq(url);
  QByteArray body;
  // A JSON body wins if both kinds are set.
  if (request.jsonBody) {
    body = encodeJson(*request.jsonBody);
    if (!request.headers.contains(QStringLiteral("content-type")))
      qreq.setRawHeader("Content-Type", "application/json");
  } else if (request.rawBody) {
    body = *request.rawBody;
    if (!request.rawContentType.isEmpty())
      qreq.setRawHeader("Content-Type", request.rawContentType.toUtf8());
  }
  // Set after the body's content type, because setRawHeader replaces a header of the same name: a
  // content-type among the request's headers wins over rawContentType.
  for (const auto& [name, value] : request.headers.entries())
    qreq.setRawHeader(name.toUtf8(), value.toUtf8());
  // With followRedirects each redirect waits for ReplyWatch to allow it. Without it a 3xx answer
  // comes back as it is and, not being 2xx, ends as badResponse.
  qreq.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                    request.followRedirects ? QNetworkRequest::UserVerifiedRedirectPolicy
                                            : QNetworkRequest::ManualRedirectPolicy);
  qreq.setMaximumRedirectsAllowed(5);

  QElapsedTimer elapsed;
  elapsed.start();
  std::unique_ptr<QNetworkReply> reply(request.hasBody()
                                           ? m_nam->sendCustomRequest(qreq, request.method, body)
                                           : m_nam->sendCustomRequest(qreq, request.method));
  // Declared after the reply so that it is destroyed first, and its connections end while the
  // reply still exists.
  ReplyWatch watch(reply.get(), request);
  co_await qCoro(reply.get()).waitForFinished();

  const auto error = reply->error();
  const auto statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const qint64 ms = elapsed.elapsed();

  // This check and the next two cover the cases where the watch itself aborted the reply. They
  // must come before the check for OperationCanceledError, which would report them all as a plain
  // cancel.
  if (const auto kind = watch.timedOut()) {
    auto e = fail(
        *kind,
        timeoutMessage(*kind, *kind == HttpErrorKind::connectionTimeout ? request.connectTimeout
                              : *kind == HttpErrorKind::sendTimeout     ? request.sendTimeout
                                                                        : request.receiveTimeout));
    e.elapsedMs = ms;
    co_return e;
  }
  if (!watch.fileError().isEmpty()) {
    auto e =
        fail(HttpErrorKind::unknown, QStringLiteral("Cannot write the file: ") + watch.fileError());
    e.underlyingType = QStringLiteral("FileSystemException");
    co_return e;
  }
  if (watch.redirectRefused()) {
    co_return fail(HttpErrorKind::unknown,
                   QStringLiteral("Refused a redirect to another host for a request with a token"));
  }
  if (error == QNetworkReply::OperationCanceledError)
    co_return fail(HttpErrorKind::cancel, QStringLiteral("The request was cancelled"));
  if (error == QNetworkReply::SslHandshakeFailedError)
    co_return fail(HttpErrorKind::badCertificate, reply->errorString());
  // A status alone is not enough: a connection lost halfway through the body may already have
  // brought a 200. Returning here leaves the file uncommitted, so a partial download does not
  // replace an existing file.
  if (isTransportLevel(error) || !statusAttr.isValid()) {
    auto e = fail(isSocketError(error) ? HttpErrorKind::connectionError : HttpErrorKind::unknown,
                  reply->errorString());
    e.socketError = isSocketError(error);
    e.underlyingType =
        e.socketError ? QStringLiteral("SocketException") : QStringLiteral("HttpException");
    e.elapsedMs = ms;
    co_return e;
  }

  HttpResponse response;
  response.request = request;
  response.statusCode = statusAttr.toInt();
  response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  for (const auto& [name, value] : reply->rawHeaderPairs())
    response.headers.set(QString::fromUtf8(name), QString::fromUtf8(value));
  response.rawBody = watch.body();
  response.elapsedMs = ms;
  const bool ok = response.statusCode >= 200 && response.statusCode <= 299;

  // decodeBody = false leaves data unset only for a 2xx answer; the body of an error is decoded
  // regardless, so that the error hooks and the caller can read it.
  if (!response.rawBody.isEmpty() && (request.decodeBody || !ok)) {
    const auto contentType =
        response.headers.value(QStringLiteral("content-type")).value_or(QString());
    if (isJsonContentType(contentType)) {
      QJsonParseError parseError;
      // Wrapping in a list lets a bare scalar ("text", 7, true) parse too.
      const auto doc = QJsonDocument::fromJson("[" + response.rawBody + "]", &parseError);
      // The size check refuses text that becomes valid only through the added brackets: 1,2 would
      // parse as a list of two, while 7 gives [7] and the value 7.
      if (parseError.error != QJsonParseError::NoError || !doc.isArray() ||
          doc.array().size() != 1) {
        auto e = fail(HttpErrorKind::unknown,
                      QStringLiteral("FormatException: ") + parseError.errorString());
        e.underlyingType = QStringLiteral("FormatException");
        // The raw text stays on the error, so a caller can still see what the server sent.
        response.data = QString::fromUtf8(response.rawBody);
        e.response = response;
        e.elapsedMs = ms;
        if (auto* file = watch.file()) file->cancelWriting();
        co_return e;
      }
      response.data = doc.array().first();
    } else {
      response.data = QString::fromUtf8(response.rawBody);
    }
  }

  // Qt's error code for such a status was let through above, so that the error can carry the full
  // response with its headers and decoded body.
  if (!ok) {
    if (auto* file = watch.file()) file->cancelWriting();
    auto e = fail(HttpErrorKind::badResponse,
                  QStringLiteral("The request returned an invalid status code of %1.")
                      .arg(response.statusCode));
    e.response = std::move(response);
    e.elapsedMs = ms;
    co_return e;
  }
  if (!request.saveTo.isEmpty()) {
    // An empty body never opened the file; an empty file is still the complete download.
    std::unique_ptr<QSaveFile> empty;
    QSaveFile* file = watch.file();
    if (!file) {
      empty = std::make_unique<QSaveFile>(request.saveTo);
      file = empty->open(QIODevice::WriteOnly) ? empty.get() : nullptr;
    }
    // commit() gives the finished file its real name; until then QSaveFile writes to a temporary
    // one. It also fails after cancelWriting(), which is how a write error during the last body()
    // call above is noticed.
    if (!file || !file->commit()) {
      auto e = fail(HttpErrorKind::unknown, QStringLiteral("Cannot write the file: ") +
                                                (file ? file->errorString() : request.saveTo));
      e.underlyingType = QStringLiteral("FileSystemException");
      co_return e;
    }
  }
  co_return response;
}

}  // namespace kelvu::http
