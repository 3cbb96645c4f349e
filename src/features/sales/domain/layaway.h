#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// A layaway ("épargne"): goods set aside at an agreed price, paid in instalments, handed over or refunded.
enum class LayawayStatus { active, handedOver, cancelled };

// Exactly "HANDED_OVER" or "CANCELLED"; anything else reads as active.
LayawayStatus layawayStatusFromCode(const QJsonValue& code);
QString layawayStatusCode(LayawayStatus status);

struct LayawayLine
{
    QString productId;
    double quantity = 0;
    double unitPrice = 0;
    double lineTotal = 0;

    static LayawayLine fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct LayawayPayment
{
    QString id;
    QString method;
    double amount = 0;
    QDateTime recordedAt; // local time
    std::optional<QString> recordedByLabel;
    // Built from the queue and not yet on the server; never in JSON.
    bool pending = false;

    static LayawayPayment fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct Layaway
{
    QString id;
    QString shopId;
    QString customerId;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    QList<LayawayLine> lines;
    double totalAmount = 0;
    QString currency = QStringLiteral("XAF");
    LayawayStatus status = LayawayStatus::active;
    QList<LayawayPayment> payments;
    QDateTime createdAt;
    std::optional<QString> createdByUserEmail;
    std::optional<QString> saleId;
    std::optional<QDateTime> closedAt;

    // Throws ArgumentError when a required key is missing or of another type.
    static Layaway fromJson(const QJsonObject& json);
    // Queued instalments are left out: the server does not have them yet.
    QJsonObject toJson() const;

    double paidAmount() const;
    double remainingAmount() const;
    bool fullyPaid() const { return remainingAmount() <= 0; }
    bool hasPendingPayments() const;
    // Oldest first; equal instants by identifier.
    QList<LayawayPayment> paymentsChronologiques() const;
    // The queued instalments the server does not list yet, added after the layaway's own.
    Layaway avecVersementsEnAttente(const QList<LayawayPayment>& queued) const;
};

// The amount typed in the instalment dialog: the amount, or the French error to show under the field.
std::variant<double, QString> lireMontantDeVersement(const QString& text, double remaining, const QString& currency);
