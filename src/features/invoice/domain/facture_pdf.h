#pragma once

#include "core/pdf/polices_facture.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Who the invoice is made out to, when the sale names nobody (or to add an address and a tax number).
struct ClientFacture
{
    std::optional<QString> name;
    std::optional<QString> address;
    std::optional<QString> niu;
};

// The shop's identity on its documents: mentions, payment accounts and pictures (raw bytes).
struct IdentiteFacturation
{
    bool stampIsPng = false;
    std::optional<QString> rccm;
    std::optional<QString> fiscalRegime;
    std::optional<double> vatRate;
    std::optional<QString> city;
    std::optional<QString> signatory;
    QStringList paymentLines;
    std::optional<QByteArray> logo;
    std::optional<QByteArray> signature;
    std::optional<QByteArray> stamp;
};

struct FacturePaiement
{
    QString method;
    QString label; // the method's French label
    double amount = 0;
    std::optional<QString> reference;
};

struct FactureLigne
{
    QString productId;
    std::optional<QString> variantId;
    std::optional<QString> productName;
    std::optional<QString> variantLabel;
    QStringList serialNumbers;
    double quantity = 0;
    double unitPrice = 0;
};

// What an invoice prints of a recorded sale.
struct FactureVente
{
    std::optional<QString> documentNumber;
    std::optional<QString> customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    std::optional<QString> createdByUserEmail;
    QDateTime createdAt;
    std::optional<QDateTime> dueDate;
    QString currency;
    double subtotal = 0;
    QString discountType;
    double discountValue = 0;
    double discountAmount = 0;
    double totalAmount = 0;
    std::optional<double> netTotalAmount;
    double amountDue = 0;
    bool cancelled = false;
    QList<FacturePaiement> payments;
    QList<FactureLigne> items;

    // The net total when the server gave one (returns deducted), else the total.
    double total() const { return netTotalAmount ? *netTotalAmount : totalAmount; }
};

// The VAT inside a VAT-inclusive total, rounded to the unit, halves away from zero.
double tvaIncluse(double total, double rate);
// "Mille deux cent cinquante francs CFA et cinquante centimes."
QString montantEnLettres(double total, const QString& currency);
// True for bytes longer than 4 that start with the PNG signature.
bool estUnPng(const QByteArray& bytes);

// The invoice of one sale as an A4 PDF, footer on every page with "Page i / n". Throws when the layout fails.
QByteArray formatFacturePdf(const ClientFacture& client, const IdentiteFacturation& identite,
    const PolicesDocument& fonts, const QHash<QString, QString>& references, const FactureVente& sale,
    const Shop& shop);
