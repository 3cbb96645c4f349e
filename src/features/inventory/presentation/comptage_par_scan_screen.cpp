/*
 * Runs a stock count in which each code read is handed to m_comptage, held in memory, and the
 * widgets are then brought up to date from it by render(). Scans, the plus and minus buttons and
 * typed quantities share that path: change m_comptage, then call render(). Stock is corrected in
 * appliquer(), which terminer() starts once the discrepancies have been shown and accepted.
 * Dialogs and sheets are coroutines awaited through a ScreenGuard, and m_applying is set while the
 * counts are being recorded.
 */
#include "features/inventory/presentation/comptage_par_scan_screen.h"

#include "core/formatting/money_format.h"
#include "core/providers/core_providers.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/domain/rayons.h"
#include "features/inventory/data/inventory_providers.h"
#include "features/inventory/domain/correction_de_stock_refusee.h"
#include "features/inventory/domain/inventaire_guide.h"
#include "features/inventory/presentation/champ_de_code_inventaire.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/attendre_un_nombre.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/zone_defilante.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

// Wraps a name and caps its height at two lines plus 2 pixels: with a line spacing of 20 the label
// stops at 42, and a longer name is cut off there instead of stretching its row.
QLabel* nomSurDeuxLignes(const QString& name)
{
    QLabel* label = styledLabel(name, TextRole::bodyLarge);
    label->setWordWrap(true);
    label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
    return label;
}

// One discrepancy of the finishing dialog: name, stock → count and the difference.
QWidget* ligneDEcart(const Product& product, double count)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(nomSurDeuxLignes(product.name), 1);
    const double stock = product.stockOnHand();
    layout->addWidget(new QLabel(formatQuantity(stock) + QStringLiteral(" → ") + formatQuantity(count)));
    const double difference = count - stock;
    QLabel* gap;
    // Quantities are doubles, so a tiny remainder counts as equal: 0.1 + 0.2 against 0.3 shows
    // "=". Otherwise a stock of 12 counted 15 gives +3 in green, and counted 10 gives -2 in red;
    // only the plus sign is added by hand.
    if (qAbs(difference) < 0.000001)
        gap = styledLabel(QStringLiteral("="), TextRole::labelLarge, AppColors::onSurfaceVariant);
    else
        gap = styledLabel((difference > 0 ? QStringLiteral("+") : QString()) + formatQuantity(difference),
            TextRole::labelLarge, difference > 0 ? QColor(0x1b, 0x5e, 0x20) : QColor(0xb7, 0x1c, 0x1c));
    gap->setObjectName(QStringLiteral("ecart-") + product.id);
    layout->addWidget(gap);
    return row;
}

} // namespace

void viderLaColonneDeComptage(QVBoxLayout* layout)
{
    // takeAt() hands over the layout item, which must be deleted here, but deleting that item does
    // not delete its widget. The widget goes through deleteLater() because this can run from a
    // click on a button inside it, as when a rayon's card is closed.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

QScrollArea* zoneDefilanteDeComptage(QWidget* content)
{
    auto* scroll = zoneDefilante(content);
    return scroll;
}

std::optional<double> DialogueQuantite::lire(const QString& texte)
{
    return lireNombreSaisi(texte);
}

// The texts are taken by value because the coroutine outlives the call that starts it, and a
// reference could dangle after the first wait. Without a context or a navigator there is nowhere
// to show the dialog, and the answer is none.
QCoro::Task<std::optional<double>> DialogueQuantite::show(QWidget* context, QString titre, QString texteInitial)
{
    Navigator* navigator = context ? Navigator::of(context) : nullptr;
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(titre);
    dialog->setObjectName(QStringLiteral("dialogue-quantite"));
    dialog->setMaximumWidth(480);
    auto* field = new TextFormField(QStringLiteral("Quantité comptée"));
    field->setObjectName(QStringLiteral("quantiteComptee"));
    field->setText(texteInitial);
    field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    dialog->content()->addWidget(field);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Valider"), true);
    ok->setObjectName(QStringLiteral("validerQuantiteComptee"));
    // Shared by the button and Enter. An unreadable text closes the dialog with an invalid
    // QVariant, the way to say "no number", while a typed 0 closes it with a valid value and so
    // remains a real count.
    const auto valider = [dialog, field] {
        const std::optional<double> value = lire(field->text());
        Navigator::of(dialog)->close(dialog, value ? QVariant(*value) : QVariant());
    };
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    QObject::connect(ok, &QPushButton::clicked, dialog, valider);
    QObject::connect(field->edit(), &QLineEdit::returnPressed, dialog, valider);
    auto asking = attendreUnNombre(navigator, dialog, field, true);
    co_return co_await std::move(asking);
}

// m_shop is declared before m_comptage in the class, so it is already filled when m_comptage reads
// m_shop.id. The parameter shop has been moved from by then and must not be read in its place.
ComptageParScanScreen::ComptageParScanScreen(ProviderContainer& container, Shop shop, QList<Product> produits,
    QList<ProductVariant> variantes, std::optional<QString> rayon, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_comptage(m_shop.id, std::move(produits), std::move(variantes), std::move(rayon))
{
    setObjectName(QStringLiteral("comptage-par-scan-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Comptage par scan"));
    bar->setBackAction([this] { quitter(); });
    layout->addWidget(bar);

    auto* upper = new QWidget;
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(16, 12, 16, 12);
    upperLayout->setSpacing(8);
    m_champ = new ChampDeCodeInventaire(clockOf(container), QStringLiteral("Compter ce code"));
    connect(m_champ, &ChampDeCodeInventaire::codeLu, this, [this](const QString& code) { lireCode(code); });
    upperLayout->addWidget(m_champ);
    m_feedback = styledLabel(QString(), TextRole::bodyMedium, AppColors::primary);
    m_feedback->setObjectName(QStringLiteral("retour-de-scan"));
    m_feedback->setWordWrap(true);
    upperLayout->addWidget(m_feedback);
    m_cartes = new QVBoxLayout;
    m_cartes->setSpacing(8);
    upperLayout->addLayout(m_cartes);
    m_resume = styledLabel(QString(), TextRole::bodyMedium, AppColors::onSurfaceVariant);
    m_resume->setObjectName(QStringLiteral("resume-du-comptage"));
    m_resume->setWordWrap(true);
    upperLayout->addWidget(m_resume);
    QScrollArea* upperScroll = zoneDefilanteDeComptage(upper);
    upperScroll->setObjectName(QStringLiteral("zone-de-scan"));
    layout->addWidget(upperScroll);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);

    auto* list = new QWidget;
    m_liste = new QVBoxLayout(list);
    m_liste->setContentsMargins(16, 8, 16, 8);
    m_liste->setSpacing(4);
    // The stretch stays the last item and pushes the rows to the top; rangerLesLignes() inserts
    // each row before it.
    m_liste->addStretch(1);
    QScrollArea* listScroll = zoneDefilanteDeComptage(list);
    listScroll->setObjectName(QStringLiteral("liste-scannee"));
    layout->addWidget(listScroll, 1);

    m_terminer = new LoadingFilledButton(
        QStringLiteral("Terminer et voir les écarts"), [this] { terminer(); }, 20);
    m_terminer->setObjectName(QStringLiteral("terminer-le-comptage"));
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(16, 8, 16, 12);
    footer->addWidget(m_terminer);
    layout->addLayout(footer);

    // Must come after all the widgets above are created, since render() writes to the feedback,
    // the summary, both columns and the finishing button without testing them for null.
    render();
    // Left to the event loop because the screen is still being built and is not yet shown. With
    // this as context, the call is dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { m_champ->reprendreLeFocus(); });
}

// The focus goes back to the field after each code, so the next scan lands there even if a button
// was pressed in between.
void ComptageParScanScreen::lireCode(const QString& code)
{
    m_comptage.traiterCode(code);
    render();
    m_champ->reprendreLeFocus();
}

void ComptageParScanScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    ajusterLaZoneDeScan();
}

// Called on each resize and by render(), because the wanted height depends on both the width,
// through the wrapped labels, and the cards present.
void ComptageParScanScreen::ajusterLaZoneDeScan()
{
    // As tall as its content, at most 55 % of the screen; the scanned list takes the rest.
    auto* upper = findChild<QScrollArea*>(QStringLiteral("zone-de-scan"));
    if (!upper || !upper->widget())
        return;
    QWidget* content = upper->widget();
    // Brings the layout up to date first, so that the height asked for below takes account of
    // texts and cards just changed.
    content->layout()->activate();
    const int width = upper->viewport()->width();
    const int wanted
        = (content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height()) + 2;
    // On a screen 800 high the cap is 440: content of 300 gives 302, content of 600 gives 440 and
    // scrolls. The height is fixed, so the area does not follow its content until this method runs
    // again.
    upper->setFixedHeight(qMin(wanted, int(height() * 0.55)));
}

// Brings the whole screen in line with m_comptage and m_applying, and can be called as often as
// needed. Whatever changes either of them must call it afterwards, since nothing here observes
// them.
void ComptageParScanScreen::render()
{
    const std::optional<QString>& retour = m_comptage.retour();
    m_feedback->setText(retour.value_or(QString()));
    m_feedback->setVisible(retour.has_value());

    // The cards are rebuilt only when the open rayons or their order differ from those last drawn.
    // An ordinary scan skips this and just rewrites the figures below.
    if (m_ordreDesCartes != m_comptage.rayonsOuverts()) {
        viderLaColonneDeComptage(m_cartes);
        // Emptied together with the column: its entries point to widgets now waiting for deletion,
        // and the loop below would write to them.
        m_cartesDeRayon.clear();
        m_ordreDesCartes = m_comptage.rayonsOuverts();
        for (const QString& rayon : m_ordreDesCartes) {
            m_cartesDeRayon.insert(rayon, carteDeRayon(rayon));
            m_cartes->addWidget(m_cartesDeRayon.value(rayon).frame);
        }
    }
    for (auto it = m_cartesDeRayon.cbegin(); it != m_cartesDeRayon.cend(); ++it) {
        const int total = int(m_comptage.tailleDuRayon(it.key()));
        const int comptes = int(m_comptage.comptesDuRayon(it.key()));
        it->progression->setText(progressionDuRayon(comptes, total));
        // The maximum is at least 1 because a QProgressBar with a range of 0 to 0 turns into a
        // busy animation. An empty rayon thus shows a still bar at 0.
        it->bar->setRange(0, qMax(total, 1));
        // Bounded because QProgressBar ignores a value outside its range: 12 counted out of 10
        // shows a full bar at 10.
        it->bar->setValue(total == 0 ? 0 : qBound(0, comptes, total));
        // With 10 products and 10 counted the button reads "Voir"; an empty rayon, 0 out of 0,
        // keeps "Restants".
        it->restants->setText(total >= 1 && comptes >= total ? QStringLiteral("Voir") : QStringLiteral("Restants"));
    }

    const QStringList& scannes = m_comptage.scannes();
    m_resume->setText(scannes.isEmpty()
            ? QStringLiteral("Scannez chaque article : il s’ajoute au comptage. Le stock ne change qu’à la fin.")
            : QString::number(scannes.size()) + QStringLiteral(" produit(s) · ")
                + formatQuantity(m_comptage.totalCompte()) + QStringLiteral(" article(s) comptés"));

    rangerLesLignes();

    ajusterLaZoneDeScan();
    // Once the new cards are laid out, their wrapped lines known.
    QTimer::singleShot(0, this, [this] { ajusterLaZoneDeScan(); });
    m_terminer->setLoading(m_applying);
    // An open rayon is enough to finish even with nothing scanned, since its products may be the
    // ones to set to zero. terminer() tests the same condition again because it can also be called
    // directly.
    m_terminer->setDisabledFlag(m_applying || (scannes.isEmpty() && m_comptage.rayonsOuverts().isEmpty()));
}

// Builds the card with its progress and button text still empty; render() stores it in
// m_cartesDeRayon, places it in the column and then fills them in.
ComptageParScanScreen::CarteDeRayon ComptageParScanScreen::carteDeRayon(const QString& rayon)
{
    const QColor couleur = QColor::fromRgb(couleurDuRayon(rayon));
    CarteDeRayon carte;
    carte.frame = new QFrame;
    carte.frame->setObjectName(QStringLiteral("carte-rayon-") + rayon);
    // The background is the rayon's colour at alpha 28 out of 255, about 11 %, while the left
    // border keeps it in full. HexArgb is needed below because the plain colour name drops the
    // alpha.
    QColor fond = couleur;
    fond.setAlpha(28);
    carte.frame->setStyleSheet(
        QStringLiteral("QFrame#%1 { background: %2; border-left: 5px solid %3; border-radius: 8px; }")
            .arg(carte.frame->objectName(), fond.name(QColor::HexArgb), couleur.name()));
    auto* layout = new QHBoxLayout(carte.frame);
    layout->setContentsMargins(12, 8, 8, 8);
    auto* column = new QVBoxLayout;
    column->addWidget(styledLabel(rayon, TextRole::titleSmall));
    carte.progression = styledLabel(QString(), TextRole::bodySmall);
    column->addWidget(carte.progression);
    carte.bar = new QProgressBar;
    carte.bar->setTextVisible(false);
    carte.bar->setMaximumHeight(6);
    column->addWidget(carte.bar);
    layout->addLayout(column, 1);
    carte.restants = new QPushButton;
    carte.restants->setObjectName(QStringLiteral("restants-") + rayon);
    carte.restants->setProperty("variant", QStringLiteral("text"));
    // The rayon is captured by value, since the reference received ends with this call while the
    // button lives on. The task returned is not awaited: the coroutine starts at the click and
    // carries on by itself.
    connect(carte.restants, &QPushButton::clicked, this, [this, rayon] { montrerLesRestants(rayon); });
    layout->addWidget(carte.restants);
    auto* fermer = new QToolButton;
    fermer->setObjectName(QStringLiteral("fermer-rayon-") + rayon);
    fermer->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    fermer->setToolTip(QStringLiteral("Fermer ce rayon"));
    // render() finds the list of open rayons changed and rebuilds the column, which discards the
    // card holding this very button; its deletion is deferred, so the click can finish.
    connect(fermer, &QToolButton::clicked, this, [this, rayon] {
        m_comptage.fermerRayon(rayon);
        render();
    });
    layout->addWidget(fermer);
    return carte;
}

void ComptageParScanScreen::rangerLesLignes()
{
    // Rows are kept across scans: a scan only moves its row to the top and changes its count.
    const QStringList& scannes = m_comptage.scannes();
    const QSet<QString> wanted(scannes.cbegin(), scannes.cend());
    // First pass: drops the rows whose product has left the scanned list. erase() returns the next
    // entry, so the iterator moves on by itself only when the row is kept.
    for (auto it = m_lignes.begin(); it != m_lignes.end();) {
        if (!wanted.contains(it.key())) {
            m_liste->removeWidget(it->row);
            it->row->hide();
            // Deferred because this can run from a click on one of the row's own buttons.
            it->row->deleteLater();
            it = m_lignes.erase(it);
        } else {
            ++it;
        }
    }
    // Second pass: puts the rows in the order of the scanned list, moving only those out of place.
    // With rows A, B, C and the order C, A, B, C is taken out and inserted at 0, after which A and
    // B already match at 1 and 2.
    int position = 0;
    for (const QString& id : scannes) {
        auto found = m_lignes.find(id);
        if (found == m_lignes.end()) {
            const Product* product = m_comptage.produit(id);
            // An identifier without a product gets no row and does not advance position, so the
            // rows stay contiguous.
            if (!product)
                continue;
            found = m_lignes.insert(id, ligneScannee(*product));
        }
        found->count->setText(formatQuantity(m_comptage.compte(id)));
        QLayoutItem* item = m_liste->itemAt(position);
        // The stretch has no widget, so reaching it also counts as a mismatch and the row goes in
        // before it. For a row just created, removeWidget() has nothing to remove.
        if (!item || item->widget() != found->row) {
            m_liste->removeWidget(found->row);
            m_liste->insertWidget(position, found->row);
        }
        ++position;
    }
}

// Builds the row without placing it; rangerLesLignes() inserts it and rewrites its count on later
// scans. The name and the stock are written once here and stay as they were when the row was made.
ComptageParScanScreen::LigneScannee ComptageParScanScreen::ligneScannee(const Product& product)
{
    auto* row = new Carte;
    row->setObjectName(QStringLiteral("scanne-") + product.id);
    auto* layout = new QHBoxLayout;
    row->body()->addLayout(layout);
    auto* column = new QVBoxLayout;
    column->addWidget(nomSurDeuxLignes(product.name));
    column->addWidget(styledLabel(QStringLiteral("En stock : ") + formatQuantity(product.stockOnHand()),
        TextRole::bodySmall, AppColors::onSurfaceVariant));
    layout->addLayout(column, 1);
    // The buttons keep a copy of the identifier and not the product, which is only borrowed from
    // m_comptage for this call.
    const QString id = product.id;
    auto* moins = new QPushButton(QStringLiteral("Un de moins"));
    moins->setObjectName(QStringLiteral("un-de-moins-") + id);
    moins->setProperty("variant", QStringLiteral("text"));
    connect(moins, &QPushButton::clicked, this, [this, id] {
        m_comptage.changer(id, -1);
        render();
    });
    layout->addWidget(moins);
    auto* count = new QPushButton(formatQuantity(m_comptage.compte(id)));
    count->setObjectName(QStringLiteral("compte-") + id);
    count->setProperty("variant", QStringLiteral("text"));
    QFont bold = count->font();
    bold.setBold(true);
    count->setFont(bold);
    // The count is itself a button: pressing it opens the dialog to type a quantity instead of
    // scanning unit by unit.
    connect(count, &QPushButton::clicked, this, [this, id] { saisirLeCompte(id); });
    layout->addWidget(count);
    auto* plus = new QPushButton(QStringLiteral("Un de plus"));
    plus->setObjectName(QStringLiteral("un-de-plus-") + id);
    plus->setProperty("variant", QStringLiteral("text"));
    connect(plus, &QPushButton::clicked, this, [this, id] {
        m_comptage.changer(id, 1);
        render();
    });
    layout->addWidget(plus);
    return { row, count };
}

// The identifier is taken by value because it is used again after the dialog closes. The product
// pointer serves only before the wait, its name being copied into the dialog's title.
QCoro::Task<> ComptageParScanScreen::saisirLeCompte(QString productId)
{
    const ScreenGuard guard(this);
    const Product* product = m_comptage.produit(productId);
    if (!product)
        co_return;
    auto asking = DialogueQuantite::show(this, product->name, formatQuantity(m_comptage.compte(productId)));
    const std::optional<double> value = co_await guard(asking);
    // No answer or a negative number leaves the count as it was; 0 is accepted and recorded as a
    // count.
    if (!value || *value < 0)
        co_return;
    m_comptage.saisir(productId, *value);
    render();
}

QCoro::Task<> ComptageParScanScreen::montrerLesRestants(QString rayon)
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("restants-du-rayon"));
    sheet->setMaximumHeight(int(navigator->height() * 0.7));
    auto* layout = new QVBoxLayout(sheet);
    // A snapshot: the list builder below captures its own copy, because lines are built while the
    // sheet is open, whatever happens to m_comptage.
    const QList<Product> restants = m_comptage.restantsDuRayon(rayon);
    if (restants.isEmpty()) {
        layout->addWidget(
            styledLabel(QStringLiteral("Tous les produits de ce rayon sont comptés. 👏"), TextRole::bodyLarge));
    } else {
        layout->addWidget(styledLabel(QStringLiteral("À compter dans « ") + rayon + QStringLiteral(" » (")
                + QString::number(restants.size()) + QLatin1Char(')'),
            TextRole::titleMedium));
        // A rayon may hold thousands of products: only the lines in view are built.
        ListeEnColonnes::Options lignes;
        lignes.minColumn = std::numeric_limits<int>::max();
        auto* list = new ListeEnColonnes(
            int(restants.size()),
            [sheet, restants](int i) -> QWidget* {
                const Product& p = restants.at(i);
                const QString id = p.id;
                // A tap closes the sheet with the product's identifier as its result, and the
                // coroutine resumes below with it. The sheet is captured, not the screen, so the
                // line depends only on what contains it.
                auto* entry = new CarteATaper([sheet, id] {
                    if (Navigator* n = Navigator::of(sheet))
                        n->close(sheet, id);
                });
                entry->setObjectName(QStringLiteral("restant-") + id);
                auto* row = new QHBoxLayout;
                auto* texts = new QVBoxLayout;
                texts->addWidget(nomSurDeuxLignes(p.name));
                texts->addWidget(styledLabel(QStringLiteral("En stock : ") + formatQuantity(p.stockOnHand()),
                    TextRole::bodySmall, AppColors::onSurfaceVariant));
                row->addLayout(texts, 1);
                auto* edit = new QLabel;
                edit->setPixmap(appIcon(AppIcon::edit, AppColors::onSurfaceVariant).pixmap(20, 20));
                row->addWidget(edit);
                entry->body()->addLayout(row);
                return entry;
            },
            lignes);
        layout->addWidget(list, 1);
    }
    auto showing = navigator->showBottomSheet(sheet);
    const QVariant chosen = co_await guard(showing);
    // The sheet was closed without a product being chosen. Otherwise the same dialog as for a
    // scanned row follows, so a product can be counted without scanning it.
    if (!chosen.isValid())
        co_return;
    auto typing = saisirLeCompte(chosen.toString());
    co_await guard(typing);
}

// Shows the discrepancies, then applies them if accepted. Nothing is written to m_comptage before
// the answer, so going back to counting finds it as it was.
QCoro::Task<> ComptageParScanScreen::terminer()
{
    const ScreenGuard guard(this);
    if (m_applying || (m_comptage.scannes().isEmpty() && m_comptage.rayonsOuverts().isEmpty()))
        co_return;
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const QList<Product> aZero = m_comptage.restantsAMettreAZero();
    const int autres = m_comptage.nonScannes();

    auto* dialog = new AppDialog(QStringLiteral("Écarts constatés"));
    dialog->setObjectName(QStringLiteral("ecarts-constates"));
    dialog->setMaximumWidth(640);
    // One line per product scanned, thousands in a long count: only the lines in view are built.
    QList<std::pair<Product, double>> ecarts;
    for (const QString& id : m_comptage.scannes()) {
        // The product is copied into the pair, so the lines built later while scrolling do not
        // depend on a pointer into m_comptage.
        if (const Product* p = m_comptage.produit(id))
            ecarts.append({ *p, m_comptage.compte(id) });
    }
    ListeEnColonnes::Options lignes;
    lignes.minColumn = std::numeric_limits<int>::max();
    auto* scroll = new ListeEnColonnes(
        int(ecarts.size()), [ecarts](int i) { return ligneDEcart(ecarts.at(i).first, ecarts.at(i).second); }, lignes);
    scroll->setMaximumHeight(320);
    dialog->content()->addWidget(scroll);
    // Stays null when no product is left to set to zero; the apply button tests it before reading
    // the box.
    QCheckBox* zero = nullptr;
    if (!aZero.isEmpty()) {
        zero = new QCheckBox(QStringLiteral("Compter à zéro les ") + QString::number(aZero.size())
            + QStringLiteral(" produit(s) non scannés de ce rayon")
            + (m_comptage.rayonsOuverts().size() >= 2 ? QStringLiteral(" (ces rayons)") : QString()));
        zero->setObjectName(QStringLiteral("compter-a-zero"));
        dialog->content()->addWidget(zero);
        QLabel* why
            = styledLabel(QStringLiteral("À n’activer que si leurs étagères sont vides : leur stock passera à 0."),
                TextRole::bodySmall, AppColors::onSurfaceVariant);
        why->setWordWrap(true);
        dialog->content()->addWidget(why);
    }
    QLabel* others = styledLabel(autres == 0 ? QStringLiteral("Tous les produits du catalogue ont été comptés.")
                                             : QString::number(autres)
                + QStringLiteral(" autre(s) produit(s) du catalogue n’ont pas été scannés : leur stock ne change pas."),
        TextRole::bodySmall);
    others->setWordWrap(true);
    dialog->content()->addWidget(others);
    QPushButton* goOn = dialog->addButton(QStringLiteral("Continuer à compter"));
    goOn->setObjectName(QStringLiteral("continuer-a-compter"));
    QPushButton* apply = dialog->addButton(QStringLiteral("Appliquer au stock"), true);
    apply->setObjectName(QStringLiteral("appliquer-au-stock"));
    connect(goOn, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // The result has three cases: a valid true applies and sets the rest to zero, a valid false
    // applies the scanned counts alone, and an invalid value, from the other button, applies
    // nothing. Hence the test of isValid() before toBool().
    connect(apply, &QPushButton::clicked, dialog,
        [dialog, zero] { Navigator::of(dialog)->close(dialog, zero && zero->isChecked()); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await guard(asking);
    if (!answer.isValid())
        co_return;
    // Must come before appliquer(), which reads the list and the counts afresh from m_comptage.
    if (answer.toBool())
        m_comptage.mettreAZero();
    auto applying = appliquer();
    co_await guard(applying);
}

// Records all the corrections in one call, starts their sending in the background, then keeps the
// progress of each rayon and closes the screen. A failure of the first step stops everything; a
// failure of the progress is only reported.
QCoro::Task<> ComptageParScanScreen::appliquer()
{
    const ScreenGuard guard(this);
    // Set before the first wait so that a second press on the finishing button does nothing;
    // render() shows the button as loading. It also lets quitter() leave without its question.
    m_applying = true;
    render();
    // What a previous attempt said no longer holds.
    if (Navigator* navigator = Navigator::of(this))
        navigator->hideCurrentSnackBar();
    ProviderContainer& container = m_container; // the screen may be gone when the counts are queued
    InventoryRepository& stock = container.read(inventoryRepositoryProvider);
    const QString shopId = m_shop.id;
    // A copy, not a reference like elsewhere: it is still needed after the waits, for the number
    // given on closing.
    const QStringList scannes = m_comptage.scannes();
    struct Progression
    {
        QString rayon;
        QString productId;
        double counted;
        double system;
    };
    QList<AjustementCompte> comptes;
    // Filled before the recording, so that system holds the stock as it stood in the count, next
    // to the quantity counted, whatever the corrections change afterwards.
    QList<Progression> progression;
    for (const QString& id : scannes) {
        const Product* p = m_comptage.produit(id);
        if (!p)
            continue;
        const double count = m_comptage.compte(id);
        const QString rayon = rayonDInventaire(*p);
        comptes.append({ id, count, QStringLiteral("Inventaire par scan — ") + rayon });
        progression.append({ rayon, id, count, p->stockOnHand() });
    }
    QString failure;
    try {
        // Every count or none: a refusal or a failure midway leaves nothing half applied.
        auto recording = stock.recordAdjustments(shopId, comptes);
        co_await guard(recording);
    } catch (const CorrectionDeStockRefusee&) {
        failure = CorrectionDeStockRefusee::texte();
    } catch (const std::exception&) {
        failure = QStringLiteral("Le comptage n’a pas pu être enregistré sur ce téléphone. Réessayez.");
    }
    if (!failure.isEmpty()) {
        // Lowered before render() so the finishing button works again. The counts stay in
        // m_comptage, and nothing here undoes zeros already set by mettreAZero(), so the next
        // attempt starts with them.
        m_applying = false;
        render();
        if (Navigator* navigator = Navigator::of(this))
            navigator->showSnackBar({ failure, {}, {}, 6000, true });
        emit applicationEchouee();
        co_return;
    }
    // Not awaited: the corrections are recorded by now, and closing the screen need not wait for
    // their sending. The local container is used because the screen may no longer exist.
    container.enArrierePlan(stock.flushPending());
    // Queued: a progress that cannot be kept is told, never a reason to count again.
    bool progressionPerdue = false;
    for (const Progression& entry : std::as_const(progression)) {
        // The try is inside the loop so that one entry that fails does not prevent the following
        // ones from being kept. However many fail, a single message is shown at the end.
        try {
            auto saving = stock.recordCountProgress(shopId, entry.rayon, entry.productId, entry.counted, entry.system);
            co_await guard(saving);
        } catch (const std::exception&) {
            progressionPerdue = true;
        }
    }
    Navigator* navigator = Navigator::of(this);
    if (navigator && progressionPerdue)
        navigator->showSnackBar({ QStringLiteral("Stock corrigé. Seule la progression de l’inventaire guidé "
                                                 "n’a pas pu être gardée sur ce téléphone."),
            {}, {}, 6000, true });
    // m_applying is left true on this path, so the finishing button stays inactive until the
    // screen has gone.
    if (navigator)
        navigator->close(this, int(scannes.size()));
}

// Asks before leaving only when scanned counts would be lost. An open rayon with nothing scanned
// closes at once, and so does a screen whose counts are already being recorded.
QCoro::Task<> ComptageParScanScreen::quitter()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    if (!m_comptage.scannes().isEmpty() && !m_applying) {
        auto asking = confirmerDansDialogue(this, QStringLiteral("Abandonner ce comptage ?"),
            QStringLiteral("Les articles scannés ne sont pas encore appliqués au stock : ils seront perdus."),
            QStringLiteral("Continuer"), QStringLiteral("Abandonner"), QStringLiteral("abandonner-le-comptage"));
        const bool leave = co_await guard(asking);
        if (!leave)
            co_return;
    }
    // Looked up again because the question may have stayed open for a while, and the pointer
    // obtained before the wait is not relied on.
    if (Navigator* n = Navigator::of(this))
        n->close(this);
}

#include "moc_comptage_par_scan_screen.cpp"
