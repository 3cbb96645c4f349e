#pragma once

#include "core/pdf/polices_facture.h"
#include "core/providers/provider_container.h"
#include "features/catalog/domain/product.h"
#include "features/catalog/domain/product_variant.h"
#include "shared/sharing/imprimer_pdf.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QWidget;

// The four routines the label and sign screens write documents with, so that tests put their own.
struct RoutinesDocument
{
    std::function<QCoro::Task<QString>(QByteArray, QString fileName, QString subject, QString mimeType)> partager;
    PdfPrinter imprimer;
    std::function<QCoro::Task<std::optional<QString>>(QByteArray, QString nom, QString extension, QString type)>
        enregistrer;
    std::function<const PolicesDocument&()> polices;
};

// The application's: the downloads folder, the print dialog, the save-as dialog over `parent`, the
// bundled fonts.
RoutinesDocument routinesDuCatalogue(ProviderContainer& container, QWidget* parent);

// What the sheet offering a PDF names: the control prefix ("etiquettes"), the document's print name, the
// file name without extension, the subject and the subtitle of sending (none: no subtitle).
struct DocumentAProposer
{
    QString prefixe;
    QString nom;
    QString fichier;
    QString sujet;
    std::optional<QString> sousTitreEnvoi;
};

// The sheet "Imprimer", "Enregistrer sur cet appareil", "Envoyer le PDF", then the chosen routine and its
// message (a print into a file says where, as a save does); a failure of a routine shows one snack bar.
QCoro::Task<> proposerLePdf(QWidget* screen, RoutinesDocument routines, DocumentAProposer document, QByteArray bytes);

// The shop's active products and its variants, as the device holds them; read once by the document screens.
struct CatalogueLocal
{
    QList<Product> products;
    QList<ProductVariant> variants;
};
QCoro::Task<CatalogueLocal> lireLeCatalogueLocal(ProviderContainer& container, QString shopId);

// A grey sentence centred in the screen's body (loading, nothing to show, a failed read).
QLabel* texteCentre(const QString& text);
