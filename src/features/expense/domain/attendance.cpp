/*
 * Decodes a shop's attendance from the server's JSON and derives what is shown from it: totals per
 * employee, one user's share, proposed hours and input checks. A month decodes its days through
 * the day's own decoder, then drops the open day when the list already holds it, so later steps
 * can treat the two as distinct. Month and day keys, like the proposed hours, follow the device's
 * local calendar. The remaining functions are pure: the present time is passed in, never read from
 * a clock.
 */
#include "features/expense/domain/attendance.h"

#include "core/validation/champs_json.h"

#include <QHash>
#include <QSet>
#include <algorithm>

EtatPresence etatPresenceDepuisApi(const QString& code)
{
    if (code == QLatin1String("CLOSED"))
        return EtatPresence::terminee;
    if (code == QLatin1String("IN_PROGRESS"))
        return EtatPresence::enCours;
    return EtatPresence::nonTerminee;
}

JourneeDePresence JourneeDePresence::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = JourneeDePresence;
    // The table is static, so it is built on the first call and reused for each later day.
    static const QList<Champ<R>> champs { requis("id", &R::id), requis("employeeId", &R::employeeId),
        requis("employeeName", &R::employeeName), enHeureLocale(requis("startedAt", &R::startedAt), &R::startedAt),
        enHeureLocale(champ("endedAt", &R::endedAt), &R::endedAt),
        // Anything but a number reads as no count, and an unknown state or source as none of note.
        luPar("minutes", &R::minutes,
            [](const QJsonValue& v, const QString&) {
                // A fraction is cut off, not rounded: 12.9 reads as 12.
                return v.isDouble() ? std::optional<int>(int(v.toDouble())) : std::nullopt;
            }),
        luPar(
            "state", &R::etat, [](const QJsonValue& v, const QString&) { return etatPresenceDepuisApi(v.toString()); }),
        luPar("source", &R::corrigee,
            [](const QJsonValue& v, const QString&) { return v.toString() == QLatin1String("CORRECTION"); }),
        champ("correctedBy", &R::correctedBy), champ("note", &R::note) };
    return lire(json, champs);
}

JourneeDePresence JourneeDePresence::terminee(const QDateTime& fin) const
{
    JourneeDePresence copie = *this;
    copie.endedAt = fin;
    // Seconds are cut off: 08:00:00 to 17:30:59 gives 570 minutes. An end before the start counts
    // as 0 rather than a negative time.
    copie.minutes = fin < startedAt ? 0 : int(startedAt.secsTo(fin) / 60);
    copie.etat = EtatPresence::terminee;
    copie.enAttente = true;
    return copie;
}

MoisDePresence MoisDePresence::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = MoisDePresence;
    static const QList<Champ<R>> champs { requis("month", &R::month), requiredRead("records", &R::records),
        luPar("current", &R::current, [](const QJsonValue& v, const QString&) {
            return v.isObject() ? std::optional(JourneeDePresence::fromJson(v.toObject())) : std::nullopt;
        }) };
    MoisDePresence mois = lire(json, champs);
    // Reads current without testing it, so it may only run behind the check on the next line,
    // which stops first when there is no open day.
    const auto dejaListee = [&](const JourneeDePresence& r) { return r.id == mois.current->id; };
    if (mois.current && std::any_of(mois.records.cbegin(), mois.records.cend(), dejaListee))
        mois.current.reset();
    return mois;
}

std::optional<JourneeDePresence> MoisDePresence::enCours() const
{
    for (const JourneeDePresence& jour : records) {
        if (jour.etat == EtatPresence::enCours)
            return jour;
    }
    if (current && current->etat == EtatPresence::enCours)
        return current;
    return std::nullopt;
}

QList<TotalPresence> MoisDePresence::totaux() const
{
    QList<TotalPresence> liste;
    // Holds each employee's index in the list, not a reference to the entry, because appending may
    // move the entries.
    QHash<QString, int> position;
    QHash<QString, QSet<QDate>> dates;
    for (const JourneeDePresence& jour : records) {
        auto it = position.constFind(jour.employeeId);
        if (it == position.cend()) {
            it = position.insert(jour.employeeId, int(liste.size()));
            liste.append({ jour.employeeId, jour.employeeName, 0, 0, 0 });
        }
        TotalPresence& total = liste[*it];
        // A set of dates, so two days started on the same date count as one: starts on 3 March at
        // 08:00 and 14:00, then on 4 March, make 2.
        dates[jour.employeeId].insert(jour.startedAt.date());
        // A day still in progress adds neither minutes nor an unfinished mark; it counts only
        // through its start date.
        if (jour.etat == EtatPresence::terminee)
            total.minutes += jour.minutes.value_or(0);
        else if (jour.etat == EtatPresence::nonTerminee)
            ++total.nonTerminees;
    }
    for (TotalPresence& total : liste)
        total.jours = int(dates.value(total.employeeId).size());
    // Sorted last, since the indexes in position hold only while the order is unchanged. Equal
    // names keep the order in which they first appeared.
    std::stable_sort(liste.begin(), liste.end(), [](const TotalPresence& a, const TotalPresence& b) {
        return a.employeeName.toLower() < b.employeeName.toLower();
    });
    return liste;
}

MoisDePresence MoisDePresence::pourLUtilisateur(const QString& userId) const
{
    MoisDePresence mien;
    mien.month = month;
    const auto estAMoi = [&](const JourneeDePresence& jour) {
        // A day without an employee id is matched by its waiting flag instead. An empty userId
        // matches no named day, so only this device's unsent days are left.
        if (jour.employeeId.isEmpty())
            return jour.enAttente;
        return !userId.isEmpty() && jour.employeeId == userId;
    };
    for (const JourneeDePresence& jour : records) {
        if (estAMoi(jour))
            mien.records.append(jour);
    }
    if (current && estAMoi(*current))
        mien.current = current;
    return mien;
}

QString moisDe(const QDate& jour)
{
    return QStringLiteral("%1-%2").arg(jour.year(), 4, 10, QLatin1Char('0')).arg(jour.month(), 2, 10, QLatin1Char('0'));
}

QString jourDe(const QDate& jour)
{
    return moisDe(jour) + QStringLiteral("-%1").arg(jour.day(), 2, 10, QLatin1Char('0'));
}

// Converted to local time before the date is taken: 31 March 23:30 UTC falls in "2025-04" on a
// device one hour ahead.
QString moisDe(const QDateTime& instant)
{
    return moisDe(instant.toLocalTime().date());
}

// Only the minutes are padded: 485 gives "8 h 05".
QString dureeEnHeures(int minutes)
{
    return QString::number(minutes / 60) + QStringLiteral(" h ")
        + QStringLiteral("%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString heureEcrite(const QTime& heure)
{
    return heure.toString(QStringLiteral("HH'h'mm"));
}

HeuresProposees heuresParDefaut(const QDate& jour, const QDateTime& maintenant)
{
    const QTime huit(8, 0);
    const QTime dixSept(17, 0);
    const QDateTime local = maintenant.toLocalTime();
    if (jour != local.date())
        return { huit, dixSept };
    // Rebuilt from hour and minute to drop the seconds.
    const QTime present(local.time().hour(), local.time().minute());
    const QTime fin = std::min(present, dixSept);
    if (fin > huit)
        return { huit, fin };
    // Up to 08:00 a start at 08:00 would leave no span, so the hour before the end is proposed,
    // never earlier than midnight: 07:20 gives 06:20 to 07:20, and 00:30 gives 00:00 to 00:30.
    const int debut = std::max(0, fin.hour() * 60 + fin.minute() - 60);
    return { QTime(debut / 60, debut % 60), fin };
}

BornesDeJournee heuresDeLaJournee(const QDate& jour, const QTime& debut, const std::optional<QTime>& fin)
{
    BornesDeJournee bornes { QDateTime(jour, debut), std::nullopt };
    if (fin) {
        QDateTime finLocale(jour, *fin);
        // An end earlier than the start belongs to a night shift: 22:00 to 06:00 ends the next
        // day. Equal times stay on the same day, as an empty span.
        if (finLocale < bornes.debut)
            finLocale = finLocale.addSecs(86400);
        bornes.fin = finLocale;
    }
    return bornes;
}

std::optional<QString> erreurDHeures(
    const QDateTime& debut, const std::optional<QDateTime>& fin, const QDateTime& maintenant)
{
    // The start is checked first, so when both times lie ahead only its message is given. A time
    // equal to the present one is accepted.
    if (debut > maintenant)
        return QStringLiteral("Le début n’est pas encore arrivé : choisissez une heure déjà passée.");
    if (fin && *fin > maintenant)
        return QStringLiteral("La fin n’est pas encore arrivée : choisissez une heure déjà passée, ou cochez "
                              "« Journée encore en cours ».");
    return std::nullopt;
}

bool journeeTropCourte(const QDateTime& debut, const QDateTime& maintenant)
{
    // 18000 seconds are 5 hours; exactly 5 hours is no longer too short, and a start still to come
    // counts as too short.
    return debut.secsTo(maintenant) < 18000;
}

std::optional<QString> noteNettoyee(const std::optional<QString>& note)
{
    if (!note)
        return std::nullopt;
    const QString nette = note->trimmed();
    if (nette.isEmpty())
        return std::nullopt;
    return nette;
}
