/*
 * Checks how a failed send is sorted into retry later, state conflict or unusable payload, how it
 * is put into words, and how long the queue waits before the next try. Failures travel as
 * std::exception_ptr, so HTTP errors, state errors and thrown values of other types go through the
 * same functions. QTest runs each _data slot first, then its test slot once per row. The
 * description of a failure is fed on to the shop keeper's message, so the two texts are checked as
 * one chain.
 */
#include "core/network/http_error.h"
#include "core/sync/network_failure.h"
#include "platform/errors/app_errors.h"
#include "test_registry.h"

#include <QJsonObject>
#include <QTest>

// Lets the expected sort travel through a QTest column; the macro specialises a Qt template, so it
// stands outside the namespace below.
Q_DECLARE_METATYPE(SortDeLOperation)

namespace tst_network_failure {

namespace {

// The body defaults to an empty object: an answer with a status but no words of its own.
std::exception_ptr answered(int status, QJsonValue body = QJsonObject {})
{
    return std::make_exception_ptr(HttpError::answered("POST", "/api/shops/s1/sales", status, body));
}

// An answer that arrived but could not be used. Its status is still known, which is what tells an
// accepted send from a refused one further down.
std::exception_ptr refused(int status)
{
    return std::make_exception_ptr(
        HttpError::refusedAnswer("POST", "/api/shops/s1/sales", status, "Réponse illisible."));
}

} // namespace

class TestNetworkFailure : public QObject
{
    Q_OBJECT
private slots:
    void classification_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<SortDeLOperation>("expected");
        const auto t = SortDeLOperation::transitoire;
        const auto c = SortDeLOperation::conflitDEtat;
        const auto i = SortDeLOperation::chargeUtileInvalide;
        QTest::newRow("no answer") << std::make_exception_ptr(HttpError::noAnswer("POST", "/x", "Délai dépassé")) << t;
        // Status 0 counts as no answer at all, so it is transient too.
        QTest::newRow("answer without status") << answered(0) << t;
        // 408 and 429 lie in the 4xx range but are transient like the 5xx ones.
        for (int status : { 500, 502, 503, 504, 599, 408, 429 })
            QTest::addRow("%d", status) << answered(status) << t;
        for (int status : { 400, 413, 422 })
            QTest::addRow("%d", status) << answered(status) << i;
        // The other statuses tried here fall to the state conflict, even 302, which is not an
        // error code.
        for (int status : { 401, 403, 404, 409, 410, 418, 499, 302 })
            QTest::addRow("%d", status) << answered(status) << c;
        // Failures that do not come from HTTP are sorted as an unusable payload, down to a thrown
        // int that is no std::exception.
        QTest::newRow("state error") << std::make_exception_ptr(StateError("Type inconnu")) << i;
        QTest::newRow("other exception") << std::make_exception_ptr(std::runtime_error("bug")) << i;
        QTest::newRow("not an exception") << std::make_exception_ptr(42) << i;
    }
    void classification()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(SortDeLOperation, expected);
        QCOMPARE(classerLEchec(error), expected);
        // The two functions must agree: a failure is transient for one exactly when it is for the
        // other.
        QCOMPARE(isTransientNetworkFailure(error), expected == SortDeLOperation::transitoire);
    }

    void description_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("forShopKeeper"); // null: nothing
        // Blanks and the line end around the server's message are cut, then the prefix is added.
        // The prefix marks words that came from the server, and those are what the shop keeper
        // gets to read.
        QTest::newRow("trimmed message") << answered(409, QJsonObject { { "message", "  Stock insuffisant \n" } })
                                         << "serveur: Stock insuffisant"
                                         << "Stock insuffisant";
        QTest::newRow("blank message") << answered(409, QJsonObject { { "message", "   " } }) << "HTTP 409"
                                       << QString();
        // A message that is not text is ignored and the status stands in for it, as with the blank
        // one.
        QTest::newRow("number message") << answered(422, QJsonObject { { "message", 12 } }) << "HTTP 422" << QString();
        QTest::newRow("text body") << answered(500, QJsonValue("Erreur")) << "HTTP 500" << QString();
        QTest::newRow("state error") << std::make_exception_ptr(StateError("Type d'opération inconnu"))
                                     << "Type d'opération inconnu" << QString();
        // 413 has its own sentence, and the HTML body stays out of it.
        QTest::newRow("413 without words")
            << answered(413, QJsonValue("<html>Too large</html>"))
            << "Envoi trop volumineux : le serveur a refusé de le recevoir." << QString();
        QTest::newRow("answer refused") << refused(201) << "Réponse illisible." << QString();
        // The request line stays in the log.
        QTest::newRow("no answer") << std::make_exception_ptr(
            HttpError::noAnswer("POST", "/api/shops/s1/products/p1/stock/entries", "Connexion refusée"))
                                   << "Le serveur est injoignable pour le moment (Connexion refusée)" << QString();
    }

    // What earlier versions stored, request line first, is read in words.
    void aStoredFailureIsReadInShopWords_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("read");
        // The method and path before the colon are dropped, and the reason moves into brackets.
        QTest::newRow("no answer") << "POST /api/shops/s1/products/p1/stock/entries : Connexion refusée"
                                   << "Le serveur est injoignable pour le moment (Connexion refusée)";
        QTest::newRow("status") << "PATCH /api/shops/s1/customers/c1 : HTTP 409"
                                << "HTTP 409";
        QTest::newRow("server words") << "serveur: Stock insuffisant"
                                      << "serveur: Stock insuffisant";
        QTest::newRow("today's words") << "Le serveur est injoignable pour le moment"
                                       << "Le serveur est injoignable pour le moment";
    }
    void aStoredFailureIsReadInShopWords()
    {
        QFETCH(QString, stored);
        QFETCH(QString, read);
        QCOMPARE(inShopWords(stored).value_or(QString()), read);
        // Nothing stored gives nothing back.
        QVERIFY(!inShopWords(std::nullopt));
    }
    void description()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, description);
        QFETCH(QString, forShopKeeper);
        QCOMPARE(describeSyncFailure(error), description);
        const auto message = messagePourLeCommercant(describeSyncFailure(error));
        QCOMPARE(message.value_or(QString()), forShopKeeper);
        // Through value_or alone an empty message would pass for none, so presence is checked
        // apart.
        QCOMPARE(message.has_value(), !forShopKeeper.isNull());
    }

    void acceptedOrRefusedForGood_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("forGood");
        // With a 2xx status the server took the operation even though its answer could not be
        // read; the same kind of failure with 409 is no acceptance.
        QTest::newRow("200 unreadable") << refused(200) << true << false;
        QTest::newRow("204 unreadable") << refused(204) << true << false;
        QTest::newRow("409 unreadable") << refused(409) << false << false;
        // Of these rows 413 alone is refused for good; 422 is an unusable payload too, yet not
        // final.
        QTest::newRow("413") << answered(413) << false << true;
        QTest::newRow("422") << answered(422) << false << false;
        QTest::newRow("no answer") << std::make_exception_ptr(HttpError::noAnswer("POST", "/x", "Coupé")) << false
                                   << false;
        QTest::newRow("state error") << std::make_exception_ptr(StateError("Illisible")) << false << false;
    }
    void acceptedOrRefusedForGood()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, accepted);
        QFETCH(bool, forGood);
        QCOMPARE(accepteeParLeServeur(error), accepted);
        QCOMPARE(refusDefinitif(error), forGood);
    }

    void shopKeeperMessageEdges()
    {
        QCOMPARE(messagePourLeCommercant(std::nullopt), std::nullopt);
        QCOMPARE(messagePourLeCommercant(QString("serveur: ")), std::nullopt);
        QCOMPARE(messagePourLeCommercant(QString("serveur:   ")), std::nullopt);
        // The prefix is matched with its case, so a capital S is not the server's mark.
        QCOMPARE(messagePourLeCommercant(QString("Serveur: x")), std::nullopt);
        QCOMPARE(messagePourLeCommercant(QString("serveur:  Refusé ")), QString("Refusé"));
    }

    void backOff_data()
    {
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("seconds");
        // The delay is 30 s, doubled for each attempt after the first and capped at an hour:
        // attempt 7 gives 30 × 64 = 1920, attempt 8 would give 3840 and is cut to 3600. Counts
        // below 1 act as 1, and 1000 shows that a huge count does not overflow the doubling.
        const QList<QPair<int, int>> table { { -1, 30 }, { 0, 30 }, { 1, 30 }, { 2, 60 }, { 3, 120 }, { 4, 240 },
            { 5, 480 }, { 6, 960 }, { 7, 1920 }, { 8, 3600 }, { 9, 3600 }, { 30, 3600 }, { 31, 3600 }, { 1000, 3600 } };
        for (const auto& [attempts, seconds] : table)
            QTest::addRow("%d", attempts) << attempts << seconds;
    }
    void backOff()
    {
        QFETCH(int, attempts);
        QFETCH(int, seconds);
        QCOMPARE(delaiAvantNouvelEssai(attempts), seconds);
    }
};

QUARNET_GUILESS_TEST(TestNetworkFailure)

} // namespace tst_network_failure

#include "tst_network_failure.moc"
