#pragma once

#include "core/pdf/polices_facture.h"

#include <QByteArray>
#include <QList>
#include <QRgb>
#include <QString>

// How signs are laid out on A4 pages.
enum class FormatPanneau { grand, petit };

QString titreDuFormat(FormatPanneau format);
int panneauxParPage(FormatPanneau format);

// One shelf sign: a rayon and its number of products.
struct PanneauDeRayon
{
    QString nom;
    int produits = 0;

    QRgb couleur() const;
};

inline constexpr int maxPanneaux = 200;

// The size of a rayon's name: smaller as the name grows longer.
double tailleDuNom(const QString& nom, double base);

// The signs as a PDF, each with the QR code of its shelf code; an ArgumentError for none or too many.
QByteArray construirePanneauxDeRayonPdf(const QString& shopId, FormatPanneau format, const QString& shopName,
    const QList<PanneauDeRayon>& panneaux, const PolicesDocument& polices);
