#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// One money source of a salary payment: its code and label.
struct SourceDArgent
{
    QString code;
    QString libelle;
};
// The five sources, in the order of every picker; there is no default.
const QList<SourceDArgent>& sourcesDArgent();
// The label of a code, the code itself when unknown, empty without one.
QString libelleDeSource(const std::optional<QString>& code);

// One salary advance.
struct AvanceSurSalaire
{
    QString id; // for an advance still queued, its device-made clientId
    QString employeeId;
    QString employeeName;
    double amount = 0;
    QString currency;
    std::optional<QString> paymentMethod;
    QDateTime recordedAt; // local
    std::optional<QString> note;
    bool cancelled = false;
    std::optional<QString> recordedBy;
    bool enAttente = false; // still in this device's queue

    static AvanceSurSalaire fromJson(const QJsonObject& json);
};

struct TotalParEmploye
{
    QString employeeId;
    QString employeeName;
    double total = 0;
};

// The advances of one shop for one month, as the API gives them.
struct MoisDAvances
{
    QString month;
    QString currency;
    QList<AvanceSurSalaire> advances;

    static MoisDAvances fromJson(const QJsonObject& json);
    MoisDAvances avecAvances(QList<AvanceSurSalaire> autres) const;

    // Cancelled advances left out.
    double totalDuMois() const;
    int nombreVersees() const;
    QList<TotalParEmploye> totaux() const;
};
