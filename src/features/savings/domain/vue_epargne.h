#pragma once

#include "features/savings/domain/mouvement_epargne.h"
#include "features/savings/domain/solde_institution.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <optional>

// Two institution names with the same key are the same institution everywhere in the savings.
QString cleInstitution(const QString& name);

// The savings of one shop: what is placed per institution, latest first, and the latest movements.
struct VueEpargne
{
    QList<SoldeInstitution> balances;
    QList<MouvementEpargne> recent; // newest first

    // The first balance's, else the first movement's, else "XAF".
    QString currency() const;
    double totalPlace() const;
    QStringList institutionsConnues() const;
    // The amount of the latest plain contribution (not cancelled, not an opening balance) at that institution.
    std::optional<double> dernierMontantCotise(const QString& institution) const;

    // A new overview with these queued movements counted in the balances and listed among the movements.
    VueEpargne avecEnAttente(const QList<MouvementEpargne>& enAttente) const;

    // Throws ArgumentError when a balance or a movement lacks a required key or has one of another type.
    static VueEpargne fromJson(const QJsonObject& json);
};
