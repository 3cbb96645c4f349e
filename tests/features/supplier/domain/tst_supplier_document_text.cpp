/*
 * Compares supplier orders and invoices, written as plain text and as ESC/POS tickets, with the
 * exact output expected. One fully filled order and one part-paid invoice serve as the base, and
 * tests remove or change fields to see which lines disappear. For tickets, EscPosAttendu builds
 * the expected bytes row by row in printing order, for the same paper width and accent setting as
 * the formatter.
 */
#include "document_fixture.h"
#include "escpos_attendu.h"
#include "features/supplier/domain/supplier_document_text.h"
#include "test_registry.h"

#include <QTest>

// PaperSize is a test data column, and such values travel through Qt's meta-type system. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(PaperSize)

namespace tst_supplier_document_text {


namespace {

using namespace document_fixture;

Shop boutiqueMentionnee()
{
    // These two values become the second and third header lines of each document.
    Shop shop = boutique();
    shop.registerNumber = "Akwa, Douala";
    shop.taxId = "M0123";
    return shop;
}

Supplier fournisseurAdresse()
{
    // The name and address carry accents on purpose: they show whether a ticket encodes accented
    // letters or replaces them with plain ones.
    Supplier supplier = fournisseur("Société Étoile");
    supplier.address = "Rue 12, Bonabéri";
    return supplier;
}

// Sent, one line without cost (so a partial total), not invoiced yet, with a note.
SupplierOrder commandeTravaillee()
{
    // The recorded total is what the priced line gives, 3 × 1500 = 4500. Sable adds nothing to it,
    // hence the partial flag.
    SupplierOrder order = commande({ ligne("Ciment", 3, 1500), ligne("Sable", 10, std::nullopt) });
    order.orderedTotal = 4500;
    order.orderedTotalCurrency = "XAF";
    order.orderedTotalIsPartial = true;
    order.note = "Livrer le matin";
    return order;
}

SupplierInvoice factureTravaillee()
{
    // The figures agree with each other: one payment of 25000 out of 100000 leaves 75000. They are
    // set by hand, so a test that changes one must change the others if it needs them to match.
    SupplierInvoice invoice = facture(100000, "XAF");
    invoice.amountPaid = 25000;
    invoice.amountDue = 75000;
    invoice.payments = { { "CASH", 25000, "XAF", QDateTime(QDate(2026, 3, 5), QTime(10, 0)) } };
    return invoice;
}

} // namespace

class TestSupplierDocumentText : public QObject
{
    Q_OBJECT
private slots:
    void workedOrderAsText()
    {
        QCOMPARE(formatSupplierOrderText(commandeTravaillee(), boutiqueMentionnee(), fournisseurAdresse()),
            QStringLiteral("Quincaillerie Ndoumbe\nAkwa, Douala\nM0123\n02/03/2026 09:05\n"
                           "------------------------------\nBon de commande\nFournisseur : Société Étoile\n"
                           "Téléphone : 6 99 12 34 56\nRue 12, Bonabéri\nStatut : Envoyée\n"
                           "------------------------------\nCiment × 3 = 4 500 FCFA\nSable × 10 = —\n"
                           "------------------------------\nCommandé : 4 500 FCFA\n"
                           "(total partiel : le coût unitaire manque sur au moins une ligne)\n"
                           "Facturé à ce jour : Aucune facture\n\nNote : Livrer le matin\n"));
    }

    void absentValuesLeaveNoLine()
    {
        // An unset address and an empty note must both leave no line behind, not even a blank one.
        // The partial flag is still set, but without a total its remark is dropped as well. The
        // status partiellementRecue is printed as its code.
        SupplierOrder order = commandeTravaillee();
        order.orderedTotal.reset();
        order.note = "";
        order.status = SupplierOrder::partiellementRecue;
        order.invoicedTotal = 1500;
        Supplier supplier = fournisseurAdresse();
        supplier.address.reset();
        const QString text = formatSupplierOrderText(order, boutiqueMentionnee(), supplier);
        QVERIFY(text.contains("Téléphone : 6 99 12 34 56\nStatut : PARTIALLY_RECEIVED\n"));
        // No currency recorded for what was invoiced: the amount alone.
        QVERIFY(text.endsWith("Commandé : Coût non renseigné\nFacturé à ce jour : 1 500\n"));
    }

    void workedInvoiceAsText()
    {
        QCOMPARE(formatSupplierInvoiceText(factureTravaillee(), boutiqueMentionnee(), fournisseurAdresse()),
            QStringLiteral("Quincaillerie Ndoumbe\nAkwa, Douala\nM0123\n02/03/2026 09:05\n"
                           "------------------------------\nFacture fournisseur\nFournisseur : Société Étoile\n"
                           "Téléphone : 6 99 12 34 56\n------------------------------\nMontant : 100 000 FCFA\n"
                           "Déjà versé : 25 000 FCFA\nReste dû : 75 000 FCFA\nÉchéance : 20/03/2026\n\n"
                           "Versements\n------------------------------\n"
                           "05/03/2026 10:00 · Espèces — caisse du jour : 25 000 FCFA\n"));
        // The cancelled text keeps the recorded amounts, 75 000 still due included, under the
        // cancellation banner. Without payments the "Versements" heading goes too, and without a
        // due date its line does.
        SupplierInvoice cancelled = factureTravaillee();
        cancelled.cancelled = true;
        cancelled.payments.clear();
        cancelled.dueDate.reset();
        QVERIFY(formatSupplierInvoiceText(cancelled, boutiqueMentionnee(), fournisseurAdresse())
                    .endsWith("*** FACTURE ANNULÉE ***\n------------------------------\nMontant : 100 000 FCFA\n"
                              "Déjà versé : 25 000 FCFA\nReste dû : 75 000 FCFA\n"));
    }

    void orderTicket_data()
    {
        QTest::addColumn<PaperSize>("paper");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("accents");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("address");
        // The accent setting changes only the name and address between rows. The ticket's fixed
        // labels, such as "Telephone" and "Envoyee", are expected without accents in both modes.
        QTest::newRow("58 mm, accents off")
            << PaperSize::mm58 << 32 << false << QByteArray("Societe Etoile") << QByteArray("Rue 12, Bonaberi");
        QTest::newRow("80 mm, accents off")
            << PaperSize::mm80 << 48 << false << QByteArray("Societe Etoile") << QByteArray("Rue 12, Bonaberi");
        // CP858: é is 0x82, É 0x90.
        QTest::newRow("80 mm, accents on") << PaperSize::mm80 << 48 << true << QByteArray("Soci\x82t\x82 \x90toile")
                                           << QByteArray("Rue 12, Bonab\x82ri");
    }

    void orderTicket()
    {
        QFETCH(PaperSize, paper);
        QFETCH(int, columns);
        QFETCH(bool, accents);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, address);
        // The order of the calls is the order of printing. Compared with the plain text, the
        // ticket uses "x" for the multiplication sign, "-" for a missing cost and a shorter remark
        // on the partial total.
        EscPosAttendu expected(accents, columns);
        expected.row("Quincaillerie Ndoumbe", true, true)
            .row("Akwa, Douala", true)
            .row("M0123", true)
            .row("02/03/2026 09:05", true)
            .rule()
            .row("Bon de commande", false, true)
            .row("Fournisseur: " + name)
            .row("Telephone: 6 99 12 34 56")
            .row(address)
            .row("Statut: Envoyee")
            .rule()
            .row("Ciment x 3 = 4 500 FCFA")
            .row("Sable x 10 = -")
            .rule()
            .row("Commande: 4 500 FCFA", false, true)
            .row("(total partiel)")
            .row("Facture a ce jour: Aucune facture")
            .feed()
            .row("Note: Livrer le matin")
            .feed();
        // The comparison is byte for byte, so styling and paper commands count as much as the
        // words.
        QCOMPARE(
            formatSupplierOrderEscPos(accents, commandeTravaillee(), paper, boutiqueMentionnee(), fournisseurAdresse()),
            expected.cut());
    }

    void invoiceTicket_data()
    {
        QTest::addColumn<PaperSize>("paper");
        QTest::addColumn<int>("columns");
        QTest::newRow("58 mm") << PaperSize::mm58 << 32;
        QTest::newRow("80 mm") << PaperSize::mm80 << 48;
    }

    void invoiceTicket()
    {
        QFETCH(PaperSize, paper);
        QFETCH(int, columns);
        // The settled flag and the extra payment of 500 leave the recorded amounts alone. The
        // ticket must print 25 000 paid and 75 000 due as stored, without adding the payments up
        // again.
        SupplierInvoice invoice = factureTravaillee();
        invoice.settled = true;
        invoice.settledAt = QDateTime(QDate(2026, 3, 6), QTime(8, 30));
        invoice.payments.append({ "WAVE", 500, "XAF", QDateTime(QDate(2026, 3, 6), QTime(8, 30)) });
        // The cash payment row below is 54 characters long, more than the 32 or 48 columns of
        // either paper, so both widths also cover a row that does not fit.
        EscPosAttendu expected(false, columns);
        expected.row("Quincaillerie Ndoumbe", true, true)
            .row("Akwa, Douala", true)
            .row("M0123", true)
            .row("02/03/2026 09:05", true)
            .rule()
            .row("Facture fournisseur", false, true)
            .row("Fournisseur: Societe Etoile")
            .row("Telephone: 6 99 12 34 56")
            .rule()
            .row("Montant: 100 000 FCFA", false, true)
            .row("Deja verse: 25 000 FCFA")
            .row("Reste du: 75 000 FCFA")
            .row("Echeance: 20/03/2026")
            .row("Soldee le: 06/03/2026 08:30")
            .feed()
            .row("Versements", false, true)
            .rule()
            .row("05/03/2026 10:00 Especes - caisse du jour: 25 000 FCFA")
            .row("06/03/2026 08:30 WAVE: 500 FCFA")
            .feed();
        QCOMPARE(formatSupplierInvoiceEscPos(false, invoice, paper, boutiqueMentionnee(), fournisseurAdresse()),
            expected.cut());

        // Cancelled, without payments: straight to feed and cut after the amounts.
        invoice = factureTravaillee();
        invoice.cancelled = true;
        invoice.payments.clear();
        invoice.dueDate.reset();
        const QByteArray bytes
            = formatSupplierInvoiceEscPos(false, invoice, paper, boutiqueMentionnee(), fournisseurAdresse());
        QVERIFY(bytes.contains("*** FACTURE ANNULEE ***"));
        // The length is given by hand and must follow any change to the text: 22 bytes for the
        // last row with its line feed, 3 for the one-line feed command, 5 line feeds and 3 for the
        // cut make 33.
        QVERIFY(bytes.endsWith(QByteArray("Reste du: 75 000 FCFA\n\x1B\x64\x01\n\n\n\n\n\x1D\x56\x30", 33)));
    }
};

QUARNET_GUILESS_TEST(TestSupplierDocumentText)

} // namespace tst_supplier_document_text

#include "tst_supplier_document_text.moc"
