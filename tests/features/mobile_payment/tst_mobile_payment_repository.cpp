/*
 * Checks how the repository keeps a shop's payment accounts and their QR images on the device, in
 * step with the server. A refresh reads the list and downloads images as needed; a write goes to
 * the server, updates the kept copy and then refreshes. The tests swap the fake server's answers
 * between calls to make a refresh fail or return an old list, then read comptesEnCache and
 * qrEnCache to see what the device still holds. Writes need a connection and are refused offline.
 */
#include "core/network/http_error.h"
#include "features/mobile_payment/data/mobile_payment_providers.h"
#include "platform/errors/app_errors.h"
#include "signed_in_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QJsonArray>
#include <QTest>

namespace tst_mobile_payment_repository {

namespace {

const QString comptes = QStringLiteral("/api/shops/s1/mobile-payment-accounts");

// The updatedAt argument matters most: a new value is what tells the repository that a kept image
// may be out of date.
QJsonObject compteJson(const QString& op, const QString& updatedAt, bool hasQr = true, const QJsonValue& code = {})
{
    return QJsonObject { { "operator", op }, { "phone", "699123456" }, { "holderName", "Awa Ngono" },
        { "merchantCode", code }, { "hasQr", hasQr }, { "updatedAt", updatedAt } };
}

// Awaits a task and drops its result, so that writes returning different types can share one
// QCoro::Task<> variable. The task is taken by value and so lives in the coroutine's own frame
// until it is done.
template <typename T> QCoro::Task<> sansResultat(QCoro::Task<T> task)
{
    co_await std::move(task);
}

// A signed-in device and its mobile payment repository.
struct Fixture : SignedInFixture
{
    using SignedInFixture::SignedInFixture;
    // Initialised after the base, so t and its container already exist when the repository is read
    // from them.
    MobilePaymentRepository& repo = t.container.read(mobilePaymentRepositoryProvider);
};

} // namespace

class TestMobilePaymentRepository : public QObject
{
    Q_OBJECT
private slots:
    void qrImageFollowsTheAccountsChanges()
    {
        Fixture f;
        QString updatedAt = "2026-03-01T10:00:00.000Z";
        // The answer is built at request time from the captured variable, so assigning updatedAt
        // below changes what the next refresh receives.
        f.t.server.on("GET", comptes, [&](const RecordedRequest&) {
            return FakeResponse::json(QJsonArray { compteJson("ORANGE_MONEY", updatedAt) });
        });
        f.t.server.on("GET", comptes + "/ORANGE_MONEY/qr", FakeResponse::bytes("png-1", "image/png"));

        QList<MobilePaymentAccount> accounts = await(f.repo.rafraichir("s1"));
        QCOMPARE(accounts.size(), 1);
        // A missing image becomes "none", which makes a failure show as a plain mismatch instead
        // of reading an empty optional.
        QCOMPARE(await(f.repo.qrEnCache("s1", accounts[0])).value_or("none"), QByteArray("png-1"));

        // Unchanged account: the kept image serves, nothing is downloaded again.
        await(f.repo.rafraichir("s1"));
        QCOMPARE(f.t.server.count("GET", comptes + "/ORANGE_MONEY/qr"), 1);

        // A change on the server: the image is fetched again.
        updatedAt = "2026-03-02T10:00:00.000Z";
        f.t.server.on("GET", comptes + "/ORANGE_MONEY/qr", FakeResponse::bytes("png-2", "image/png"));
        accounts = await(f.repo.rafraichir("s1"));
        QCOMPARE(f.t.server.count("GET", comptes + "/ORANGE_MONEY/qr"), 2);
        QCOMPARE(await(f.repo.qrEnCache("s1", accounts[0])).value_or("none"), QByteArray("png-2"));

        // Another change whose download fails: the refresh succeeds, the stale image is gone.
        updatedAt = "2026-03-03T10:00:00.000Z";
        f.t.server.on("GET", comptes + "/ORANGE_MONEY/qr", FakeResponse::json(QJsonObject {}, 500));
        // Keeps the account as it was on 2 March, to ask for its image once the server has moved
        // on to 3 March.
        const MobilePaymentAccount previous = accounts[0];
        accounts = await(f.repo.rafraichir("s1"));
        // Neither the new nor the former state of the account may find an image: an outdated QR
        // code must not be shown in place of a missing one.
        QVERIFY(!await(f.repo.qrEnCache("s1", accounts[0])));
        QVERIFY(!await(f.repo.qrEnCache("s1", previous)));
    }

    void offlineWritesFailWithTheirActionWords_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("enregistrer") << "enregistrer"
                                     << "Hors ligne : impossible d'enregistrer un numéro de paiement.";
        QTest::newRow("envoyerQr") << "envoyerQr"
                                   << "Hors ligne : impossible d'envoyer le QR code.";
        QTest::newRow("retirerQr") << "retirerQr"
                                   << "Hors ligne : impossible de retirer le QR code.";
        QTest::newRow("retirer") << "retirer"
                                 << "Hors ligne : impossible de retirer un numéro de paiement.";
    }

    void offlineWritesFailWithTheirActionWords()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        Fixture f(false);
        // Only the chosen write is started. The first three return a value and go through
        // sansResultat; retirer already has the common type.
        QCoro::Task<> task = operation == "enregistrer"
            ? sansResultat(f.repo.enregistrer("s1", "ORANGE_MONEY", "699123456", "Awa", ""))
            : operation == "envoyerQr" ? sansResultat(f.repo.envoyerQr("s1", "ORANGE_MONEY", "png", "image/png"))
            : operation == "retirerQr" ? sansResultat(f.repo.retirerQr("s1", "ORANGE_MONEY"))
                                       : f.repo.retirer("s1", "ORANGE_MONEY");
        try {
            await(std::move(task));
            QFAIL("no error");
        } catch (const StateError& error) {
            QCOMPARE(error.message(), message);
        }
        // The refusal comes before the network: the fake server has seen no request at all.
        QCOMPARE(f.t.server.requestCount(), 0);
    }

    void savingSendsABlankMerchantCodeAsNullAndUploadedQrIsKeptAtOnce()
    {
        Fixture f;
        const QJsonObject saved = compteJson("MOBILE_MONEY", "2026-03-01T10:00:00.000Z");
        f.t.server.on("PUT", comptes + "/MOBILE_MONEY", FakeResponse::json(saved));
        f.t.server.on("POST", comptes + "/MOBILE_MONEY/qr", FakeResponse::json(saved));
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray { saved }));
        // A merchant code made of spaces counts as blank and must reach the server as null, not as
        // text.
        await(f.repo.enregistrer("s1", "MOBILE_MONEY", "699123456", "Awa Ngono", "   "));
        QCOMPARE(f.t.server.requestsTo("PUT", comptes + "/MOBILE_MONEY").first().json()["merchantCode"], QJsonValue());

        // Forgets the requests of the save, so the checks below see those of the upload alone.
        f.t.server.clearRequests();
        const MobilePaymentAccount account = await(f.repo.envoyerQr("s1", "MOBILE_MONEY", "webp-bytes", "image/webp"));
        // The file name follows the MIME type: "image/webp" gives "qr.webp".
        QVERIFY(
            f.t.server.requestsTo("POST", comptes + "/MOBILE_MONEY/qr").first().body.contains("filename=\"qr.webp\""));
        // The refresh after the upload downloads nothing, because the bytes just sent are kept as
        // the account's image.
        QCOMPARE(f.t.server.count("GET", comptes + "/MOBILE_MONEY/qr"), 0);
        QCOMPARE(await(f.repo.qrEnCache("s1", account)).value_or("none"), QByteArray("webp-bytes"));
    }

    // The DELETE succeeds and the refresh after it answers 503. The caller gets the HttpError, yet
    // the account and its image are already gone from the device.
    void aRemovedAccountLeavesTheDeviceEvenWhenTheRefreshFails()
    {
        Fixture f;
        // The second account has no QR code, so the refresh needs no image answer for it.
        f.t.server.on("GET", comptes,
            FakeResponse::json(QJsonArray { compteJson("ORANGE_MONEY", "2026-03-01T10:00:00Z"),
                compteJson("MOBILE_MONEY", "2026-03-01T10:00:00Z", false) }));
        f.t.server.on("GET", comptes + "/ORANGE_MONEY/qr", FakeResponse::bytes("png", "image/png"));
        await(f.repo.rafraichir("s1"));
        f.t.server.on("DELETE", comptes + "/ORANGE_MONEY", FakeResponse::empty());
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonObject {}, 503));
        QVERIFY_THROWS_EXCEPTION(HttpError, await(f.repo.retirer("s1", "ORANGE_MONEY")));
        const QList<MobilePaymentAccount> kept = await(f.repo.comptesEnCache("s1"));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept[0].operatorCode, QString("MOBILE_MONEY"));
        // Rebuilt with the same operator and date as the removed account, so the lookup would find
        // the image if it were still kept.
        auto orange = MobilePaymentAccount::fromJson(compteJson("ORANGE_MONEY", "2026-03-01T10:00:00Z"));
        QVERIFY(!await(f.repo.qrEnCache("s1", orange)));
    }

    // A number changed, a QR removed or an account removed here is what the device shows a paying customer from
    // then on, whether the refresh after it fails or still gets the old list; once the server's list shows the
    // change, the server's list wins again.
    void aChangeMadeHereWinsUntilTheServerShowsIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("refreshFails");
        for (const char* change : { "numero", "sansQr", "retrait" }) {
            QTest::addRow("%s, relecture en échec", change) << QString(change) << true;
            QTest::addRow("%s, liste pas encore à jour", change) << QString(change) << false;
        }
    }
    void aChangeMadeHereWinsUntilTheServerShowsIt()
    {
        QFETCH(QString, change);
        QFETCH(bool, refreshFails);
        Fixture f;
        const QJsonObject old = compteJson("ORANGE_MONEY", "2026-03-01T10:00:00.000Z");
        const MobilePaymentAccount oldAccount = MobilePaymentAccount::fromJson(old);
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray { old }));
        f.t.server.on("GET", comptes + "/ORANGE_MONEY/qr", FakeResponse::bytes("png", "image/png"));
        await(f.repo.rafraichir("s1"));
        QVERIFY(await(f.repo.qrEnCache("s1", oldAccount)));

        // The server's state after the change: a later date, plus a new phone or no QR code
        // depending on the row. The removal row answers its DELETE with an empty body instead.
        QJsonObject changed = old;
        changed.insert("updatedAt", "2026-03-02T10:00:00.000Z");
        if (change == "numero")
            changed.insert("phone", "677000000");
        if (change == "sansQr")
            changed.insert("hasQr", false);
        f.t.server.on("PUT", comptes + "/ORANGE_MONEY", FakeResponse::json(changed));
        f.t.server.on("DELETE", comptes + "/ORANGE_MONEY/qr", FakeResponse::json(changed));
        f.t.server.on("DELETE", comptes + "/ORANGE_MONEY", FakeResponse::empty());
        // Prepares the refresh that follows the write: it either fails or returns the list from
        // before the change.
        f.t.server.on("GET", comptes,
            refreshFails ? FakeResponse::json(QJsonObject {}, 503) : FakeResponse::json(QJsonArray { old }));
        try {
            if (change == "numero")
                await(f.repo.enregistrer("s1", "ORANGE_MONEY", "677000000", "Awa Ngono", ""));
            else if (change == "sansQr")
                await(f.repo.retirerQr("s1", "ORANGE_MONEY"));
            else
                await(f.repo.retirer("s1", "ORANGE_MONEY"));
            // The write ends normally only when its refresh does; an old list is not an error, a
            // 503 is passed on to the caller.
            QVERIFY(!refreshFails);
        } catch (const HttpError&) {
            QVERIFY(refreshFails);
        }

        // Tells whether the row's change is visible in a list. A removal must leave neither
        // account nor image, and a removed QR code must clear both hasQr and the kept image. The
        // size is checked before accounts[0] is read.
        const auto showsTheChange = [&](const QList<MobilePaymentAccount>& accounts) {
            if (change == "retrait")
                return accounts.isEmpty() && !await(f.repo.qrEnCache("s1", oldAccount));
            if (accounts.size() != 1)
                return false;
            if (change == "numero")
                return accounts[0].phone == "677000000";
            return !accounts[0].hasQr && !await(f.repo.qrEnCache("s1", oldAccount));
        };
        QVERIFY(showsTheChange(await(f.repo.comptesEnCache("s1"))));
        // The server answers with the old list again, in the failing rows too: neither the
        // refresh's result nor the kept copy may fall back to it.
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray { old }));
        QVERIFY(showsTheChange(await(f.repo.rafraichir("s1"))));
        QVERIFY(showsTheChange(await(f.repo.comptesEnCache("s1"))));

        // The server now shows the change, which ends the precedence of the local one.
        f.t.server.on("GET", comptes, FakeResponse::json(change == "retrait" ? QJsonArray {} : QJsonArray { changed }));
        QVERIFY(showsTheChange(await(f.repo.rafraichir("s1"))));
        // A newer change from elsewhere, dated 3 March, must now replace everything, and bring the
        // account back in the removal row. A local change still held at this point would hide it.
        QJsonObject later = old;
        later.insert("updatedAt", "2026-03-03T10:00:00.000Z");
        later.insert("phone", "655000000");
        f.t.server.on("GET", comptes, FakeResponse::json(QJsonArray { later }));
        const QList<MobilePaymentAccount> now = await(f.repo.rafraichir("s1"));
        QCOMPARE(now.size(), 1);
        QCOMPARE(now[0].phone, QString("655000000"));
        QCOMPARE(await(f.repo.comptesEnCache("s1"))[0].phone, QString("655000000"));
    }

    void reminderLine_data()
    {
        QTest::addColumn<QJsonArray>("accounts");
        QTest::addColumn<QString>("line");
        QTest::newRow("none") << QJsonArray {} << "";
        QJsonObject odd = compteJson("MOBILE_MONEY", "2026-03-01T10:00:00Z");
        // Only nine-digit numbers are grouped: 699123456 becomes "6 99 12 34 56", while "+33612"
        // is written as it is.
        odd["phone"] = "+33612";
        QTest::newRow("two, one number not of nine digits")
            << QJsonArray { compteJson("ORANGE_MONEY", "2026-03-01T10:00:00Z"), odd }
            << "\n\nPour payer : Orange Money 6 99 12 34 56 (Awa Ngono) ou MTN MoMo +33612 (Awa Ngono).";
    }

    void reminderLine()
    {
        QFETCH(QJsonArray, accounts);
        QFETCH(QString, line);
        QList<MobilePaymentAccount> list;
        for (const QJsonValue& v : accounts)
            list.append(MobilePaymentAccount::fromJson(v.toObject()));
        QCOMPARE(lignePaiementPourRelance(list), line);
        // A code with no known label is returned unchanged, so an unfamiliar operator still has a
        // name to show.
        QCOMPARE(operatorLabel("WAVE"), QString("WAVE"));
    }
};

QUARNET_GUILESS_TEST(TestMobilePaymentRepository)

} // namespace tst_mobile_payment_repository

#include "tst_mobile_payment_repository.moc"
