/*
 * Decodes the server's cash forecast into plain structures. Each decoder describes its object in a
 * table that ties a JSON name to a member, then hands the object and the table to the same reader.
 * The forecast's table also covers its lists of days, obligations and customers.
 */
#include "features/dashboard/domain/cash_forecast.h"

#include "core/network/reponse_serveur.h"
#include "core/validation/champs_json.h"
#include "platform/errors/app_errors.h"

#include <QJsonArray>

ForecastDay ForecastDay::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ForecastDay;
    // The table is static, so it is built at the first call and reused for each later day of the
    // list.
    static const QList<Champ<R>> champs { requis("date", &R::date), champ("sales", &R::sales),
        champ("collections", &R::collections), champ("obligations", &R::obligations),
        champ("variableExpenses", &R::variableExpenses), champ("prudentSales", &R::prudentSales),
        champ("prudentCollections", &R::prudentCollections) };
    return lire(json, champs);
}

ForecastToCollect ForecastToCollect::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ForecastToCollect;
    static const QList<Champ<R>> champs { requis("customerId", &R::customerId), requis("name", &R::name),
        champ("phone", &R::phone), champ("balance", &R::balance), champ("overdue", &R::overdue),
        exige(luPar("probabilityPercent", &R::probabilityPercent, partieEntiere)),
        // Checked for their type, not kept.
        verifie<R, QString>("risk"), verifie<R, double>("oldestOverdueDays") };
    return lire(json, champs);
}

ForecastObligation ForecastObligation::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = ForecastObligation;
    // "kind" is checked as text but has no member, so its value cannot be read afterwards.
    static const QList<Champ<R>> champs { requis("date", &R::date), requis("label", &R::label),
        champ("amount", &R::amount), champ("overdue", &R::overdue), exige(verifie<R, QString>("kind")) };
    return lire(json, champs);
}

CashForecast CashForecast::fromJson(const QJsonObject& json)
{
    using namespace champs_json;
    using R = CashForecast;
    // "horizonDays" and "collectionsInHorizon" are checked as numbers and then dropped. Code that
    // needs the horizon has to work from the days received.
    static const QList<Champ<R>> champs { requis("currency", &R::currency), requis("today", &R::today),
        exige(luPar("historyDays", &R::historyDays, partieEntiere)),
        luPar("trendPercent", &R::trendPercent, partieEntiereOu<0>), champ("recoverable", &R::recoverable),
        champ("dailyVariableExpenses", &R::dailyVariableExpenses), exige(verifie<R, double>("horizonDays")),
        verifie<R, double>("collectionsInHorizon"), requiredRead("days", &R::days),
        requiredRead("obligations", &R::obligations), requiredRead("toCollect", &R::toCollect) };
    return lire(json, champs);
}

QString nomDuStatut(ForecastStatus status)
{
    switch (status) {
    case ForecastStatus::sain:
        return QStringLiteral("sain");
    case ForecastStatus::vigilance:
        return QStringLiteral("vigilance");
    case ForecastStatus::alerte:
        return QStringLiteral("alerte");
    }
    // Reached only by a value outside the enumeration. Having no default case lets the compiler
    // warn when a new status is left unnamed.
    return {};
}
