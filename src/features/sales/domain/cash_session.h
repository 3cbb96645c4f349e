#pragma once

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>
#include <optional>

// A till session ("Caisse du jour"): the opening float counted into the drawer, the cash counted at
// closing, and the report the server works out. Only the server fills the report fields; a session read
// from the local table has none.
struct CashSession
{
    QString clientSessionId;
    QString shopId;
    std::optional<QString> id;
    double openingFloat = 0;
    QString currency;
    QDateTime openedAt;
    std::optional<QDateTime> closedAt;
    std::optional<double> countedCash;
    std::optional<QString> closingNote;

    std::optional<int> salesCount;
    // In the order the server sent them.
    std::optional<QList<QPair<QString, double>>> revenueByPaymentMethod;
    std::optional<double> cashSales;
    std::optional<double> cashCreditRepayments;
    std::optional<double> cashRefunds;
    std::optional<double> cashSalesOutsideSession;
    std::optional<double> cashExpenses;
    std::optional<double> cashLayawayPayments;
    std::optional<double> cashLayawayRefunds;
    std::optional<double> cashSupplierPayments;
    std::optional<double> cashSavingsContributions;
    std::optional<double> cashSavingsWithdrawals;
    std::optional<double> expectedCash;
    std::optional<double> discrepancy;
    std::optional<QString> openedByEmail;
    std::optional<QString> closedByEmail;

    bool isOpen() const { return !closedAt.has_value(); }

    // Throws ArgumentError when a required key is missing or a value has the wrong type.
    static CashSession fromJson(const QJsonObject& json);
    static CashSession fromRow(const QVariantMap& row);
    QVariantMap toRow() const;

    // Who opened and closed the till, or nothing when the opener is unknown.
    // `names`: the people known here by their e-mail (lower case), named rather than their address.
    std::optional<QString> auteurs(const QHash<QString, QString>& names = {}) const;
};

// An instant as queue payloads carry it: UTC ISO-8601 with the trailing "Z".
QString utcIsoText(const QDateTime& instant);
