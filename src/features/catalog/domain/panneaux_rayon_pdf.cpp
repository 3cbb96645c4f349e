/*
 * Draws shelf signs as a PDF on A4 pages, either one large sign per page or a grid of small
 * labels. construirePanneauxDeRayonPdf checks the list, builds a tree of blocks for each sign with
 * grand or petit, adds the pages in list order and renders once at the end. Both layouts take
 * their colour and the contents of their QR code from the rayon's name, and size that name with
 * tailleDuNom. Band heights and grid cells are computed by hand from the page size, so a changed
 * height or margin has to be carried into the sums that use it.
 */
#include "features/catalog/domain/panneaux_rayon_pdf.h"

#include "core/pdf/pdf_blocks.h"
#include "core/pdf/pdf_document.h"
#include "features/catalog/domain/rayons.h"
#include "platform/errors/app_errors.h"

namespace {

// Passes the alpha on explicitly: building a QColor straight from a QRgb would drop it and give an
// opaque colour.
QColor couleurPdf(QRgb argb)
{
    return QColor::fromRgb(qRed(argb), qGreen(argb), qBlue(argb), qAlpha(argb));
}

// The French plural starts at 2, so 0 and 1 both take the singular: "0 produit", "1 produit", "2
// produits".
QString produits(int n)
{
    return QString::number(n) + (n >= 2 ? QStringLiteral(" produits") : QStringLiteral(" produit"));
}

pdf::BlockPtr grand(const QString& shopId, const QString& shopName, const PanneauDeRayon& panneau,
    const PolicesDocument& polices, double hauteurPage)
{
    const QColor couleur = couleurPdf(panneau.couleur());
    pdf::TextStyle rayon { polices.semibold, 16, Qt::white, 6 };
    pdf::BoxStyle bandeau;
    bandeau.padding = QMarginsF(40, 30, 40, 30);
    bandeau.background = couleur;
    // This 300 is subtracted again in the height of the middle block; the two must change
    // together.
    bandeau.height = 300;
    bandeau.alignY = pdf::Align::Center;
    const pdf::BlockPtr haut
        = pdf::box(pdf::column({ pdf::text(QStringLiteral("RAYON"), rayon), pdf::gap(10),
                       pdf::text(panneau.nom, { polices.bold, tailleDuNom(panneau.nom, 72), Qt::white },
                           { pdf::Align::Start, 3 }) }),
            bandeau);

    pdf::BoxStyle cadreQr;
    cadreQr.padding = QMarginsF(18, 18, 18, 18);
    cadreQr.border(4, couleur).corners(14);
    const pdf::BlockPtr qr
        = pdf::box(pdf::barcode(pdf::Symbology::QrCode, encoderCodeDeRayon(shopId, panneau.nom), 250, 250), cadreQr);
    const pdf::BlockPtr centre
        = pdf::column({ qr, pdf::gap(22),
                          pdf::text(QStringLiteral("Scannez pour compter ce rayon"), { polices.bold, 20, couleur },
                              { pdf::Align::Center }),
                          pdf::gap(6),
                          pdf::text(produits(panneau.produits) + QStringLiteral(" à compter"),
                              { polices.regular, 14, QColor(0x61, 0x61, 0x61) }, { pdf::Align::Center }) },
            { 0, pdf::Cross::Center });

    pdf::BoxStyle pied;
    pied.padding = QMarginsF(40, 16, 40, 16);
    pied.height = 50;
    pied.alignY = pdf::Align::Center;
    const pdf::BlockPtr basDePage = pdf::box(
        pdf::row({ pdf::flex(pdf::text(
                       shopName, { polices.semibold, 12, QColor(0x42, 0x42, 0x42) }, { pdf::Align::Start, 1 })),
                     pdf::text(QStringLiteral("Zelvora"), { polices.regular, 10, QColor(0x75, 0x75, 0x75) }) },
            { 8, pdf::Cross::Center }),
        pied);

    pdf::BoxStyle milieu;
    // What the fixed parts leave: header 300, gap 10, footer 50 and bottom strip 14 make 374, so a
    // hauteurPage of 840 gives a middle of 466. The column then adds up to exactly hauteurPage.
    milieu.height = hauteurPage - 300 - 10 - 50 - 14;
    milieu.alignX = pdf::Align::Center;
    milieu.alignY = pdf::Align::Center;
    pdf::BoxStyle filet;
    filet.background = couleur;
    filet.height = 14;
    return pdf::column({ haut, pdf::gap(10), pdf::box(centre, milieu), basDePage, pdf::box(pdf::gap(0), filet) });
}

// One label of exactly `taille`. The header grows with the name, up to two lines, and the flexible
// middle takes the height left between header and footer, with the QR code centred in it.
pdf::BlockPtr petit(const QString& shopId, const QString& shopName, const PanneauDeRayon& panneau,
    const PolicesDocument& polices, QSizeF taille)
{
    const QColor couleur = couleurPdf(panneau.couleur());
    pdf::BoxStyle entete;
    entete.padding = QMarginsF(10, 8, 10, 8);
    entete.background = couleur;
    entete.radius = { 5, 5, 0, 0 };
    const pdf::BlockPtr haut = pdf::box(
        pdf::text(panneau.nom, { polices.bold, tailleDuNom(panneau.nom, 22), Qt::white }, { pdf::Align::Start, 2 }),
        entete);
    pdf::BoxStyle pied;
    pied.padding = QMarginsF(6, 0, 6, 8);
    const pdf::BlockPtr bas
        = pdf::box(pdf::text(shopName + QStringLiteral(" · ") + produits(panneau.produits),
                       { polices.regular, 8, QColor(0x61, 0x61, 0x61) }, { pdf::Align::Center, 1, false }),
            pied);
    const pdf::BlockPtr qr = pdf::barcode(pdf::Symbology::QrCode, encoderCodeDeRayon(shopId, panneau.nom), 120, 120);

    pdf::BoxStyle cadre;
    cadre.border(2, couleur).corners(8);
    cadre.width = taille.width();
    cadre.height = taille.height();
    cadre.clip = true;
    return pdf::box(
        pdf::column({ haut, pdf::flex(pdf::column({ qr }, { 0, pdf::Cross::Center, pdf::Main::Center })), bas }),
        cadre);
}

} // namespace

QString titreDuFormat(FormatPanneau format)
{
    return format == FormatPanneau::grand ? QStringLiteral("Grand panneau (A4, un par page)")
                                          : QStringLiteral("Étiquettes (six par page)");
}

// Also the step of the page loop in construirePanneauxDeRayonPdf, whose grid is two columns by
// three rows: another number here needs another grid there.
int panneauxParPage(FormatPanneau format)
{
    return format == FormatPanneau::grand ? 1 : 6;
}

QRgb PanneauDeRayon::couleur() const
{
    return couleurDuRayon(nom);
}

// Steps by length in UTF-16 units, bounds included. With a base of 72, 10 characters give 72, 16
// give 59.04, 24 give 46.08 and anything longer 36.
double tailleDuNom(const QString& nom, double base)
{
    const qsizetype n = nom.size();
    if (n <= 10)
        return base;
    if (n <= 16)
        return 0.82 * base;
    if (n <= 24)
        return 0.64 * base;
    return base / 2;
}

QByteArray construirePanneauxDeRayonPdf(const QString& shopId, FormatPanneau format, const QString& shopName,
    const QList<PanneauDeRayon>& panneaux, const PolicesDocument& polices)
{
    if (panneaux.isEmpty())
        throw ArgumentError(QStringLiteral("Aucun panneau à imprimer."));
    // The limit itself is accepted: 200 signs print, 201 throw.
    if (panneaux.size() > maxPanneaux)
        throw ArgumentError(
            QStringLiteral("Trop de panneaux d'un coup (%1) : %2 au plus.").arg(panneaux.size()).arg(maxPanneaux));

    pdf::PdfDocument document(QStringLiteral("Panneaux de rayon"), shopName);
    const pdf::PageFormat a4 = pdf::PageFormat::a4();
    if (format == FormatPanneau::grand) {
        // A little under the page, so that rounding never pushes the last band onto a page of its own.
        const double hauteur = a4.size.height() - 1;
        for (const PanneauDeRayon& panneau : panneaux)
            document.add({ a4, grand(shopId, shopName, panneau, polices, hauteur) });
        return document.render();
    }
    const pdf::PageFormat page = pdf::PageFormat::a4(QMarginsF(18, 18, 18, 18));
    const double largeur = page.contentWidth() / 2;
    // The 36 is the top and bottom margins of 18 set above; the 1 is slack so that three rows stay
    // within the page despite rounding.
    const double hauteur = (page.size.height() - 36 - 1) / 3;
    const int parPage = panneauxParPage(format);
    // Eight signs make two pages, starting at 0 and 6, the second holding two labels.
    for (qsizetype debut = 0; debut < panneaux.size(); debut += parPage) {
        QList<pdf::Placed> placed;
        // Labels fill row by row: i = 3 goes to column 1, row 1, the row coming from an integer
        // division. The offset of 6 and the size reduced by 12 centre each label in its cell and
        // leave 12 between neighbours.
        for (int i = 0; i < parPage && debut + i < panneaux.size(); ++i)
            placed.append({ QPointF((i % 2) * largeur + 6, (i / 2) * hauteur + 6),
                petit(shopId, shopName, panneaux.at(debut + i), polices, QSizeF(largeur - 12, hauteur - 12)) });
        document.add({ page, pdf::stack(placed, hauteur * 3) });
    }
    return document.render();
}
