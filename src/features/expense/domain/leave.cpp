#include "features/expense/domain/leave.h"

#include "core/errors/app_errors.h"
#include "core/validation/nombre_saisi.h"
#include "features/administration/domain/champs_json.h"
#include "features/expense/domain/montant_saisi.h"

#include <QJsonArray>
#include <cmath>

namespace {

// Day counts: a number, absent or null for 0.
double nombreDeJours(const QJsonObject& json, const QString& cle)
{
    const QJsonValue valeur = json.value(cle);
    if (valeur.isNull() || valeur.isUndefined())
        return 0;
    if (!valeur.isDouble())
        throw ArgumentError(QStringLiteral("Champ « ") + cle + QStringLiteral(" » invalide."));
    return valeur.toDouble();
}

QDate jour(const QJsonObject& json, const QString& cle)
{
    const QString texte = champs_json::texte(json, cle);
    QDate date = QDate::fromString(texte.left(10), Qt::ISODate);
    if (texte.size() > 10) {
        const QDateTime instant = QDateTime::fromString(texte, Qt::ISODateWithMs);
        date = instant.isValid() ? instant.toLocalTime().date() : QDate();
    }
    if (!date.isValid())
        throw ArgumentError(QStringLiteral("Champ « ") + cle + QStringLiteral(" » invalide."));
    return date;
}

// An absent or null list is empty; any other value must be a list.
QJsonArray listeOuVide(const QJsonObject& json, const QString& cle)
{
    const QJsonValue valeur = json.value(cle);
    if (valeur.isNull() || valeur.isUndefined())
        return {};
    return champs_json::liste(valeur);
}

bool parDemiJours(double jours)
{
    return std::trunc(jours * 2) == jours * 2;
}

} // namespace

Conge Conge::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    Conge conge;
    conge.id = texte(json, QStringLiteral("id"));
    conge.startDate = jour(json, QStringLiteral("startDate"));
    conge.endDate = jour(json, QStringLiteral("endDate"));
    conge.days = nombreDeJours(json, QStringLiteral("days"));
    conge.cancelled = booleenOu(json, QStringLiteral("cancelled"), false);
    conge.note = texteOptionnel(json, QStringLiteral("note"));
    conge.status = texteOptionnel(json, QStringLiteral("status")).value_or(QStringLiteral("APPROVED"));
    conge.decisionNote = texteOptionnel(json, QStringLiteral("decisionNote"));
    return conge;
}

CongesDUnEmploye CongesDUnEmploye::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    CongesDUnEmploye employe;
    employe.employeeId = texte(json, QStringLiteral("employeeId"));
    employe.employeeName = texteOptionnel(json, QStringLiteral("employeeName")).value_or(QString());
    employe.annualDays = nombreDeJours(json, QStringLiteral("annualDays"));
    employe.takenInYear = nombreDeJours(json, QStringLiteral("takenInYear"));
    employe.remaining = nombreDeJours(json, QStringLiteral("remaining"));
    for (const QJsonValue& conge : listeOuVide(json, QStringLiteral("leaves")))
        employe.leaves.append(Conge::fromJson(objet(conge)));
    return employe;
}

AnneeDeConges AnneeDeConges::fromJson(const QJsonObject& json)
{
    if (!json.value(QStringLiteral("year")).isDouble())
        throw ArgumentError(QStringLiteral("Champ « year » manquant ou invalide."));
    AnneeDeConges annee;
    for (const QJsonValue& employe : listeOuVide(json, QStringLiteral("employees")))
        annee.employees.append(CongesDUnEmploye::fromJson(champs_json::objet(employe)));
    return annee;
}

DemandeDeConge DemandeDeConge::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    texte(json, QStringLiteral("employeeId"));
    DemandeDeConge demande;
    demande.employeeName = texteOptionnel(json, QStringLiteral("employeeName")).value_or(QString());
    demande.leave = Conge::fromJson(objet(json.value(QStringLiteral("leave"))));
    return demande;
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
