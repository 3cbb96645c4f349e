#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QVariantMap>
#include <optional>

// One serial-numbered unit (serial number or IMEI) of a product in a shop; a row of "serial_units".
struct SerialUnit
{
    static constexpr const char* enStock = "IN_STOCK";

    QString id;
    QString shopId;
    QString productId;
    QString serialNumber;
    QString status;
    QDateTime recordedAt; // local time
    std::optional<QString> recordedByUserId;
    std::optional<QString> saleId;
    std::optional<QDateTime> soldAt;

    static SerialUnit fromJson(const QJsonObject& json);
    static SerialUnit fromRow(const QVariantMap& row);
    QVariantMap toRow() const;

    // The unit of a serial number received by a stock entry on this device, until the server's copy replaces it.
    static SerialUnit recuSurCetAppareil(
        const QString& shopId, const QString& productId, const QString& serialNumber, const QDateTime& now);
    static QString prefixeLocal() { return QStringLiteral("local-"); }
};
