#pragma once

#include "design/app_theme.h"
#include "features/dashboard/domain/monthly_statement.h"
#include "features/dashboard/domain/statement_wording.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

// The display pieces of the monthly statement's page: each is given finished values or the statement and
// draws them; none reads data or keeps state.
namespace pieces_du_bilan {

inline const QColor& vert = AppColors::primary;
inline const QColor& rouge = AppColors::error;
inline const QColor& orange = AppColors::offline;
inline const QColor& gris = AppColors::neutralGrey;
inline const QColor grisVert { 0x9AA5A0 };
inline const QColor sombre { 0x16201A };

struct LigneDeBloc
{
    QString libelle;
    QString valeur;
};

struct TotalDeBloc
{
    QString libelle;
    QString valeur;
    QColor couleur;
};

// A section: its title with its icon, an optional chart, lines with optional share bars and changes, an
// optional total, note and text for no lines.
struct Bloc
{
    QString titre;
    QList<LigneDeBloc> lignes;
    std::optional<TotalDeBloc> total;
    std::optional<QString> note;
    std::optional<QString> texteSansLigne;
    QHash<QString, std::optional<double>> ecarts; // by line label
    std::optional<double> ecartDuTotal;
    QWidget* graphique = nullptr;
    QList<std::optional<double>> parts; // the n-th for the n-th line
    QColor couleurDesParts = vert;
};

// A wrapping text of the statement's pages, in `couleur` when valid.
QLabel* texteDeBilan(const QString& contenu, qreal taille, int graisse, const QColor& couleur = {});
// The running bar, named `nom`, that a statement page shows while it reads.
QWidget* attenteDuBilan(const QString& nom);

QWidget* bloc(const Bloc& bloc);
// The change marker: green up, grey dash ("stable"), red down.
QWidget* ecart(double variation);
QWidget* titreDeSection(const QString& titre);
QWidget* chiffresCles(const MonthlyStatement& bilan);
QWidget* carteChiffre(const QString& libelle, const QString& valeur, const QColor& couleur = {},
    const QColor& fond = {}, std::optional<double> variation = {}, const QString& sousTexte = {});

// The filled fraction of a share bar: clamped to 0..1, a tiny share kept visible at 0.02.
double remplissageDePart(double part);
QWidget* barreDePart(double part, const QColor& couleur);

// Goods, expenses and losses, profit: weights of the segments (0 dropped), the profit only when not below 0.
struct SegmentDeRepartition
{
    QColor couleur;
    int poids;
};
QList<SegmentDeRepartition> segmentsDeRepartition(const RepartitionDeLaRecette& repartition);
QWidget* barreDeRepartition(const std::optional<RepartitionDeLaRecette>& repartition);

// The seven weekday bars (Monday first), the best weekday solid; nothing unless there are exactly seven.
QWidget* barresDeLaSemaine(const QList<double>& montants, std::optional<qint64> meilleurJour);

using bilan_mensuel::PartDeVendeur;
// The slices of the sellers' ring in the screen's palette, "Non attribué" and the grouped part in grey-green.
QList<PartDeVendeur> partsDesVendeurs(const MonthlyStatement& bilan);
QWidget* vendeurs(const MonthlyStatement& bilan);
QWidget* legende(const QList<PartDeVendeur>& parts);

QWidget* palmares(const QString& titre, const QList<StatementProductLine>& lignes, const QString& devise,
    const std::optional<QString>& note = {});
// "À savoir avant de lire ces chiffres": estimated profit, till left open, late arrivals.
QWidget* reserves(const MonthlyStatement& bilan);

} // namespace pieces_du_bilan
