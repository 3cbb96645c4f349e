#include "features/expense/domain/leave.h"

#include "core/errors/app_errors.h"
#include "core/validation/nombre_saisi.h"
#include "features/expense/domain/champs_equipe.h"
#include "features/expense/domain/montant_saisi.h"

#include <cmath>

namespace {

[[noreturn]] void champDeCongeInvalide(const QString& cle)
{
    throw ArgumentError(QStringLiteral("Champ « ") + cle + QStringLiteral(" » invalide."));
}

// Day counts: a number, absent or null for 0.
double nombreDeJours(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction&)
{
    if (champs_json::absent(valeur))
        return 0;
    if (!valeur.isDouble())
        champDeCongeInvalide(cle);
    return valeur.toDouble();
}

QDate jour(const QJsonValue& valeur, const QString& cle, const champs_json::Redaction& mots)
{
    if (champs_json::absent(valeur))
        champs_json::refusDAbsence(cle, mots);
    const QString texte = champs_json::Codec<QString>::lire(valeur, cle, mots);
    QDate date = QDate::fromString(texte.left(10), Qt::ISODate);
    if (texte.size() > 10) {
        const QDateTime instant = QDateTime::fromString(texte, Qt::ISODateWithMs);
        date = instant.isValid() ? instant.toLocalTime().date() : QDate();
    }
    if (!date.isValid())
        champDeCongeInvalide(cle);
    return date;
}

// An absent or null list is empty; any other value must be a list of objects.
template <typename T> QList<T> listeOuVide(const QJsonValue& valeur, const QString&, const champs_json::Redaction&)
{
    QList<T> elements;
    if (!champs_json::absent(valeur)) {
        for (const QJsonValue& element : champs_json::liste(valeur))
            elements.append(T::fromJson(champs_json::objet(element)));
    }
    return elements;
}

bool parDemiJours(double jours)
{
    return std::trunc(jours * 2) == jours * 2;
}

} // namespace

Conge Conge::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = Conge;
    static const QList<Champ<R>> champs { requis("id", &R::id), luPar("startDate", &R::startDate, jour),
        luPar("endDate", &R::endDate, jour), luPar("days", &R::days, nombreDeJours), champ("cancelled", &R::cancelled),
        champ("note", &R::note), ou("status", &R::status, QStringLiteral("APPROVED")),
        champ("decisionNote", &R::decisionNote) };
    return lire(json, champs, motsDuPersonnel);
}

CongesDUnEmploye CongesDUnEmploye::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CongesDUnEmploye;
    static const QList<Champ<R>> champs { requis("employeeId", &R::employeeId), champ("employeeName", &R::employeeName),
        luPar("annualDays", &R::annualDays, nombreDeJours), luPar("takenInYear", &R::takenInYear, nombreDeJours),
        luPar("remaining", &R::remaining, nombreDeJours), luPar("leaves", &R::leaves, listeOuVide<Conge>) };
    return lire(json, champs, motsDuPersonnel);
}

AnneeDeConges AnneeDeConges::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = AnneeDeConges;
    static const QList<Champ<R>> champs { verifiePar<R>("year", champs_equipe::nombreRequis),
        luPar("employees", &R::employees, listeOuVide<CongesDUnEmploye>) };
    return lire(json, champs, motsDuPersonnel);
}

DemandeDeConge DemandeDeConge::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = DemandeDeConge;
    static const QList<Champ<R>> champs { exige(verifie<R, QString>("employeeId")),
        champ("employeeName", &R::employeeName),
        luPar("leave", &R::leave, [](const QJsonValue& valeur, const QString&, const Redaction&) {
            return Conge::fromJson(objet(valeur));
        }) };
    return lire(json, champs, motsDuPersonnel);
}

QString joursEcrits(double jours)
{
    QString nombreDeJours
        = jours == std::trunc(jours) ? QString::number(qint64(jours)) : QString::number(jours, 'f', 1);
    nombreDeJours.replace(QLatin1Char('.'), QLatin1Char(','));
    return nombreDeJours + QStringLiteral(" j");
}

double joursOuvresProposes(const QDate& debut, const QDate& fin)
{
    int jours = 0;
    for (QDate d = debut; d.isValid() && d <= fin; d = d.addDays(1)) {
        if (d.dayOfWeek() != Qt::Sunday)
            ++jours;
    }
    return jours;
}

NombreVerifie droitAnnuelSaisi(const QString& texte)
{
    const std::optional<double> lu = lireNombreSaisi(texte);
    if (!lu || *lu < 0 || *lu > 60 || !parDemiJours(*lu))
        return { std::nullopt, QStringLiteral("Le droit annuel va de 0 à 60 jours, au demi-jour près.") };
    return { lu, {} };
}

NombreVerifie joursDeCongeSaisis(const QString& texte)
{
    const std::optional<double> lu = lireNombreSaisi(texte);
    if (!lu || *lu <= 0 || !parDemiJours(*lu))
        return { std::nullopt, QStringLiteral("Le nombre de jours doit être positif, au demi-jour près.") };
    return { lu, {} };
}
