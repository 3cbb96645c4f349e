/*
 * Computes what the savings screens need from the decoded overview: totals, known names, the usual
 * amount, and a version that includes entries still queued. Institutions are matched through
 * cleInstitution rather than by their raw names. The methods change nothing in the overview they
 * are called on; avecEnAttente returns a new one with both lists sorted again, newest first.
 */
#include "features/savings/domain/vue_epargne.h"

#include "core/validation/champs_json.h"
#include "features/catalog/domain/import_names.h"

#include <QHash>
#include <QJsonArray>
#include <algorithm>

QString cleInstitution(const QString& name)
{
    return importNameKey(name);
}

QString VueEpargne::currency() const
{
    if (!balances.isEmpty())
        return balances.first().currency;
    if (!recent.isEmpty())
        return recent.first().currency;
    return QStringLiteral("XAF");
}

double VueEpargne::totalPlace() const
{
    double total = 0;
    for (const SoldeInstitution& b : balances)
        total += b.solde();
    return total;
}

QStringList VueEpargne::institutionsConnues() const
{
    QStringList names;
    for (const SoldeInstitution& b : balances)
        names.append(b.institution);
    return names;
}

std::optional<double> VueEpargne::dernierMontantCotise(const QString& institution) const
{
    const QString key = cleInstitution(institution);
    // The first match is the latest only because `recent` is newest first; a list in another order
    // would give an old amount.
    for (const MouvementEpargne& m : recent)
        if (!m.cancelled && !m.openingBalance && m.sens == SensEpargne::cotisation
            && cleInstitution(m.institution) == key)
            return m.amount;
    return std::nullopt;
}

VueEpargne VueEpargne::avecEnAttente(const QList<MouvementEpargne>& enAttente) const
{
    if (enAttente.isEmpty())
        return *this;
    const QString devise = currency();
    // QHash has no order of its own, so `keys` remembers the order in which institutions appear;
    // the stable sort below falls back on it for equal dates.
    QStringList keys;
    QHash<QString, SoldeInstitution> byKey;
    for (const SoldeInstitution& b : balances) {
        const QString key = cleInstitution(b.institution);
        if (!byKey.contains(key))
            keys.append(key);
        byKey.insert(key, b);
    }
    for (const MouvementEpargne& m : enAttente) {
        const QString key = cleInstitution(m.institution);
        const std::optional<SoldeInstitution> before
            = byKey.contains(key) ? std::optional<SoldeInstitution>(byKey.value(key)) : std::nullopt;
        if (!before)
            keys.append(key);
        // With 10000 contributed over 2 movements, a queued withdrawal of 3000 gives 3000
        // withdrawn, a count of 3 and a balance of 7000. An institution not seen before starts
        // from zero.
        SoldeInstitution after;
        after.institution = m.institution;
        after.contributed = (before ? before->contributed : 0) + (m.sens == SensEpargne::cotisation ? m.amount : 0);
        after.withdrawn = (before ? before->withdrawn : 0) + (m.sens == SensEpargne::retrait ? m.amount : 0);
        after.currency = devise;
        // An entry can have waited in the queue while a later movement reached the server, so the
        // later of the two dates is kept.
        after.lastAt = before && before->lastAt >= m.recordedAt ? before->lastAt : m.recordedAt;
        after.count = (before ? before->count : 0) + 1;
        // Stored back at once, so a second queued entry for the same institution builds on this
        // result and not on the server's figures.
        byKey.insert(key, after);
    }
    VueEpargne result;
    for (const QString& key : keys)
        result.balances.append(byKey.value(key));
    std::stable_sort(result.balances.begin(), result.balances.end(),
        [](const SoldeInstitution& a, const SoldeInstitution& b) { return a.lastAt > b.lastAt; });
    // Queued entries go in front, and the stable sort keeps them ahead of a listed movement with
    // the same time.
    result.recent = enAttente + recent;
    std::stable_sort(result.recent.begin(), result.recent.end(),
        [](const MouvementEpargne& a, const MouvementEpargne& b) { return a.recordedAt > b.recordedAt; });
    return result;
}

VueEpargne VueEpargne::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = VueEpargne;
    static const QList<Champ<R>> champs { luPar("balances", &R::balances, listeDepuis<SoldeInstitution>),
        luPar("recent", &R::recent, listeDepuis<MouvementEpargne>) };
    return lire(json, champs);
}
