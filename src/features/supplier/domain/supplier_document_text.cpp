/*
 * Writes supplier orders and invoices in two forms: plain text for a message, gathered in Lines,
 * and printer bytes for a ticket, gathered in a TicketWriter. Each form opens with its own
 * enTete() overload, then adds the body line by line in printing order. The helpers for order
 * lines and payments serve both forms and take the separators as arguments. The ticket's fixed
 * labels are written without accents, while names, notes and addresses are passed on as they are.
 * finish() comes last, as it returns the ticket's bytes.
 */
#include "features/supplier/domain/supplier_document_text.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "features/printing/domain/ticket_writer.h"
#include "features/supplier/domain/supplier_labels.h"

namespace {

const QString regle = QStringLiteral("------------------------------");

// Just the currency may be missing here. Callers test the amount first and print their own wording
// when there is none.
QString moneyOrEmpty(double amount, const std::optional<QString>& currency)
{
    return formatMoneyForDocument(amount, currency.value_or(QString()));
}

// The ticket's unaccented counterpart of libelleDuStatutDeCommande(). An unknown status is printed
// as it stands rather than dropped.
QString statutAscii(const QString& status)
{
    if (status == SupplierOrder::brouillon)
        return QStringLiteral("Brouillon");
    if (status == SupplierOrder::envoyee)
        return QStringLiteral("Envoyee");
    if (status == SupplierOrder::recue)
        return QStringLiteral("Recue");
    if (status == SupplierOrder::annulee)
        return QStringLiteral("Annulee");
    return status;
}

// "Riz × 10 = 4 500 FCFA"; `times` and `none` differ between the message and the ticket.
QString ligneDeCommande(const SupplierOrderLine& line, const QString& times, const QString& none)
{
    // The amount is unit cost times quantity, 450 × 10 = 4 500. Without a unit cost `none` takes
    // its place after the equals sign, as in "Riz x 10 = -", and no currency is written.
    return line.productName + times + formatQuantity(line.quantity) + QStringLiteral(" = ")
        + (line.unitCost ? QString(formatAmountExact(*line.unitCost * line.quantity) + QLatin1Char(' ')
               + deviseEcrite(line.unitCostCurrency.value_or(QString())))
                         : none);
}

// The separators make the difference between the two forms: "date · mode : amount" in the message
// and the tighter "date mode: amount" on the ticket.
QString paiement(const SupplierPayment& payment, const QString& between, const QString& colon)
{
    return formatDateTime(payment.recordedAt) + between + libelleDe(supplierPaymentMethodLabels(), payment.method)
        + colon + formatAmountExact(payment.amount) + QLatin1Char(' ') + deviseEcrite(payment.currency);
}

// Shared by both headers so that the message and the ticket list the same mentions in the same
// order; an absent one takes no line.
QStringList mentionsDeLaBoutique(const Shop& shop)
{
    QStringList lines;
    for (const std::optional<QString>& mention : { shop.registerNumber, shop.openingHours, shop.taxId })
        if (mention)
            lines << *mention;
    return lines;
}

// Ends each piece with a line break, so one << is one line, an empty string gives a blank line,
// and the finished text ends with a break.
class Lines
{
public:
    Lines& operator<<(const QString& line)
    {
        m_text += line + QLatin1Char('\n');
        return *this;
    }
    QString text() const { return m_text; }

private:
    QString m_text;
};

void enTete(Lines& t, const Shop& shop, const QDateTime& createdAt, const QString& title, const Supplier& supplier)
{
    t << shop.name;
    for (const QString& mention : mentionsDeLaBoutique(shop))
        t << mention;
    t << formatDateTime(createdAt) << regle << title << QStringLiteral("Fournisseur : ") + supplier.name
      << QStringLiteral("Téléphone : ") + formatPhoneForDisplay(supplier.phone);
}

// Keeps the order of the message header. It ends on the phone number, which is why the order
// formats add the supplier's address straight after it.
void enTete(
    TicketWriter& w, const Shop& shop, const QDateTime& createdAt, const QString& title, const Supplier& supplier)
{
    w.centred(shop.name, true);
    for (const QString& mention : mentionsDeLaBoutique(shop))
        w.centred(mention);
    w.centred(formatDateTime(createdAt));
    w.rule();
    w.row(title, TicketWriter::Align::left, true);
    w.row(QStringLiteral("Fournisseur: ") + supplier.name);
    w.row(QStringLiteral("Telephone: ") + formatPhoneForDisplay(supplier.phone));
}

} // namespace

QString formatSupplierOrderText(const SupplierOrder& order, const Shop& shop, const Supplier& supplier)
{
    Lines t;
    enTete(t, shop, order.createdAt, QStringLiteral("Bon de commande"), supplier);
    if (supplier.address)
        t << *supplier.address;
    t << QStringLiteral("Statut : ") + libelleDuStatutDeCommande(order.status) << regle;
    for (const SupplierOrderLine& line : order.lines)
        t << ligneDeCommande(line, QStringLiteral(" × "), QStringLiteral("—"));
    // Three cases: a full total, a total followed by the partial warning, or "Coût non renseigné"
    // alone. The warning needs both the flag and an amount, as it qualifies the figure above it.
    t << regle
      << QStringLiteral("Commandé : ")
            + (order.orderedTotal ? moneyOrEmpty(*order.orderedTotal, order.orderedTotalCurrency)
                                  : QStringLiteral("Coût non renseigné"));
    if (order.orderedTotalIsPartial && order.orderedTotal)
        t << QStringLiteral("(total partiel : le coût unitaire manque sur au moins une ligne)");
    t << QStringLiteral("Facturé à ce jour : ")
            + (order.invoicedTotal ? moneyOrEmpty(*order.invoicedTotal, order.invoicedTotalCurrency)
                                   : QStringLiteral("Aucune facture"));
    // An empty note counts as no note, so neither the blank line nor the label is left hanging at
    // the end.
    if (order.note && !order.note->isEmpty())
        t << QString() << QStringLiteral("Note : ") + *order.note;
    return t.text();
}

QString formatSupplierInvoiceText(const SupplierInvoice& invoice, const Shop& shop, const Supplier& supplier)
{
    Lines t;
    enTete(t, shop, invoice.createdAt, QStringLiteral("Facture fournisseur"), supplier);
    // Placed above the amounts so that it is read first. The figures below are still printed as
    // recorded.
    if (invoice.cancelled)
        t << QStringLiteral("*** FACTURE ANNULÉE ***");
    const auto money = [&](double amount) { return formatMoneyForDocument(amount, invoice.currency); };
    t << regle << QStringLiteral("Montant : ") + money(invoice.amount)
      << QStringLiteral("Déjà versé : ") + money(invoice.amountPaid)
      << QStringLiteral("Reste dû : ") + money(invoice.amountDue);
    if (invoice.dueDate)
        t << QStringLiteral("Échéance : ") + formatDate(*invoice.dueDate);
    // Needs both the settled flag and a date: a date left on an invoice that is not settled is not
    // shown.
    if (invoice.settled && invoice.settledAt)
        t << QStringLiteral("Soldée le : ") + formatDateTime(*invoice.settledAt);
    // Heading, rule and payments go together; with no payment the text ends on the lines above.
    if (!invoice.payments.isEmpty()) {
        t << QString() << QStringLiteral("Versements") << regle;
        for (const SupplierPayment& payment : invoice.payments)
            t << paiement(payment, QStringLiteral(" · "), QStringLiteral(" : "));
    }
    return t.text();
}

QByteArray formatSupplierOrderEscPos(
    bool accents, const SupplierOrder& order, PaperSize paper, const Shop& shop, const Supplier& supplier)
{
    // Paper size and accent handling are fixed here for the whole ticket, so the lines below need
    // not deal with either.
    TicketWriter w(paper, accents);
    enTete(w, shop, order.createdAt, QStringLiteral("Bon de commande"), supplier);
    if (supplier.address)
        w.row(*supplier.address);
    w.row(QStringLiteral("Statut: ") + statutAscii(order.status));
    w.rule();
    for (const SupplierOrderLine& line : order.lines)
        w.row(ligneDeCommande(line, QStringLiteral(" x "), QStringLiteral("-")));
    w.rule();
    // Bold, so the ordered total stands out from the invoiced one. The partial warning under it is
    // shorter than in the message, to suit a narrow roll.
    w.row(QStringLiteral("Commande: ")
            + (order.orderedTotal ? moneyOrEmpty(*order.orderedTotal, order.orderedTotalCurrency)
                                  : QStringLiteral("Cout non renseigne")),
        TicketWriter::Align::left, true);
    if (order.orderedTotalIsPartial && order.orderedTotal)
        w.row(QStringLiteral("(total partiel)"));
    w.row(QStringLiteral("Facture a ce jour: ")
        + (order.invoicedTotal ? moneyOrEmpty(*order.invoicedTotal, order.invoicedTotalCurrency)
                               : QStringLiteral("Aucune facture")));
    if (order.note && !order.note->isEmpty()) {
        w.feed();
        w.row(QStringLiteral("Note: ") + *order.note);
    }
    // A last feed sets the end of the text apart before finish() closes the ticket.
    w.feed();
    return w.finish();
}

QByteArray formatSupplierInvoiceEscPos(
    bool accents, const SupplierInvoice& invoice, PaperSize paper, const Shop& shop, const Supplier& supplier)
{
    TicketWriter w(paper, accents);
    enTete(w, shop, invoice.createdAt, QStringLiteral("Facture fournisseur"), supplier);
    if (invoice.cancelled)
        w.centred(QStringLiteral("*** FACTURE ANNULEE ***"), true);
    w.rule();
    // Gives the three amounts the invoice's currency. Payments do not go through it: paiement()
    // writes each one in its own.
    const auto money = [&](double amount) { return formatMoneyForDocument(amount, invoice.currency); };
    w.row(QStringLiteral("Montant: ") + money(invoice.amount), TicketWriter::Align::left, true);
    w.row(QStringLiteral("Deja verse: ") + money(invoice.amountPaid));
    w.row(QStringLiteral("Reste du: ") + money(invoice.amountDue));
    if (invoice.dueDate)
        w.row(QStringLiteral("Echeance: ") + formatDate(*invoice.dueDate));
    if (invoice.settled && invoice.settledAt)
        w.row(QStringLiteral("Soldee le: ") + formatDateTime(*invoice.settledAt));
    // The feed and the bold heading are inside the test, so a ticket without payments does not end
    // on an empty section.
    if (!invoice.payments.isEmpty()) {
        w.feed();
        w.row(QStringLiteral("Versements"), TicketWriter::Align::left, true);
        w.rule();
        for (const SupplierPayment& payment : invoice.payments)
            w.row(paiement(payment, QStringLiteral(" "), QStringLiteral(": ")));
    }
    w.feed();
    return w.finish();
}
