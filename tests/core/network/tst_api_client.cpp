/*
 * Runs an ApiClient against a scripted FakeApiServer and checks what travelled, what the caller
 * got back and what became of the session. Apart from sendTimeouts, which only calls a static
 * function, a test builds its own Fixture, registers answers with server.on, sends, then reads the
 * recorded requests. A failure is captured by failureOf as an exception_ptr, and httpErrorOf turns
 * it back into an HttpError whose status, reason and cause can be compared. Limits are set through
 * setTimeouts or setAnswerBounds before the request goes out. Tests on renewal also watch three
 * shared things: the stored session, the count of refresh calls and Fixture::expiries.
 */
#include "core/network/api_client.h"
#include "core/network/offline_guard.h"
#include "core/sync/network_failure.h"
#include "fake_api_server.h"
#include "in_memory_secure_store.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <QTest>

namespace tst_api_client {

namespace {

// Stands for a path where a 401 may lead to a token renewal, unlike the /api/auth/ ones. Fixture
// registers no answer for it, so a test must do so before calling it.
const QString kProtected = QStringLiteral("/api/shops/s1/products");

// The order of the members matters: session is built from storage, and client from server and
// session, so client comes last and is destroyed first. The callback captures `this` to count the
// sessions declared over, so a Fixture must stay where it was built.
struct Fixture
{
    FakeApiServer server;
    InMemorySecureStore storage;
    SessionStore session { storage };
    int expiries = 0;
    ApiClient client { server.baseUrl(), session, [this] { ++expiries; } };

    // Saves no user id; the test that tells one user from another calls saveSession itself. The
    // "old-" tokens are those that protectOnlyNewToken refuses.
    void signIn() { await(session.saveSession("old-access", "old-refresh", "org-1")); }
    // The protected path accepts only the renewed token.
    void protectOnlyNewToken()
    {
        // The handler looks at each request's own header, so one registration answers 401 to the
        // first attempt and 200 to the one sent again after the renewal.
        server.on("GET", kProtected, [](const RecordedRequest& r) {
            if (r.header("Authorization") == "Bearer new-access")
                return FakeResponse::json(QJsonObject { { "ok", true } });
            return FakeResponse::json(QJsonObject { { "message", "Jeton expiré" } }, 401);
        });
    }
    void answerRefresh(FakeResponse response) { server.on("POST", "/api/auth/refresh", response); }
    // A delay keeps the refresh under way for a while, so that other refused requests arrive
    // during it and have to share it.
    void renewOnRefresh(int delayMs = 0)
    {
        answerRefresh(
            FakeResponse::json(QJsonObject { { "accessToken", "new-access" }, { "refreshToken", "new-refresh" } })
                .delayed(delayMs));
    }
};

// Rethrowing is the only way to read a typed exception out of an exception_ptr. The pointer must
// not be null, as std::rethrow_exception requires. Any other exception becomes an unanswered error
// whose reason says so, which a comparison of reasons then prints.
HttpError httpErrorOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpError& error) {
        // Returns a copy, which outlives the exception caught here.
        return error;
    } catch (...) {
    }
    return HttpError::noAnswer("?", "?", "not an HttpError");
}

} // namespace

// Qt Test runs a private slot as a test; a slot named X_data fills the table that X reads with
// QFETCH, and X runs once per row. A failed QCOMPARE or QVERIFY leaves the slot at once, so later
// lines may rely on it: requests[0] is read only after the size was checked.
class TestApiClient : public QObject
{
    Q_OBJECT
private slots:
    void identificationHeaders()
    {
        // One client makes the same call before and after signing in. The token therefore has to
        // be looked up for each request: one read when the client was built would leave the second
        // call anonymous.
        Fixture f;
        f.server.on("GET", "/api/me", FakeResponse::json(QJsonObject { { "id", "u-1" } }));
        const ApiResponse anonymous = await(f.client.get("/api/me"));
        QCOMPARE(anonymous.data.toObject().value("id").toString(), QStringLiteral("u-1"));
        f.signIn();
        await(f.client.get("/api/me"));
        const auto requests = f.server.requestsTo("GET", "/api/me");
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests[0].hasHeader("Authorization"));
        QCOMPARE(requests[1].header("Authorization"), QByteArray("Bearer old-access"));
        // The platform and version headers do not depend on the session, so the anonymous request
        // must carry them too.
        for (const auto& r : requests) {
            QCOMPARE(r.header("X-Client-Platform"), QByteArray("windows"));
            QCOMPARE(r.header("X-App-Version"), QByteArray("16"));
        }
    }

    void bodiesAndErrors()
    {
        Fixture f;
        // Sends the parsed body back under "echo": finding 1500 there proves that the JSON
        // survived both directions, and 201 that a success other than 200 is accepted with its
        // status kept.
        f.server.on("POST", "/api/shops/s1/sales", [](const RecordedRequest& r) {
            return FakeResponse::json(QJsonObject { { "echo", r.json() } }, 201);
        });
        // The escape \x89 ends before P, which is no hexadecimal digit, so the body is four bytes.
        // The first is not valid UTF-8 on its own, so going through text would alter it.
        f.server.on("GET", "/api/shops/s1/logo", FakeResponse::bytes("\x89PNG", "image/png"));
        f.server.on(
            "DELETE", "/api/shops/s1", FakeResponse::json(QJsonObject { { "message", "Boutique introuvable" } }, 409));
        const ApiResponse created = await(f.client.post("/api/shops/s1/sales", QJsonObject { { "total", 1500 } }));
        QCOMPARE(created.status, 201);
        QCOMPARE(created.data.toObject().value("echo").toObject().value("total").toInt(), 1500);
        QCOMPARE(await(f.client.getBytes("/api/shops/s1/logo")), QByteArray("\x89PNG"));
        // The failure is kept as a pointer because it is read twice: for its status, and by
        // serverMessageOr, which must find the server's own message rather than the fallback
        // "repli".
        const auto failure = failureOf(f.client.del("/api/shops/s1"));
        const HttpError error = httpErrorOf(failure);
        QVERIFY(error.hasResponse());
        QCOMPARE(error.status(), 409);
        QCOMPARE(serverMessageOr(failure, "repli"), QStringLiteral("Boutique introuvable"));
    }

    void sendTimeouts()
    {
        // Default limits, so the figures below pin them: nothing to send gives no limit, a JSON
        // body 30 s, a form 180 s.
        const ApiClient::Timeouts t;
        ApiRequest get;
        ApiRequest json;
        json.method = "POST";
        // An empty object still counts as a body: this request gets the 30 s that `get`, with the
        // field left unset, does not.
        json.json = QJsonObject {};
        ApiRequest form;
        form.method = "POST";
        form.multipart = MultipartForm {};
        // Copied from the JSON request, so 5000 coming back shows that a request's own limit wins
        // over the 30 000 its body would give.
        ApiRequest own = json;
        own.sendTimeoutMs = 5000;
        QCOMPARE(ApiClient::sendTimeoutFor(get, t), std::nullopt);
        QCOMPARE(ApiClient::sendTimeoutFor(json, t), std::optional<int>(30'000));
        QCOMPARE(ApiClient::sendTimeoutFor(form, t), std::optional<int>(180'000));
        QCOMPARE(ApiClient::sendTimeoutFor(own, t), std::optional<int>(5000));
    }

    void slowAnswerWithinReceiveTimeoutSucceeds()
    {
        Fixture f;
        // The answer takes 400 ms, four times the connect and send limits but well within the
        // receive limit. A connect or send timer still running while the server prepares its
        // answer would fail this request at 100 ms.
        f.client.setTimeouts({ .connectMs = 100, .receiveMs = 2000, .sendMs = 100, .multipartSendMs = 100 });
        f.server.on("POST", "/api/x", FakeResponse::json(QJsonObject { { "ok", true } }).delayed(400));
        QCOMPARE(await(f.client.post("/api/x", QJsonObject { { "a", 1 } })).status, 200);
    }

    void receiveTimeoutIsAConnectionError()
    {
        Fixture f;
        // Only the receive limit is short: 150 ms against an answer due after 3000. The others
        // stand at 2000, so none of them can be the one that ends the request.
        f.client.setTimeouts({ .connectMs = 2000, .receiveMs = 150, .sendMs = 2000, .multipartSendMs = 2000 });
        f.server.on("GET", "/api/x", FakeResponse::json(QJsonObject {}).delayed(3000));
        const HttpError error = httpErrorOf(failureOf(f.client.get("/api/x")));
        QVERIFY(!error.hasResponse());
        QCOMPARE(error.reason(), QStringLiteral("Délai de réception dépassé"));
    }

    void fiveRefusedRequestsShareOneRefresh()
    {
        Fixture f;
        f.signIn();
        f.protectOnlyNewToken();
        // The 300 ms give the five refusals time to come in while the first refresh is still
        // unanswered.
        f.renewOnRefresh(300);
        // A QCoro task starts running when it is created, so the five requests are under way
        // together before the first is awaited. Awaiting each inside the first loop would send
        // them in turn and share nothing.
        std::vector<QCoro::Task<ApiResponse>> tasks;
        for (int i = 0; i < 5; ++i)
            tasks.push_back(f.client.get(kProtected));
        // A task can be moved but not copied, hence the std::move.
        for (auto& task : tasks)
            QCOMPARE(await(std::move(task)).status, 200);
        QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 1);
        const auto attempts = f.server.requestsTo("GET", kProtected);
        // Five refused attempts with the old token plus five sent again with the new one make ten;
        // the count of renewed ones below shows that it is not some other split.
        QCOMPARE(attempts.size(), 10);
        int renewed = 0;
        for (const auto& r : attempts)
            renewed += r.header("Authorization") == "Bearer new-access" ? 1 : 0;
        QCOMPARE(renewed, 5);
        const RecordedRequest refresh = f.server.requestsTo("POST", "/api/auth/refresh").first();
        QCOMPARE(refresh.json().toObject().value("refreshToken").toString(), QStringLiteral("old-refresh"));
        // The refresh proves itself by the refresh token in its body: it carries neither the
        // expired access token nor the identification headers of ordinary requests.
        for (const char* header : { "Authorization", "X-Client-Platform", "X-App-Version" })
            QVERIFY2(!refresh.hasHeader(header), header);
        // The renewed refresh token must be stored as well, or the next renewal would present the
        // old one.
        QCOMPARE(await(f.session.refreshToken()), std::optional<QString>(QStringLiteral("new-refresh")));
        QCOMPARE(f.expiries, 0);
    }

    void refreshOutcomes_data()
    {
        QTest::addColumn<int>("status"); // 0: the refresh times out
        // Tells a refusal from an incident. With 400, 401 or 403 the server has judged the refresh
        // token and the session ends; the other statuses and silence say nothing about it, so the
        // user stays signed in.
        QTest::addColumn<bool>("expires");
        QTest::newRow("503") << 503 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("408") << 408 << false;
        QTest::newRow("429") << 429 << false;
        QTest::newRow("time-out") << 0 << false;
        QTest::newRow("400") << 400 << true;
        QTest::newRow("401") << 401 << true;
        QTest::newRow("403") << 403 << true;
    }
    void refreshOutcomes()
    {
        QFETCH(int, status);
        QFETCH(bool, expires);
        Fixture f;
        // The short receive limit serves the "time-out" row, whose refresh would answer only after
        // 3000 ms.
        f.client.setTimeouts({ .connectMs = 2000, .receiveMs = 200, .sendMs = 2000, .multipartSendMs = 2000 });
        f.signIn();
        f.protectOnlyNewToken();
        if (status == 0)
            f.answerRefresh(FakeResponse::json(QJsonObject {}).delayed(3000));
        else
            f.answerRefresh(FakeResponse::json(QJsonObject { { "message", "Refusé" } }, status));
        const HttpError error = httpErrorOf(failureOf(f.client.get(kProtected)));
        if (expires) {
            // The caller gets the 401 of its own request, whatever status the refresh had: the 400
            // and 403 rows expect 401 here too.
            QCOMPARE(error.status(), 401);
            QCOMPARE(f.expiries, 1);
            QVERIFY(!await(f.session.isLoggedIn()));
            // Nothing at all may remain in the store, not just no access token.
            QVERIFY(f.storage.values.isEmpty());
        } else {
            // Told as a request without an answer, so that callers treat it as a network failure
            // to try later, not as a refusal. The real 401 stays readable as the cause.
            QVERIFY(!error.hasResponse());
            QCOMPARE(error.reason(), QStringLiteral("Session à renouveler, serveur injoignable"));
            QVERIFY(error.cause() && error.cause()->status() == 401);
            QCOMPARE(f.expiries, 0);
            QVERIFY(await(f.session.isLoggedIn()));
        }
        // Holds for both outcomes: with no new token, sending the request again would only be
        // refused again.
        QCOMPARE(f.server.count("GET", kProtected), 1);
    }

    void malformedRefreshAnswerKeepsTheSession()
    {
        Fixture f;
        f.signIn();
        f.protectOnlyNewToken();
        // A 200 whose accessToken is a number and whose refreshToken is absent. It is handled like
        // an unreachable server: nothing in it says the refresh token was refused, so it must not
        // sign the user out.
        f.answerRefresh(FakeResponse::json(QJsonObject { { "accessToken", 42 } }));
        const HttpError error = httpErrorOf(failureOf(f.client.get(kProtected)));
        QCOMPARE(error.reason(), QStringLiteral("Session à renouveler, serveur injoignable"));
        QVERIFY(await(f.session.isLoggedIn()));
    }

    void authPathsAndResentRequestsAreNotRefreshed()
    {
        Fixture f;
        f.signIn();
        f.server.on("POST", "/api/auth/login",
            FakeResponse::json(QJsonObject { { "message", "Mot de passe incorrect" } }, 401));
        // A 401 from the login path speaks of the password, not of an expired token. Though a
        // session is open, it must reach the caller with its message and start no refresh.
        const auto login = failureOf(f.client.post("/api/auth/login", QJsonObject { { "email", "a@b.c" } }));
        QCOMPARE(httpErrorOf(login).status(), 401);
        QCOMPARE(serverMessageOr(login, "x"), QStringLiteral("Mot de passe incorrect"));
        QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 0);

        // Here the server refuses the renewed token too. The request goes out twice around one
        // refresh, then its 401 is final; without that limit, refusal and renewal would follow
        // each other endlessly.
        f.server.on("GET", kProtected, FakeResponse::json(QJsonObject { { "message", "Non" } }, 401));
        f.renewOnRefresh();
        QCOMPARE(httpErrorOf(failureOf(f.client.get(kProtected))).status(), 401);
        QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 1);
        QCOMPARE(f.server.count("GET", kProtected), 2);
        // The refresh itself succeeded, so the session is still good and a second 401 does not end
        // it.
        QCOMPARE(f.expiries, 0);
    }

    void withoutSessionA401EndsInExpiry()
    {
        Fixture f;
        // Nobody is signed in, so there is no refresh token to send: the client skips the refresh
        // and goes straight to the expiry callback, once.
        f.server.on("GET", kProtected, FakeResponse::json(QJsonObject {}, 401));
        QCOMPARE(httpErrorOf(failureOf(f.client.get(kProtected))).status(), 401);
        QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 0);
        QCOMPARE(f.expiries, 1);
    }

    // A refusal of the previous session answered late neither signs the next one out nor goes again under it:
    // the request comes back unsent, as if unanswered (the queue keeps it for its own rules), the 401 behind it.
    void aLateRefusalOfThePreviousSessionEndsNoOther_data()
    {
        // The id of the user who signs in while the answer is held; empty means that nobody does.
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("signed out meanwhile") << "";
        QTest::newRow("another user signed in meanwhile") << "user-2";
        // The same user id does not make it the same session: comparing users alone would let the
        // old refusal act on the new sign-in.
        QTest::newRow("the same user signed in again meanwhile") << "user-1";
    }
    void aLateRefusalOfThePreviousSessionEndsNoOther()
    {
        QFETCH(QString, meanwhile);
        Fixture f;
        await(f.session.saveSession("old-access", "old-refresh", "org-1", QStringLiteral("user-1")));
        f.server.on("GET", kProtected, FakeResponse::json(QJsonObject { { "message", "Jeton révoqué" } }, 401));
        // Holding the answer opens a gap between the sending of the request under one session and
        // the arrival of its refusal under another.
        f.server.holdAnswersTo("GET", kProtected);
        // A refresh would succeed if it were tried, so the count of zero below shows a decision of
        // the client and not a missing answer.
        f.renewOnRefresh();
        auto request = f.client.get(kProtected);
        // Runs the event loop until the server holds the answer. Clearing the session earlier
        // could change it before the request had left with the old token.
        QTRY_COMPARE(f.server.heldAnswerCount(), 1);
        await(f.session.clear());
        if (!meanwhile.isEmpty())
            await(f.session.saveSession("next-access", "next-refresh", "org-1", meanwhile));
        f.server.releaseHeldAnswers();
        const HttpError error = httpErrorOf(failureOf(std::move(request)));
        // No response, yet the 401 as cause: the caller learns that the request was not accepted,
        // but not that the present session was refused.
        QVERIFY(!error.hasResponse());
        QVERIFY(error.cause() && error.cause()->status() == 401);
        // The class the send queue goes by: as a passing failure the operation is kept.
        QCOMPARE(classerLEchec(std::make_exception_ptr(error)), SortDeLOperation::transitoire);
        QCOMPARE(f.server.count("GET", kProtected), 1);
        QCOMPARE(f.expiries, 0);
        QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 0);
        // Whoever signed in meanwhile is still signed in, and below still has the refresh token
        // saved at that moment; with nobody, the store stays signed out.
        QCOMPARE(await(f.session.isLoggedIn()), !meanwhile.isEmpty());
        if (!meanwhile.isEmpty())
            QCOMPARE(await(f.session.refreshToken()), std::optional<QString>(QStringLiteral("next-refresh")));
    }

    // Within one session, tokens renewed by another request while this one was answered are tried once.
    void aRefusalAfterTheSessionsTokensWereRenewedIsTriedOnceWithThem()
    {
        Fixture f;
        f.signIn();
        f.server.on("GET", kProtected, [](const RecordedRequest& r) {
            if (r.header("Authorization") == "Bearer new-access")
                return FakeResponse::json(QJsonObject { { "ok", true } });
            return FakeResponse::json(QJsonObject { { "message", "Jeton expiré" } }, 401);
        });
        f.server.holdAnswersTo("GET", kProtected);
        auto request = f.client.get(kProtected);
        QTRY_COMPARE(f.server.heldAnswerCount(), 1);
        // updateTokens replaces the tokens within the same session, where clear and saveSession in
        // the previous test start another. That is why the request may go again here and not
        // there.
        await(f.session.updateTokens("new-access", "new-refresh"));
        f.server.releaseHeldAnswers();
        QCOMPARE(await(std::move(request)).data.toObject().value("ok"), QJsonValue(true));
        QCOMPARE(f.server.count("GET", kProtected), 2);
        // The stored token already differs from the refused one, so it is tried as it is; a
        // refresh would spend the new refresh token for nothing.
        QCOMPARE(f.server.count("POST", "/api/auth/refresh"), 0);
    }

    void redirectsAreErrorsAndNeverFollowed_data()
    {
        QTest::addColumn<int>("status");
        for (int status : { 301, 302, 303, 307, 308 })
            QTest::addRow("%d", status) << status;
    }
    void redirectsAreErrorsAndNeverFollowed()
    {
        QFETCH(int, status);
        Fixture f;
        f.signIn();
        // A second server that would gladly answer 200 to the redirected call, as a POST or as the
        // GET some clients turn it into. A followed redirect would thus look like a success, and
        // would show in its request count.
        FakeApiServer elsewhere;
        elsewhere.on("POST", "*", FakeResponse::json(QJsonObject { { "ok", true } }));
        elsewhere.on("GET", "*", FakeResponse::json(QJsonObject { { "ok", true } }));
        const QString target = elsewhere.baseUrl().toString() + "/api/shops/s1/sales";
        f.server.on("POST", "/api/shops/s1/sales", FakeResponse::redirect(status, target));
        const HttpError error
            = httpErrorOf(failureOf(f.client.post("/api/shops/s1/sales", QJsonObject { { "a", 1 } })));
        QVERIFY2(error.hasResponse(), qPrintable(error.reason()));
        QCOMPARE(error.status(), status);
        QCOMPARE(f.server.requestCount(), 1);
        // Leaves time for a follow-up sent after the error was reported; counting at once could
        // miss it.
        QTest::qWait(50);
        QCOMPARE(elsewhere.requestCount(), 0);
    }

    void answerCutAfterTheHeadersIsNoAnswer_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<bool>("bytes");
        QTest::addColumn<QString>("reason");
        const FakeResponse sale = FakeResponse::json(QJsonObject { { "id", "vente-1" }, { "total", 1500 } });
        const FakeResponse image = FakeResponse::bytes(QByteArray(4096, 'p'), "image/png");
        const QString cut = "Connexion interrompue pendant la réponse du serveur";
        // The argument of cut is the number of body bytes sent before the answer stops. The
        // connection then closes, or stays open and silent when the second argument is true.
        QTest::newRow("closed, JSON") << sale.cut(5) << false << cut;
        // Headers announcing a success with none of the body: it must not pass for an empty but
        // valid answer.
        QTest::newRow("closed, empty body") << sale.cut(0) << false << cut;
        QTest::newRow("closed, image") << image.cut(1000) << true << cut;
        QTest::newRow("stalled, JSON") << sale.cut(5, true) << false << "Délai de réception dépassé";
        QTest::newRow("stalled, image") << image.cut(1000, true) << true << "Délai de réception dépassé";
    }
    void answerCutAfterTheHeadersIsNoAnswer()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(bool, bytes);
        QFETCH(QString, reason);
        Fixture f;
        // In the stalled rows nothing ever closes, so only the receive limit can end the request.
        f.client.setTimeouts({ .connectMs = 2000, .receiveMs = 200, .sendMs = 2000, .multipartSendMs = 2000 });
        f.server.on("GET", "/api/x", answer);
        // The two calls return tasks of different types; failureOf brings both to an
        // exception_ptr, which lets them share one expression.
        const HttpError error
            = httpErrorOf(bytes ? failureOf(f.client.getBytes("/api/x")) : failureOf(f.client.get("/api/x")));
        // The status had arrived, but without the whole body the outcome is unknown, so it counts
        // as no answer.
        QVERIFY(!error.hasResponse());
        QCOMPARE(error.reason(), reason);
    }

    void aRequestIsSentOncePerAttempt_data()
    {
        QTest::addColumn<bool>("upload");
        QTest::newRow("JSON") << false;
        QTest::newRow("form data") << true;
    }
    void aRequestIsSentOncePerAttempt()
    {
        QFETCH(bool, upload);
        Fixture f;
        f.signIn();
        // The connection closes without a word after the request was received. The sale may have
        // been recorded, so an automatic second sending could record it twice.
        f.server.on("POST", "/api/shops/s1/sales", FakeResponse::dropped());
        auto attempt = [&] {
            if (!upload)
                return failureOf(f.client.post("/api/shops/s1/sales", QJsonObject { { "a", 1 } }));
            MultipartForm form;
            form.files.append(MultipartForm::File { "file", "logo.png", "image/png", QByteArray(2048, 'x') });
            return failureOf(f.client.upload("POST", "/api/shops/s1/sales", form));
        };
        QVERIFY(!httpErrorOf(attempt()).hasResponse());
        // Waits for a copy that a lower layer might send unseen after the failure was reported.
        // The counts 1, 2 and 3 then match one request per call.
        QTest::qWait(100);
        QCOMPARE(f.server.requestCount(), 1);
        QVERIFY(!httpErrorOf(attempt()).hasResponse());
        QTest::qWait(100);
        QCOMPARE(f.server.requestCount(), 2);
        f.server.on("POST", "/api/shops/s1/sales", FakeResponse::json(QJsonObject { { "ok", true } }, 201));
        // After two dropped connections the same client must still work, on a new connection.
        QCOMPARE(await(f.client.post("/api/shops/s1/sales", QJsonObject { { "b", 2 } })).status, 201);
        QTest::qWait(100);
        QCOMPARE(f.server.requestCount(), 3);
    }

    void noVerbIsSentAgainByTheTransport_data()
    {
        QTest::addColumn<QString>("method");
        // A reused connection gets rows of its own because HTTP stacks often send again by
        // themselves when one closes before answering.
        QTest::addColumn<bool>("keptAlive"); // the connection served an answer before
        for (const char* method : { "POST", "DELETE", "PUT", "PATCH", "GET" }) {
            QTest::addRow("%s", method) << method << false;
            QTest::addRow("%s, kept-alive connection", method) << method << true;
        }
    }
    void noVerbIsSentAgainByTheTransport()
    {
        QFETCH(QString, method);
        QFETCH(bool, keptAlive);
        Fixture f;
        f.signIn();
        const QString path = "/api/shops/s1/salary-advances/a1/cancel";
        if (keptAlive) {
            f.server.on("GET", "/api/me", FakeResponse::json(QJsonObject { { "id", "u-1" } }));
            // This call leaves an open connection behind for the dropped request to reuse;
            // clearRequests then forgets it.
            await(f.client.get("/api/me"));
            f.server.clearRequests();
        }
        f.server.on(method, path, FakeResponse::dropped());
        ApiRequest bodyless;
        bodyless.method = method;
        bodyless.path = path;
        // Asks twice, expecting the count to follow the attempts: 1 after the first, 2 after the
        // second. A hidden resend would give 2 at once.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const auto failure = failureOf(f.client.send(bodyless));
            // The failure must also be classed as a passing one, which leaves the decision to send
            // again to the caller.
            QVERIFY(isTransientNetworkFailure(failure));
            QCOMPARE(f.server.count(method, path), attempt);
        }
        f.server.on(method, path, FakeResponse::empty(204));
        QCOMPARE(await(f.client.send(bodyless)).status, 204);
        QCOMPARE(f.server.count(method, path), 3);
        // A request without a body must stay so for POST, PUT and PATCH too, with nothing such as
        // "{}" or "null" added.
        QVERIFY(f.server.requestsTo(method, path).last().body.isEmpty());
    }

    void compressedAnswers_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("outcome"); // "read", "no answer" or "refused"
        // Version 5 UUIDs are computed from their input, so the ids are the same at each run.
        // Being varied, they also keep the compressed body long enough to be cut.
        QJsonArray ids;
        for (int i = 0; i < 5; ++i)
            ids.append(QUuid::createUuidV5(QUuid(), QString::number(i)).toString(QUuid::WithoutBraces));
        const FakeResponse answer = FakeResponse::json(QJsonObject { { "ids", ids } }).gzipped();
        FakeResponse unknown = FakeResponse::json(QJsonObject { { "ids", ids } });
        // Only the header claims another encoding; the body is plain JSON. The client must go by
        // the header and not try to read it anyway.
        unknown.headers.append({ "Content-Encoding", QByteArray("br") });
        QTest::newRow("whole") << answer << "read";
        QTest::newRow("cut after 20 bytes") << answer.cut(20) << "no answer";
        // A gzip stream ends with eight bytes of checksum and length. Losing one leaves the
        // compressed data complete, so decoding may seem to succeed while the end is missing.
        QTest::newRow("cut after the last byte but one") << answer.cut(int(answer.body.size()) - 1) << "no answer";
        QTest::newRow("an encoding not asked for") << unknown << "refused";
    }
    void compressedAnswers()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, outcome);
        // Makes sure that the cut at 20 bytes falls well inside the body.
        QVERIFY(answer.body.size() > 150);
        Fixture f;
        f.server.on("GET", "/api/shops/s1/sales", answer);
        auto reading = f.client.get("/api/shops/s1/sales");
        if (outcome == "read") {
            const ApiResponse response = await(std::move(reading));
            QCOMPARE(response.data.toObject().value("ids").toArray().size(), 5);
            // Only gzip is asked for, which is what makes "br" an encoding the client never
            // offered to read.
            QCOMPARE(f.server.requests().first().header("Accept-Encoding"), QByteArray("gzip"));
            return;
        }
        const auto failure = failureOf(std::move(reading));
        const HttpError error = httpErrorOf(failure);
        if (outcome == "no answer") {
            QVERIFY(isTransientNetworkFailure(failure));
            QCOMPARE(error.reason(), QStringLiteral("Connexion interrompue pendant la réponse du serveur"));
        } else {
            // Differs from a cut answer: the server did accept the request, only its answer cannot
            // be used. A caller must not take this for a request that never got through.
            QVERIFY(error.answerRefused() && error.acceptedByServer());
            QCOMPARE(serverMessageOr(failure, "repli"),
                QStringLiteral("Réponse du serveur illisible : sa compression n'est pas reconnue."));
        }
    }

    void answersBeyondTheirBoundAreRefused_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("kind"); // AnswerKind
        QTest::addColumn<QString>("reason"); // empty: read
        const QString tooLarge
            = "Réponse du serveur trop volumineuse pour ce téléphone : elle n'a pas été prise en compte.";
        const QString tooLong = "Réponse du serveur refusée : elle contient un texte anormalement long.";
        QJsonArray products;
        for (int i = 0; i < 40; ++i)
            products.append(QJsonObject { { "id", QString("p%1").arg(i) }, { "name", "Riz parfumé 5 kg" } });
        // Sized to fall between the bounds set by the test, 1000 bytes for JSON and 8000 for a
        // catalogue, so the same bytes are refused or read according to the kind asked for.
        const FakeResponse list = FakeResponse::json(products); // about 1.5 kB
        const int json = int(AnswerKind::Json);
        const int catalogue = int(AnswerKind::Catalogue);
        const int picture = int(AnswerKind::Picture);
        QTest::newRow("a list read as JSON") << list << json << tooLarge;
        // Forty nearly identical objects compress far below 1000 bytes, so this row is refused
        // only if the bound is applied to the decompressed size.
        QTest::newRow("the same list compressed") << list.gzipped() << json << tooLarge;
        QTest::newRow("the same list read as a catalogue") << list << catalogue << QString();
        // An error answer is bounded like a success, and its status 409 must still be reported.
        QTest::newRow("a refusal beyond the bound") << FakeResponse::json(products, 409) << json << tooLarge;
        QTest::newRow("a picture") << FakeResponse::bytes(QByteArray(3000, 'p'), "image/jpeg") << picture << tooLarge;
        // 300 "é" take 600 bytes in UTF-8, about 611 with the JSON around them. That is under the
        // 1000 of the JSON bound, so only the 200 of the text bound can refuse it.
        QTest::newRow("a name of 300 characters")
            << FakeResponse::json(QJsonObject { { "name", QString(300, QChar(u'é')) } }) << json << tooLong;
        QTest::newRow("in a catalogue too")
            << FakeResponse::json(QJsonArray { QJsonObject { { "name", QString(300, 'n') } } }) << catalogue << tooLong;
        // 1500 bytes pass the picture bound of 2000. Made of quotation marks, they would upset a
        // search for long texts if it were run on pictures.
        QTest::newRow("a picture is no text")
            << FakeResponse::bytes(QByteArray(1500, '"'), "image/jpeg") << picture << QString();
    }
    void answersBeyondTheirBoundAreRefused()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        Fixture f;
        // Bounds small enough to be crossed by answers of a few hundred or thousand bytes; they
        // must be set before the request is sent.
        f.client.setAnswerBounds({ .catalogueBytes = 8000, .jsonBytes = 1000, .pictureBytes = 2000, .textBytes = 200 });
        f.server.on("GET", "/api/shops/s1/x", answer);
        ApiRequest request;
        request.path = "/api/shops/s1/x";
        request.answerKind = AnswerKind(kind);
        request.wantBytes = request.answerKind == AnswerKind::Picture;
        if (reason.isEmpty()) {
            QCOMPARE(await(f.client.send(request)).status, 200);
            return;
        }
        const auto failure = failureOf(f.client.send(request));
        const HttpError error = httpErrorOf(failure);
        QVERIFY(error.answerRefused());
        // A refused answer keeps the status it came with, 200 or 409 according to the row.
        QCOMPARE(error.status(), answer.status);
        QCOMPARE(serverMessageOr(failure, "repli"), reason);
    }

    // An answer of megabytes is taken in many pieces: each arrives once, in its place.
    void aLargeAnswerArrivesWholeFromItsPieces_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("kind"); // AnswerKind
        QJsonArray products;
        // Codes that do not compress much: the compressed answer too is several pieces.
        for (int i = 0; i < 20'000; ++i)
            products.append(QJsonObject { { "id", QString("p%1").arg(i) }, { "name", "Riz parfumé 5 kg" },
                { "codes",
                    QJsonArray { QUuid::createUuidV5(QUuid(), QString::number(i)).toString(),
                        QUuid::createUuidV5(QUuid(), QString::number(-i)).toString() } } });
        const FakeResponse catalogue = FakeResponse::json(products);
        QByteArray picture(3 * 1024 * 1024, Qt::Uninitialized);
        // 251 is prime and does not divide 7919, so the bytes repeat only every 251: 0, 138, 25
        // and so on. Pieces usually have sizes that are no multiple of it, so one lost, doubled or
        // misplaced shifts the pattern and shows.
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = char(i * 7919 % 251);
        QTest::newRow("a catalogue") << catalogue << int(AnswerKind::Catalogue);
        QTest::newRow("the same compressed") << catalogue.gzipped() << int(AnswerKind::Catalogue);
        QTest::newRow("a list read as JSON") << catalogue << int(AnswerKind::Json);
        QTest::newRow("a picture") << FakeResponse::bytes(picture, "image/jpeg") << int(AnswerKind::Picture);
    }
    void aLargeAnswerArrivesWholeFromItsPieces()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(int, kind);
        // Checks the compressed row above all: its body too must be large enough to come in
        // several pieces.
        QVERIFY(answer.body.size() > 600'000);
        // The bounds are left at their defaults, so this also shows that they admit a list of 20
        // 000 products and a picture of 3 MB.
        Fixture f;
        f.server.on("GET", "/api/shops/s1/x", answer);
        ApiRequest request;
        request.path = "/api/shops/s1/x";
        request.answerKind = AnswerKind(kind);
        request.wantBytes = request.answerKind == AnswerKind::Picture;
        const ApiResponse response = await(f.client.send(request));
        if (request.wantBytes) {
            QVERIFY(response.bytes == answer.body);
            return;
        }
        const QJsonArray products = response.data.toArray();
        QCOMPARE(products.size(), 20'000);
        // Position and id agree only if no piece before this one was lost or repeated; the last
        // element checks the end.
        QCOMPARE(products.at(12'345).toObject().value("id").toString(), QStringLiteral("p12345"));
        QCOMPARE(products.last().toObject().value("name").toString(), QStringLiteral("Riz parfumé 5 kg"));
    }

    void aRefusalTooLargeToBeReceivedIsToldInFrench()
    {
        Fixture f;
        // The answer is HTML with no "message" to read, as a server in front of the API may send.
        // The French text must then come from the status 413, not from the body or the fallback.
        f.server.on("POST", "/api/shops/s1/expenses", FakeResponse::bytes("<html>413</html>", "text/html", 413));
        MultipartForm form;
        form.files.append(MultipartForm::File { "receiptPhoto", "receipt.jpg", "image/jpeg", QByteArray(4096, 'x') });
        const auto failure = failureOf(f.client.upload("POST", "/api/shops/s1/expenses", form));
        QCOMPARE(serverMessageOr(failure, "repli"),
            QStringLiteral("Envoi trop volumineux : le serveur a refusé de le recevoir."));
    }

    void connectTimeOutIgnoresTheWaitForAFreeConnection()
    {
        Fixture f;
        // Connecting may take 150 ms, while an answer takes 400. If fewer than eight connections
        // are open at once, the last requests wait longer than 150 ms for a free one; counting
        // that wait as connecting would fail them.
        f.client.setTimeouts({ .connectMs = 150, .receiveMs = 3000, .sendMs = 3000, .multipartSendMs = 3000 });
        f.server.on("GET", "/api/slow", FakeResponse::json(QJsonObject { { "ok", true } }).delayed(400));
        std::vector<QCoro::Task<ApiResponse>> requests;
        for (int i = 0; i < 8; ++i)
            requests.push_back(f.client.get("/api/slow"));
        for (auto& request : requests)
            QCOMPARE(await(std::move(request)).status, 200);
        QCOMPARE(f.server.requestCount(), 8);
    }

    void uploadIsSentAgainWholeAfterRefresh()
    {
        Fixture f;
        f.signIn();
        f.renewOnRefresh();
        // Refuses the first attempt only after receiving its body, so the form has already been
        // read once when it has to be sent again.
        f.server.on("POST", "/api/shops/s1/logo", [](const RecordedRequest& r) {
            if (r.header("Authorization") != "Bearer new-access")
                return FakeResponse::json(QJsonObject {}, 401);
            return FakeResponse::json(QJsonObject { { "size", int(r.body.size()) } });
        });
        MultipartForm form;
        form.fields.append(MultipartForm::Field { "kind", "logo" });
        form.files.append(MultipartForm::File { "file", "logo.png", "image/png", QByteArray(2048, 'x') });
        await(f.client.upload("POST", "/api/shops/s1/logo", form));
        const auto attempts = f.server.requestsTo("POST", "/api/shops/s1/logo");
        QCOMPARE(attempts.size(), 2);
        QVERIFY(attempts[1].header("Content-Type").startsWith("multipart/form-data"));
        // Had the second attempt reused a body already read to its end, the file would be missing
        // or short here. Equal sizes below extend the check to the fields and separators.
        QVERIFY(attempts[1].body.contains(QByteArray(2048, 'x')));
        QCOMPARE(attempts[0].body.size(), attempts[1].body.size());
    }
};

QUARNET_GUILESS_TEST(TestApiClient)

} // namespace tst_api_client

#include "tst_api_client.moc"
