#pragma once

#include "core/pdf/pdf_blocks.h"
#include "core/pdf/polices_facture.h"
#include "features/dashboard/domain/monthly_statement.h"
#include "features/dashboard/domain/statement_wording.h"

#include <QColor>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The pieces the monthly statement's PDF report is drawn with: its text styles, its colours, the table
// with its share bars, the figure cards, the sellers' section and the weekday bars. Each piece takes values
// and returns blocks; none keeps anything.
namespace rapport_du_bilan {

namespace couleur {
inline const QColor vert { 0x1F6B3A };
inline const QColor rouge { 0xB3261E };
inline const QColor brun { 0xB86E14 };
inline const QColor ambre { 0xF2A93C };
inline const QColor encre { 0x1A1A1A };
inline const QColor discret { 0x5F6B63 };
inline const QColor vertSombre { 0x134A27 };
inline const QColor vertClair { 0x8FBF9E };
inline const QColor gris { 0x9AA5A0 };
inline const QColor filet { 0xDDE3DF };
inline const QColor fondPale { 0xF6F8F6 };
inline const QColor fondDeTete { 0xEDF1EE };
inline const QColor surligne { 0xE3F0E7 };
} // namespace couleur

struct Styles
{
    pdf::TextStyle surtitre, titreDuMois, boutique, titreDeSection, numeroDeSection, etiquette, valeurDeCarte, texte,
        texteAppuye, texteDiscret, petiteNote, texteDAxe, texteDeReference, enTeteDeTableau, totalDeTableau, totalFinal;
};
Styles styles(const PolicesDocument& polices);

// One share of a total, drawn as a bar in a table cell.
struct Part
{
    double montant = 0;
    double total = 0;
    QColor couleur;

    double fraction() const;
    int poidsRempli() const; // 4 to 1000
    int poidsVide() const;
};

// What a caller puts in the share-bar column; the table never writes it.
const QString& marqueurDePart();

struct OptionsDeTableau
{
    QMap<int, Part> barres; // by row
    int colonneDesBarres = -1;
    QColor couleurDuTotal = couleur::encre;
    std::optional<QString> surligner; // the first cell of the highlighted row
    std::optional<QStringList> total;
};

pdf::BlockPtr tableau(const Styles& s, const QSet<int>& aDroite, const QStringList& entetes,
    const QList<qreal>& largeurs, const QList<QStringList>& lignes, const OptionsDeTableau& options = {});

// A figure card: the label upper-cased, the figure, and an optional line under it.
pdf::BlockPtr carte(const Styles& s, const QString& libelle, const QString& valeur,
    const std::optional<QString>& bas = {}, const QColor& couleurDuChiffre = couleur::encre);
// Cards of equal width, 8 pt apart, stretched to `hauteur`.
pdf::BlockPtr rangeeDeCartes(const QList<pdf::BlockPtr>& cartes, qreal hauteur);
pdf::BlockPtr legende(const Styles& s, const QColor& teinte, const QString& texte);
pdf::BlockPtr note(const Styles& s, const QString& texte);

// "12 %": a fraction × 100 rounded, halves away from zero.
QString pourcentage(double fraction);

using bilan_mensuel::PartDeVendeur;
// The sellers' parts in the report's palette.
QList<PartDeVendeur> partsDeVendeurs(const MonthlyStatement& bilan);
pdf::BlockPtr legendeVendeurs(const Styles& s, const QList<PartDeVendeur>& parts, double total);
// The body of "Qui a vendu".
pdf::BlockPtr vendeurs(const Styles& s, const MonthlyStatement& bilan);
// Seven bars, Monday first, the best weekday in dark green; 52 pt high.
pdf::BlockPtr barresDeLaSemaine(const Styles& s, const QList<double>& montants, std::optional<qint64> meilleurJour);

} // namespace rapport_du_bilan
