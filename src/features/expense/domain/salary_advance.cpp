#include "features/expense/domain/salary_advance.h"

#include "core/errors/app_errors.h"
#include "features/administration/domain/champs_json.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>

const QList<SourceDArgent>& sourcesDArgent()
{
    static const QList<SourceDArgent> sources {
        { QStringLiteral("CASH"), QStringLiteral("Caisse du jour (espèces)") },
        { QStringLiteral("CASH_OUTSIDE_REGISTER"), QStringLiteral("Espèces hors caisse du jour") },
        { QStringLiteral("MOBILE_MONEY"), QStringLiteral("Mobile Money") },
        { QStringLiteral("ORANGE_MONEY"), QStringLiteral("Orange Money") },
        { QStringLiteral("BANK_TRANSFER"), QStringLiteral("Virement") },
    };
    return sources;
}

QString libelleDeSource(const std::optional<QString>& code)
{
    if (!code)
        return {};
    for (const SourceDArgent& source : sourcesDArgent()) {
        if (source.code == *code)
            return source.libelle;
    }
    return *code;
}

AvanceSurSalaire AvanceSurSalaire::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    AvanceSurSalaire avance;
    avance.id = texte(json, QStringLiteral("id"));
    avance.employeeId = texte(json, QStringLiteral("employeeId"));
    avance.employeeName = texte(json, QStringLiteral("employeeName"));
    const QJsonValue amount = json.value(QStringLiteral("amount"));
    if (!amount.isDouble())
        throw ArgumentError(QStringLiteral("Champ « amount » manquant ou invalide."));
    avance.amount = amount.toDouble();
    avance.currency = texte(json, QStringLiteral("currency"));
    avance.paymentMethod = texteOptionnel(json, QStringLiteral("paymentMethod"));
    avance.recordedAt = instantLocal(json, QStringLiteral("recordedAt"));
    avance.note = texteOptionnel(json, QStringLiteral("note"));
    avance.cancelled = booleenOu(json, QStringLiteral("cancelled"), false);
    avance.recordedBy = texteOptionnel(json, QStringLiteral("recordedBy"));
    return avance;
}

MoisDAvances MoisDAvances::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    MoisDAvances mois;
    mois.month = texte(json, QStringLiteral("month"));
    mois.currency = texte(json, QStringLiteral("currency"));
    const QJsonValue advances = json.value(QStringLiteral("advances"));
    if (!advances.isArray())
        throw ArgumentError(QStringLiteral("Champ « advances » manquant ou invalide."));
    for (const QJsonValue& advance : advances.toArray())
        mois.advances.append(AvanceSurSalaire::fromJson(objet(advance)));
    return mois;
}

MoisDAvances MoisDAvances::avecAvances(QList<AvanceSurSalaire> autres) const
{
    MoisDAvances copie = *this;
    copie.advances = std::move(autres);
    return copie;
}

double MoisDAvances::totalDuMois() const
{
    double total = 0;
    for (const AvanceSurSalaire& avance : advances) {
        if (!avance.cancelled)
            total += avance.amount;
    }
    return total;
}

int MoisDAvances::nombreVersees() const
{
    return int(std::count_if(
        advances.cbegin(), advances.cend(), [](const AvanceSurSalaire& avance) { return !avance.cancelled; }));
}

QList<TotalParEmploye> MoisDAvances::totaux() const
{
    QList<TotalParEmploye> liste;
    QHash<QString, int> position;
    for (const AvanceSurSalaire& avance : advances) {
        if (avance.cancelled)
            continue;
        auto it = position.constFind(avance.employeeId);
        if (it == position.cend()) {
            it = position.insert(avance.employeeId, int(liste.size()));
            liste.append({ avance.employeeId, avance.employeeName, 0 });
        }
        liste[*it].employeeName = avance.employeeName;
        liste[*it].total += avance.amount;
    }
    std::stable_sort(liste.begin(), liste.end(), [](const TotalParEmploye& a, const TotalParEmploye& b) {
        return a.employeeName.toLower() < b.employeeName.toLower();
    });
    return liste;
}
