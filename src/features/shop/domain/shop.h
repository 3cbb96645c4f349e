#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

// One shop of the organisation, as the server last described it. Never changed in place: every change
// gives a new one from the server's answer.
struct Shop
{
    QString id;
    QString organizationId;
    QString name;
    QString currency;
    QString timeZone;
    bool hasLogo = false; // not kept on the device
    std::optional<QString> registerNumber;
    std::optional<QString> openingHours;
    std::optional<QString> receiptFooterMessage;
    std::optional<QString> taxId;
    std::optional<QString> businessSector; // not kept on the device
    bool closed = false;
    std::optional<QString> closureReason;
    int saleCancellationWindowDays = 0;
    int saleReturnWindowDays = 0;

    // Throws ArgumentError when a required text is missing or a value has the wrong type.
    static Shop fromJson(const QJsonObject& json);
    // A shop read from the device has no logo flag and no business sector.
    static Shop fromRow(const QVariantMap& row);
    // The row of "shops", stamped with `syncedAt` as local ISO-8601 text.
    QVariantMap toRow(const QDateTime& syncedAt) const;

    bool operator==(const Shop&) const = default;
};

Q_DECLARE_METATYPE(Shop)
