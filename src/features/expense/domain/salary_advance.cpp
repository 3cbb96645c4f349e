/*
 * Reads salary advances from JSON, names their money sources and totals them for a month. The
 * totals are recomputed from the advances list at each call, so a copy made by avecAvances with
 * another list gives matching figures at once. Cancelled advances stay in the list but count in
 * none of the totals.
 */
#include "features/expense/domain/salary_advance.h"

#include "core/validation/champs_json.h"

#include <QHash>
#include <algorithm>

const QList<SourceDArgent>& sourcesDArgent()
{
    // Built once and kept for the whole run, so the returned reference stays valid for callers.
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
    // An unlisted code is shown raw, so a payment with a new source still displays something.
    return *code;
}

AvanceSurSalaire AvanceSurSalaire::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = AvanceSurSalaire;
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("employeeId", &R::employeeId),
        requis("employeeName", &R::employeeName), requis("amount", &R::amount), requis("currency", &R::currency),
        champ("paymentMethod", &R::paymentMethod), enHeureLocale(requis("recordedAt", &R::recordedAt), &R::recordedAt),
        champ("note", &R::note), champ("cancelled", &R::cancelled), champ("recordedBy", &R::recordedBy) };
    return lire(json, champs);
}

MoisDAvances MoisDAvances::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = MoisDAvances;
    static const QList<Champ<R>> champs { requis("month", &R::month), requis("currency", &R::currency),
        requiredRead("advances", &R::advances) };
    return lire(json, champs);
}

// Month and currency are kept and this object is left unchanged.
MoisDAvances MoisDAvances::avecAvances(QList<AvanceSurSalaire> autres) const
{
    MoisDAvances copie = *this;
    copie.advances = std::move(autres);
    return copie;
}

double MoisDAvances::totalDuMois() const
{
    // Advances still waiting in the queue count like the others; cancelled is the sole filter, as
    // in nombreVersees and totaux.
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
    // Maps an employee id to an index in liste, not a pointer, since append may move the elements.
    // Advances of A 100, B 50, A 25 give A 125 and B 50.
    QHash<QString, int> position;
    for (const AvanceSurSalaire& avance : advances) {
        if (avance.cancelled)
            continue;
        auto it = position.constFind(avance.employeeId);
        if (it == position.cend()) {
            it = position.insert(avance.employeeId, int(liste.size()));
            liste.append({ avance.employeeId, avance.employeeName, 0 });
        }
        // The name from the last counted advance in the list wins.
        liste[*it].employeeName = avance.employeeName;
        liste[*it].total += avance.amount;
    }
    // Sorting must come last because it makes the indexes in position wrong. Names differing only
    // in case compare equal and keep their order of first appearance.
    std::stable_sort(liste.begin(), liste.end(), [](const TotalParEmploye& a, const TotalParEmploye& b) {
        return a.employeeName.toLower() < b.employeeName.toLower();
    });
    return liste;
}
