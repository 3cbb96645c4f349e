/*
 * Applies one movement answered by the server to the raw JSON of the overview, without decoding
 * the whole. Accepting and cancelling both look the movement up by id in "recent", then leave the
 * totals to ajusterLesSoldes with a sign of +1 or -1. The id lookup is what makes a repeated
 * answer harmless to the totals, so it must come before any adjustment.
 */
#include "features/savings/domain/fusion_epargne.h"

#include "features/savings/domain/vue_epargne.h"

#include <QJsonArray>
#include <algorithm>
#include <cmath>

namespace {

const QString kRecent = QStringLiteral("recent");
const QString kBalances = QStringLiteral("balances");
const QString kId = QStringLiteral("id");

bool memeId(const QJsonValue& listed, const QJsonObject& movement)
{
    // Values are compared with their JSON type: the string "12" does not match the number 12.
    return listed.toObject().value(kId) == movement.value(kId);
}

} // namespace

QJsonObject fusionnerUnMouvementAccepte(const QJsonObject& overview, const QJsonObject& movement)
{
    const QJsonArray recent = overview.value(kRecent).toArray();
    if (std::any_of(recent.begin(), recent.end(), [&](const QJsonValue& m) { return memeId(m, movement); }))
        return overview;
    // The balances are adjusted on a copy, which then receives the new list; the caller's overview
    // is untouched.
    QJsonObject merged = ajusterLesSoldes(overview, movement, +1);
    QJsonArray newRecent { movement };
    for (const QJsonValue& m : recent)
        newRecent.append(m);
    merged.insert(kRecent, newRecent);
    return merged;
}

QJsonObject fusionnerUneAnnulation(const QJsonObject& overview, const QJsonObject& movement)
{
    QJsonArray recent = overview.value(kRecent).toArray();
    bool matched = false;
    bool alreadyCancelled = false;
    for (qsizetype i = 0; i < recent.size(); ++i) {
        if (!memeId(recent.at(i), movement))
            continue;
        matched = true;
        // Read before the replacement on the next line, which overwrites the old state with the
        // server's cancelled movement.
        alreadyCancelled = recent.at(i).toObject().value(QStringLiteral("cancelled")).toBool(false);
        recent.replace(i, movement);
    }
    // A movement no longer in the list gives no clue whether its amount was already taken out, so
    // neither list nor balances change.
    if (!matched)
        return overview;
    // Cancelling 5000 takes 5000 out the first time; a second answer for the same movement finds
    // it cancelled and leaves the totals alone.
    QJsonObject merged = alreadyCancelled ? overview : ajusterLesSoldes(overview, movement, -1);
    merged.insert(kRecent, recent);
    return merged;
}

QJsonObject ajusterLesSoldes(const QJsonObject& overview, const QJsonObject& movement, int sign)
{
    const QString key = cleInstitution(movement.value(QStringLiteral("institution")).toString());
    // The sign is carried by the amount, so adding it below serves both ways: cancelling 5000 adds
    // -5000.
    const double amount = movement.value(QStringLiteral("amount")).toDouble() * sign;
    // Any code but "WITHDRAWAL" counts as a contribution, as in sensEpargneDepuisJson; the two
    // must agree or the snapshot's totals would differ from the decoded movements.
    const bool contribution = movement.value(QStringLiteral("direction")).toString() != QLatin1String("WITHDRAWAL");
    const QJsonValue recordedAt = movement.value(QStringLiteral("recordedAt"));

    QList<QJsonObject> balances;
    bool matched = false;
    for (const QJsonValue& value : overview.value(kBalances).toArray()) {
        QJsonObject balance = value.toObject();
        if (cleInstitution(balance.value(QStringLiteral("institution")).toString()) != key) {
            balances.append(balance);
            continue;
        }
        matched = true;
        const double contributed
            = balance.value(QStringLiteral("contributed")).toDouble() + (contribution ? amount : 0);
        const double withdrawn = balance.value(QStringLiteral("withdrawn")).toDouble() + (contribution ? 0 : amount);
        // With 15000 contributed over 3 movements, cancelling a contribution of 5000 leaves 10000
        // and a count of 2. Cancelling the only movement gives 0 and drops the institution.
        const int count = int(std::trunc(balance.value(QStringLiteral("count")).toDouble(0))) + sign;
        if (count <= 0)
            continue; // the institution leaves the list
        balance.insert(QStringLiteral("contributed"), contributed);
        balance.insert(QStringLiteral("withdrawn"), withdrawn);
        balance.insert(QStringLiteral("count"), count);
        balance.insert(QStringLiteral("balance"), contributed - withdrawn);
        // A cancel keeps the old date, since the movement it removes need not be the latest.
        if (sign > 0)
            balance.insert(QStringLiteral("lastAt"), recordedAt);
        balances.append(balance);
    }
    // Only an added movement opens a new balance; a cancel for an institution that is not listed
    // has nothing to subtract from.
    if (!matched && sign > 0) {
        balances.append(QJsonObject {
            { QStringLiteral("institution"), movement.value(QStringLiteral("institution")) },
            { QStringLiteral("contributed"), contribution ? amount : 0.0 },
            { QStringLiteral("withdrawn"), contribution ? 0.0 : amount },
            { QStringLiteral("balance"), contribution ? amount : -amount },
            { QStringLiteral("currency"), movement.value(QStringLiteral("currency")) },
            { QStringLiteral("lastAt"), recordedAt },
            { QStringLiteral("count"), 1 },
        });
    }
    // The dates are compared as text, which follows time only while they share one format and
    // offset. A missing date is an empty string and sorts last; equal dates keep their order.
    std::stable_sort(balances.begin(), balances.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a.value(QStringLiteral("lastAt")).toString() > b.value(QStringLiteral("lastAt")).toString();
    });
    QJsonArray array;
    for (const QJsonObject& b : balances)
        array.append(b);
    // Starting from a copy keeps the other keys of the overview, "recent" included.
    QJsonObject adjusted = overview;
    adjusted.insert(kBalances, array);
    return adjusted;
}
