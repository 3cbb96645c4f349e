/*
 * Drives the payment screen through its widgets and checks the labels it shows and the record it
 * hands back on closing. The fixture prepares a fake speech engine, one customer served by the
 * fake server and a lookup for that customer's pending debt, then pushes the screen and waits for
 * its voice setting. Tests type amounts, choose methods, customers and due dates, then confirm or
 * go back. Widgets are found by object name, with the row's zero-based number as suffix where
 * there is one per payment row. A result that stays invalid means the screen was left without a
 * payment.
 */
#include "boutique_de_test.h"
#include "core/local_db/device_preferences.h"
#include "core/providers/core_providers.h"
#include "core/voice/voice_announcer.h"
#include "design/app_theme.h"
#include "fake_speech_engine.h"
#include "features/mobile_payment/presentation/montrer_paiement_screen.h"
#include "features/sales/presentation/payment_screen.h"
#include "queued_sales.h"
#include "shared/widgets/choix_d_heure.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "signed_in_screen_fixture.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace tst_payment_screen {

namespace {

struct Fixture : PushedScreenFixture<PaymentScreen>
{
    // The total is the sum to collect, voice switches the stored announcement preference on, and
    // pending is the debt the lookup reports for whichever customer is asked about. All of it must
    // be in place before the push, because the screen receives the announcer and the lookup in its
    // constructor.
    explicit Fixture(double total, bool voice = false, double pending = 0)
        : PushedScreenFixture(true, QStringLiteral("OWNER"), QSize(1000, 1400))
    {
        connaitreLesBoutiques(database.open(), { "shop-1" });
        t.container.overrideWith(
            speechEngineProvider, [](ProviderContainer&) { return std::make_unique<FakeSpeechEngine>(); });
        if (voice)
            await(t.container.read(devicePreferencesProvider).writeInt(VoiceAnnouncer::preferenceKey, 1));
        // Rose's balance of 1 000 and limit of 10 000 are the figures behind the credit warning in
        // the split test.
        t.server.on("GET", "/api/shops/shop-1/customers",
            FakeResponse::json(QJsonArray { QJsonObject { { "id", "c1" }, { "shopId", "shop-1" }, { "name", "Rose" },
                { "phone", "690000000" }, { "createdAt", "2026-01-10T08:00:00Z" }, { "balance", 1000 },
                { "creditLimit", 10000 }, { "balanceCurrency", "XAF" }, { "active", true } } }));
        // Notes each id it is asked for, so a test can check who was looked up and how often. It
        // captures the fixture, which therefore has to outlive the screen's calls.
        auto lookup = [this, pending](QString customerId) -> QCoro::Task<double> {
            asked.append(customerId);
            co_return pending;
        };
        push(new PaymentScreen(t.container, boutiqueDeTest(), total, lookup, &t.container.read(voiceAnnouncerProvider)),
            "Caisse");
        // The voice setting loads asynchronously; a test that read voiceOn() or used the toggle
        // before this point would race with it.
        QTRY_VERIFY(screen->voiceLoaded());
        harness.settle();
    }
    // The cast holds because the constructor overrides the provider with a FakeSpeechEngine.
    FakeSpeechEngine& speech() { return static_cast<FakeSpeechEngine&>(t.container.read(speechEngineProvider)); }
    QLineEdit* amount(int row) { return harness.find<QLineEdit>("montant-" + QString::number(row)); }
    // Types as the cashier does, so that the balance row follows.
    void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        // The old text is erased by a key of its own, so that an empty text really leaves the
        // field empty: keyClicks() sends nothing for it.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        harness.settle();
    }
    // False for a widget that is missing as well as for one that exists but is hidden, since
    // find() can return hidden widgets.
    bool shown(const QString& name) const
    {
        QWidget* widget = harness.find(name);
        return widget && widget->isVisible();
    }
    QString label(const QString& name) { return harness.find<QLabel>(name)->text(); }
    // The colour the label's text is drawn in, its style sheet's or its own.
    bool inError(const QString& name)
    {
        auto* shown = harness.find<QLabel>(name);
        // A style sheet's colour reaches the palette when the widget is polished; reading earlier
        // could give the inherited colour.
        shown->ensurePolished();
        return shown->palette().color(QPalette::WindowText) == AppColors::error;
    }
    bool confirmEnabled() { return harness.find<QPushButton>("paiement-confirmer")->isEnabled(); }
    PaymentRecord confirm()
    {
        // A confirmed payment closes the screen within the click.
        harness.click("paiement-confirmer");
        // If the click did not confirm, the variant is still unset and value() gives a default
        // record instead of failing, so callers check closed or the record's contents.
        return result->value<PaymentRecord>();
    }

    QStringList asked;
};

} // namespace

class TestPaymentScreen : public QObject
{
    Q_OBJECT
private slots:
    void singlePaymentWithCashAndChange()
    {
        Fixture f(7500);
        QVERIFY(f.harness.shows("Total à encaisser"));
        QVERIFY(f.harness.shows("7 500 FCFA"));
        QCOMPARE(f.amount(0)->text(), "7500");
        // With a single method the row is the whole total and cannot be edited.
        QVERIFY(!f.amount(0)->isEnabled());
        QVERIFY(f.confirmEnabled());

        // The quick buttons add up: 5 000 then 2 000 gives 7 000, which is 500 short of 7 500.
        f.harness.click("rapide-5000");
        f.harness.click("rapide-2000");
        QCOMPARE(f.harness.find<QLineEdit>("especes-recues")->text(), "7000");
        QVERIFY(f.label("monnaie").startsWith("Montant reçu insuffisant : il manque 500"));

        QVERIFY(f.inError("monnaie"));

        // Only what is missing shows in red, whatever showed before.
        const struct
        {
            QString received;
            QString shown;
            bool red;
        } cases[] { { "10000", "Monnaie à rendre : 2 500 FCFA", false },
            { "7500", "Appoint exact — aucune monnaie à rendre.", false },
            { "5000", "Montant reçu insuffisant : il manque 2 500 FCFA.", true } };
        // The label is red from the 7 000 above, so the first case checks that the colour goes
        // away and the last one that it comes back.
        for (const auto& [received, shown, red] : cases) {
            f.harness.find<QLineEdit>("especes-recues")->setText(received);
            f.harness.settle();
            QCOMPARE(f.label("monnaie"), shown);
            QCOMPARE(f.inError("monnaie"), red);
            // Cash received is a help for the cashier, not a condition: even 2 500 short, the
            // payment can be confirmed.
            QVERIFY(f.confirmEnabled());
        }
        const PaymentRecord record = f.confirm();
        QVERIFY(f.closed);
        QCOMPARE(record.payments.size(), 1);
        QCOMPARE(record.payments[0].method, "CASH");
        QCOMPARE(record.payments[0].amount, 7500.0);
        // The record keeps the last amount entered in the loop, and the change is signed: 5 000 -
        // 7 500 = -2 500.
        QCOMPARE(*record.cashReceived, 5000.0);
        QCOMPARE(*record.changeGiven, -2500.0);
        QVERIFY(!record.customer && !record.dueDate);
    }

    void splitWithMobileMoneyAndCreditForACustomer()
    {
        Fixture f(20000, false, 2000);
        f.harness.find<QCheckBox>("paiement-mixte")->setChecked(true);
        f.harness.settle();
        // Splitting starts with two rows, and the last one is the balance row: it takes what the
        // others leave, here all of 20 000, and is locked.
        QCOMPARE(f.amount(0)->text(), "0");
        QCOMPARE(f.amount(1)->text(), "20000");
        QVERIFY(!f.amount(1)->isEnabled());
        QVERIFY(f.harness.shows("Calculé automatiquement"));
        QVERIFY(f.shown("aide-MOBILE_MONEY"));

        f.type(f.amount(0), "5000");
        QCOMPARE(f.amount(1)->text(), "15000");
        // The added row becomes the new balance row at 20 000 - 5 000 - 15 000 = 0, while row 1
        // keeps its 15 000 and opens for editing. Typing 7 000 there then leaves 8 000 for row 2.
        f.harness.click("ajouter-mode");
        f.harness.settle();
        QCOMPARE(f.amount(2)->text(), "0");
        QVERIFY(f.amount(1)->isEnabled());
        f.type(f.amount(1), "7000");
        QCOMPARE(f.amount(2)->text(), "8000");
        QComboBox* third = f.harness.find<QComboBox>("mode-paiement-2");
        QCOMPARE(third->count(), 5);
        // Methods are selected by their code through findData(), so the test does not depend on
        // the order of the list.
        third->setCurrentIndex(third->findData("CREDIT"));
        f.harness.settle();
        QCOMPARE(f.label("client-titre"), "Client (obligatoire pour un paiement à crédit)");
        QVERIFY(f.shown("client-obligatoire"));
        // The amounts already add up to the total; what blocks the button is the credit row
        // without a customer.
        QVERIFY(!f.confirmEnabled());
        QCOMPARE(f.label("reste-a-payer"), "Montant complet.");
        // The spaces are deliberate: the record further down must hold the reference trimmed, as
        // "MP-42".
        QTest::keyClicks(f.harness.find<QLineEdit>("reference-1"), "  MP-42 ");

        // Too much typed: the balance row drops to 0 and the excess shows.
        f.type(f.amount(0), "15000");
        QCOMPARE(f.amount(2)->text(), "0");
        QCOMPARE(f.label("reste-a-payer"), "Excédent : 2 000 FCFA");
        QVERIFY(f.inError("reste-a-payer"));
        // Returning to 5 000 also brings the balance row back to 8 000, the credit amount that the
        // warning and the record rely on below.
        f.type(f.amount(0), "5000");
        QCOMPARE(f.label("reste-a-payer"), "Montant complet.");
        QVERIFY(!f.inError("reste-a-payer"));

        f.harness.click("client-choisir");
        QTRY_VERIFY(f.harness.find("client-c1"));
        // Connected before the click on the customer, as customerReady may be emitted within it.
        QSignalSpy ready(f.screen.data(), &PaymentScreen::customerReady);
        QTest::mouseClick(f.harness.find("client-c1"), Qt::LeftButton);
        QVERIFY(!ready.isEmpty() || ready.wait(quarnetWaitCeilingMs));
        f.harness.settle();
        QCOMPARE(f.asked, QStringList { "c1" });
        QCOMPARE(f.label("client-nom"), "Rose");
        // While a row is on credit, the chosen customer cannot be removed.
        QVERIFY(!f.shown("client-retirer"));
        // Balance 1 000 + pending 2 000 + credit 8 000 against a limit of 10 000: warned, never blocked.
        QCOMPARE(f.label("limite-credit-texte"),
            "Ce client devra 11 000 FCFA, pour une limite de 10 000 FCFA — soit 1 000 FCFA de trop.");
        QVERIFY(f.confirmEnabled());

        f.harness.click("echeance-choisir");
        QTRY_VERIFY(f.harness.find("choix-jour"));
        f.harness.find<ChoixDuJour>("choix-jour")->setJour(QDate(2026, 3, 31));
        f.harness.click("choix-jour-valider");
        QTRY_COMPARE(f.label("echeance"), "Échéance : 31/03/2026");

        const PaymentRecord record = f.confirm();
        QVERIFY(f.closed);
        QCOMPARE(record.payments.size(), 3);
        QCOMPARE(record.payments[1].method, "MOBILE_MONEY");
        QCOMPARE(*record.payments[1].reference, "MP-42");
        // A reference left blank is absent from the record, not an empty string.
        QVERIFY(!record.payments[0].reference);
        QCOMPARE(record.payments[2].amount, 8000.0);
        QCOMPARE(record.customer->id, "c1");
        QCOMPARE(*record.dueDate, QDate(2026, 3, 31));
        // Although row 0 is cash, a split carries no cash received.
        QVERIFY(!record.cashReceived);
    }

    // Every amount of a split is a finite number of 0 or more; the balance row stays within what is left.
    void splitAmountsMustBeReadableAndPositive_data()
    {
        QTest::addColumn<QString>("cash");
        QTest::addColumn<QString>("balance");
        QTest::addColumn<bool>("confirmable");
        // An amount that is refused takes nothing off the balance row, which stays at the full 10
        // 000; subtracting -2 000 would have shown 12 000.
        QTest::newRow("negative") << "-2000"
                                  << "10000" << false;
        QTest::newRow("exponent") << "1e3"
                                  << "10000" << false;
        QTest::newRow("infinity") << "inf"
                                  << "10000" << false;
        QTest::newRow("empty") << ""
                               << "10000" << false;
        // The comma is read as a decimal point: 10 000 - 2 500.5 = 7 499.50, shown with two
        // decimals.
        QTest::newRow("a decimal comma") << "2500,5"
                                         << "7499.50" << true;
        // Readable but 2 000 too much: the balance row stops at 0 instead of going negative, and
        // the excess blocks the button.
        QTest::newRow("more than the total") << "12000"
                                             << "0" << false;
    }
    void splitAmountsMustBeReadableAndPositive()
    {
        QFETCH(QString, cash);
        QFETCH(QString, balance);
        QFETCH(bool, confirmable);
        Fixture f(10000);
        f.harness.find<QCheckBox>("paiement-mixte")->setChecked(true);
        f.harness.settle();
        f.type(f.amount(0), cash);
        QCOMPARE(f.amount(1)->text(), balance);
        QCOMPARE(f.confirmEnabled(), confirmable);
        // 12 000 is the one refused amount that can be read, so it must not bring up the
        // invalid-amount message.
        const bool readable = confirmable || cash == "12000";
        QCOMPARE(f.harness.shows("Montant invalide."), !readable);
        // A click on the disabled button records nothing.
        f.harness.click("paiement-confirmer");
        QCOMPARE(f.closed, confirmable);
        if (confirmable) {
            const PaymentRecord record = f.result->value<PaymentRecord>();
            double paid = 0;
            for (const SalePayment& payment : record.payments) {
                QVERIFY(std::isfinite(payment.amount) && payment.amount > 0);
                paid += payment.amount;
            }
            // The balance row makes up the exact remainder, 2 500.5 + 7 499.5, so the sum can be
            // compared with the total directly.
            QCOMPARE(paid, 10000.0);
        }
    }

    void dueDateOnlyWithCreditAndZeroRowsDropped()
    {
        // With nothing to collect there is no cash section, and confirming works at once; the row
        // of 0 is dropped, which leaves the record without payments.
        Fixture f(0);
        QVERIFY(!f.shown("section-especes"));
        QVERIFY(f.confirmEnabled());
        QVERIFY(f.confirm().payments.isEmpty());

        Fixture g(5000);
        QComboBox* method = g.harness.find<QComboBox>("mode-paiement-0");
        method->setCurrentIndex(method->findData("CREDIT"));
        g.harness.settle();
        QVERIFY(!g.confirmEnabled());
        g.harness.click("echeance-choisir");
        QTRY_VERIFY(g.harness.find("choix-jour"));
        // Accepts the day the dialog opens on, which is why the label is compared by its beginning
        // alone.
        g.harness.click("choix-jour-valider");
        QTRY_VERIFY(g.label("echeance").startsWith("Échéance : "));
        // Leaving credit lifts the need for a customer and hides the due date; the date already
        // picked must not reach the record either.
        method->setCurrentIndex(method->findData("CARD"));
        g.harness.settle();
        QVERIFY(!g.shown("echeance"));
        QVERIFY(g.shown("aide-CARD"));
        const PaymentRecord record = g.confirm();
        QCOMPARE(record.payments[0].method, "CARD");
        QVERIFY(!record.dueDate);
    }

    // Nothing was entered, so the way back closes the screen without a question, and the invalid
    // result tells the caller that no payment was made.
    void backReturnsNothing()
    {
        Fixture f(5000);
        f.harness.click("paiement-retour");
        QTRY_VERIFY(f.closed);
        QVERIFY(!f.result->isValid());
    }

    // Escape in the open list of payment methods closes the list; once something was entered, the way back
    // (Escape, the bar's arrow, "Retour") asks before it drops it.
    void leavingAfterEnteringSomethingAsksFirst_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("retour") << "paiement-retour";
    }
    void leavingAfterEnteringSomethingAsksFirst()
    {
        QFETCH(QString, how);
        Fixture f(5000);
        // Escape is sent as a window key event, so the window has to be active for it to reach the
        // focused widget.
        QVERIFY(QTest::qWaitForWindowActive(f.harness.window()));
        // Either presses Escape in the window or clicks the button whose object name is the data
        // row's value.
        const auto back = [&] {
            if (how == "escape")
                QTest::keyClick(f.harness.window()->windowHandle(), Qt::Key_Escape);
            else
                f.harness.click(how);
            f.harness.settle();
        };
        auto* method = f.harness.find<QComboBox>("mode-paiement-0");
        method->showPopup();
        QTRY_VERIFY(QApplication::activePopupWidget());
        // The open list is a window of its own, so the key goes to that window's handle and not to
        // the harness's.
        QTest::keyClick(QApplication::activePopupWidget()->windowHandle(), Qt::Key_Escape);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        f.harness.settle();
        QVERIFY(!f.closed);
        QVERIFY(!f.harness.find("confirmation-dialog"));
        // The offscreen platform leaves the closed list the active window: the window takes the keys back.
        f.harness.window()->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), f.harness.window());

        // Entering cash received is enough to make leaving ask first. The first attempt is
        // cancelled and must keep the screen and the 10 000; the second is confirmed and closes it
        // without a result.
        f.harness.find<QLineEdit>("especes-recues")->setText("10000");
        back();
        QTRY_VERIFY(f.harness.find("confirmation-dialog"));
        QVERIFY(f.harness.shows("Abandonner ce paiement ?"));
        f.harness.click("confirmation-annuler");
        f.harness.settle();
        QVERIFY(!f.closed);
        QCOMPARE(f.harness.find<QLineEdit>("especes-recues")->text(), "10000");
        back();
        QTRY_VERIFY(f.harness.find("abandonner-paiement"));
        f.harness.click("abandonner-paiement");
        QTRY_VERIFY(f.closed);
        QVERIFY(!f.result->isValid());
    }

    void voiceAnnouncesTotalAndChange()
    {
        Fixture f(7500, true);
        QVERIFY(f.screen->voiceOn());
        // The total is spoken on opening, before the cashier touches anything.
        QTRY_COMPARE(f.speech().spoken.size(), 1);
        QCOMPARE(f.speech().spoken[0], VoiceAnnouncer::totalAnnouncement("XAF", 7500));
        f.harness.find<QLineEdit>("especes-recues")->setText("10000");
        f.confirm();
        // The change, 10 000 - 7 500 = 2 500, is announced on confirming. The engine belongs to
        // the container, so what it spoke can still be read once the screen has closed.
        QTRY_COMPARE(f.speech().spoken.size(), 2);
        QCOMPARE(f.speech().spoken[1], VoiceAnnouncer::changeAnnouncement("XAF", 2500));

        Fixture g(1000);
        QVERIFY(!g.screen->voiceOn());
        // Without a French voice the toggle is refused: the setting stays off and a message says
        // why.
        g.speech().hasFrench = false;
        QSignalSpy toggled(g.screen.data(), &PaymentScreen::voiceReady);
        g.harness.click("voiceAnnouncementToggle");
        QVERIFY(!toggled.isEmpty() || toggled.wait(quarnetWaitCeilingMs));
        QVERIFY(!g.screen->voiceOn());
        QVERIFY(g.harness.navigator()->snackBars()->currentMessage().startsWith("Aucune voix française"));
        g.speech().hasFrench = true;
        // Drops the signal of the refused attempt; otherwise the check below would pass before the
        // second toggle had finished.
        toggled.clear();
        g.harness.click("voiceAnnouncementToggle");
        QVERIFY(!toggled.isEmpty() || toggled.wait(quarnetWaitCeilingMs));
        QVERIFY(g.screen->voiceOn());
        // The announcer is asked as well, so the switch must have reached it and not just the
        // screen's own state.
        QVERIFY(await(g.t.container.read(voiceAnnouncerProvider).isEnabled()));
    }

    void showToCustomerOpensTheOperatorsNumberWithTheRowsAmount()
    {
        Fixture f(12000);
        auto* method = f.harness.find<QComboBox>("mode-paiement-0");
        method->setCurrentIndex(method->findData("CARD"));
        f.harness.settle();
        // The button exists for a card row too, but is hidden; choosing Orange Money makes it
        // appear.
        QVERIFY(!f.harness.find("montrer-au-client-0")->isVisible());
        method->setCurrentIndex(method->findData("ORANGE_MONEY"));
        f.harness.settle();
        QVERIFY(f.harness.click("montrer-au-client-0"));
        f.harness.settle();
        auto* shown = f.harness.find<MontrerPaiementScreen>("montrer-paiement");
        QVERIFY(shown);
        QVERIFY(f.harness.shows("Payer par Orange Money"));
        // The pushed screen loads asynchronously, so it is given time to finish before being
        // popped.
        QTRY_VERIFY(shown->isLoaded());
        f.harness.navigator()->pop();
        f.harness.settle();
        // The payment screen stayed alive underneath, and the row still has the method chosen
        // before the detour.
        QVERIFY(f.screen);
        QCOMPARE(f.harness.find<QComboBox>("mode-paiement-0")->currentData().toString(), "ORANGE_MONEY");
    }
};

QUARNET_TEST(TestPaymentScreen)

} // namespace tst_payment_screen

#include "tst_payment_screen.moc"
