/*
 * Offers a finished PDF in a bottom sheet and runs what the user picks: print, save or send. Each
 * button closes the sheet with a number, which the waiting coroutine receives and turns into a
 * call to one of the injected routines, followed by a snack bar when there is something to tell.
 * The routines come from the caller, and routinesDuCatalogue builds the real set. Two helpers
 * shared by the document screens follow: one reads the local catalogue, the other makes a centred
 * text.
 */
#include "features/catalog/presentation/proposer_document.h"

#include "core/sharing/file_saving.h"
#include "design/app_icons.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "shared/sharing/enregistrer_fichier.h"
#include "shared/sharing/imprimer_pdf.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Starts at 1 because an empty answer converts to 0: a sheet closed without a choice then matches
// no case and falls to default.
enum Choix { imprimer = 1, enregistrer, envoyer };

QPushButton* choix(QWidget* sheet, const QString& name, AppIcon icon, const QString& title,
    const std::optional<QString>& subtitle, int value)
{
    // The subtitle becomes a second line of the same button text; without one, the title stands
    // alone with no trailing line break.
    auto* button = new QPushButton(
        appIcon(icon, AppColors::primary), literalButtonText(subtitle ? title + QLatin1Char('\n') + *subtitle : title));
    button->setObjectName(name);
    button->setFlat(true);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
    // The sheet is the connection's context object, so the lambda is never called once the sheet
    // is destroyed.
    QObject::connect(button, &QPushButton::clicked, sheet, [sheet, value] {
        if (Navigator* navigator = Navigator::of(sheet))
            navigator->close(sheet, value);
    });
    return button;
}

// Does nothing when the screen has no Navigator above it, so callers need not check.
void direProposerDocument(QWidget* screen, const QString& message, bool erreur = false, int duree = 4000)
{
    if (Navigator* navigator = Navigator::of(screen))
        navigator->showSnackBar({ message, {}, {}, duree, erreur });
}

} // namespace

RoutinesDocument routinesDuCatalogue(ProviderContainer& container, QWidget* parent)
{
    // The save routine may be called long after this function returns. The QPointer turns null if
    // the parent is destroyed meanwhile, where a raw pointer would dangle.
    QPointer<QWidget> owner(parent);
    PdfPrinter printer = container.read(pdfPrinterProvider);
    return {
        [](QByteArray bytes, QString fileName, QString subject, QString type) {
            return sharePdfBytes(std::move(bytes), std::move(fileName), std::move(subject), std::move(type));
        },
        printer,
        [owner](QByteArray bytes, QString nom, QString extension, QString type) {
            return enregistrerFichier(
                std::move(bytes), std::move(nom), std::move(extension), std::move(type), owner.data());
        },
        []() -> const PolicesDocument& { return policesFacture(); },
    };
}

// The routines, the names and the bytes are taken by value, so the coroutine frame keeps its own
// copies while the sheet is open and the caller's may go away.
QCoro::Task<> proposerLePdf(QWidget* screen, RoutinesDocument routines, DocumentAProposer document, QByteArray bytes)
{
    const ScreenGuard guard(screen);
    Navigator* navigator = Navigator::of(screen);
    if (!navigator)
        co_return;
    auto* sheet = new QWidget;
    sheet->setObjectName(document.prefixe + QStringLiteral("Proposer"));
    auto* column = new QVBoxLayout(sheet);
    column->addWidget(choix(sheet, document.prefixe + QStringLiteral("Imprimer"), AppIcon::printer,
        QStringLiteral("Imprimer"), QStringLiteral("Choisir l’imprimante"), imprimer));
    column->addWidget(choix(sheet, document.prefixe + QStringLiteral("Enregistrer"), AppIcon::download,
        QStringLiteral("Enregistrer sur cet appareil"), QStringLiteral("Vous choisissez le dossier"), enregistrer));
    column->addWidget(choix(sheet, document.prefixe + QStringLiteral("Partager"), AppIcon::cloudUpload,
        QStringLiteral("Envoyer le PDF"), document.sousTitreEnvoi, envoyer));
    // The task is a named local, so it lives in the coroutine frame until the await on it has
    // ended. The routines' tasks below are held the same way.
    auto ouverture = navigator->showBottomSheet(sheet);
    const QVariant choisi = co_await guard(ouverture);
    try {
        switch (choisi.toInt()) {
        case imprimer: {
            auto impression = routines.imprimer(bytes, document.nom);
            const PdfPrintResult imprime = co_await guard(impression);
            if (const std::optional<QString> dit = printedFileMessage(imprime))
                direProposerDocument(screen, *dit);
            break;
        }
        case enregistrer: {
            // Name and extension go separately here, while sending takes the whole file name: with
            // fichier "prix", saving gets "prix" and "pdf", sending gets "prix.pdf".
            auto sauvegarde = routines.enregistrer(
                bytes, document.fichier, QStringLiteral("pdf"), QStringLiteral("application/pdf"));
            const std::optional<QString> chemin = co_await guard(sauvegarde);
            if (chemin)
                direProposerDocument(screen, messageEnregistrement(*chemin));
            break;
        }
        case envoyer: {
            auto envoi = routines.partager(
                bytes, document.fichier + QStringLiteral(".pdf"), document.sujet, QStringLiteral("application/pdf"));
            const QString chemin = co_await guard(envoi);
            // An empty path means there is no saved file to point to, so nothing is said.
            if (!chemin.isEmpty())
                direProposerDocument(screen, messageEnregistrement(chemin));
            break;
        }
        default:
            break;
        }
    } catch (const std::exception&) {
        direProposerDocument(
            screen, QStringLiteral("Impossible d’imprimer ou d’envoyer le PDF pour le moment. Réessayez."), true);
    }
}

QCoro::Task<CatalogueLocal> lireLeCatalogueLocal(ProviderContainer& container, QString shopId)
{
    CatalogRepository& catalog = container.read(catalogRepositoryProvider);
    CatalogueLocal local;
    // The two reads run one after the other: the variants are asked for only once the products
    // have arrived.
    auto produits = catalog.localProducts(shopId);
    local.products = co_await std::move(produits);
    auto declinaisons = catalog.localVariantsOfShop(shopId);
    local.variants = co_await std::move(declinaisons);
    co_return local;
}

// The label has no parent yet; the caller has to place it in a layout or give it one.
QLabel* texteCentre(const QString& text)
{
    QLabel* label = styledLabel(text, TextRole::bodyMedium, QColor(0x75, 0x75, 0x75));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}
