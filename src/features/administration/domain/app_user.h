#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// One user of the organisation, as the API gives it.
struct AppUser
{
    QString id;
    std::optional<QString> email;
    std::optional<QString> phone;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    QString role;
    bool active = true;
    QDateTime createdAt; // local time
    QStringList shopIds; // meaningless for an owner, who reaches every shop
    bool mayAdjustStock = false; // an employee's right to count stock and declare losses

    // Throws an ArgumentError naming the field when a required one is missing or of the wrong type.
    static AppUser fromJson(const QJsonObject& json);

    // The name under which the user is listed and named in every staff dialog.
    QString displayIdentity() const;
};
