#pragma once

#include "core/local_db/sql_executor.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// A supplier of one shop. Known to the server once it has an `id`; until then it is named by the
// identifier this device made for it.
struct Supplier
{
    std::optional<QString> id;
    QString clientSupplierId;
    QString shopId;
    QString name;
    QString phone;
    std::optional<QString> address;
    std::optional<QString> notes;
    QDateTime createdAt;
    bool active = true;
    std::optional<QDateTime> deactivatedAt;

    // The server's identifier when known, else the device's.
    QString reference() const { return id.value_or(clientSupplierId); }

    static Supplier fromJson(const QJsonObject& json);
    static Supplier fromRow(const SqlRow& row);
    SqlRow toRow() const;
    bool operator==(const Supplier&) const = default;
};
