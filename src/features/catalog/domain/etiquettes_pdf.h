#pragma once

#include "core/pdf/polices_facture.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// One article as the label writer receives it.
struct EtiquetteAImprimer
{
    QString name;
    std::optional<QString> detail;
    double price = 0;
    QString code;
    int copies = 1;
};

// The paper labels are printed on.
enum class FormatEtiquette { planche65, planche24, rouleau };

struct MesuresEtiquette
{
    QString titre;
    QString description;
    int colonnes;
    int lignes;
    double largeurMm, hauteurMm;
    double margeGaucheMm, margeHautMm;
    double echelle;

    int cases() const { return colonnes * lignes; }
};

const MesuresEtiquette& mesures(FormatEtiquette format);
QList<FormatEtiquette> formatsEtiquette();

inline constexpr int maxEtiquettes = 3000;

// Whether the labels of this paper carry the code as bars a scanner reads back; otherwise they print it as
// text only, and the screen says so before printing.
bool codeEnBarres(const QString& code, FormatEtiquette format);

int nombreDEtiquettes(const QList<EtiquetteAImprimer>& articles);
int nombreDePages(FormatEtiquette format, int etiquettes, int casesDejaUtilisees);

// The label sheets or roll as a PDF; an ArgumentError with a French sentence for what cannot be printed.
QByteArray construireEtiquettesPdf(const QList<EtiquetteAImprimer>& articles, bool cadre, bool afficherPrix,
    int casesDejaUtilisees, const QString& currency, FormatEtiquette format, const PolicesDocument& polices);
