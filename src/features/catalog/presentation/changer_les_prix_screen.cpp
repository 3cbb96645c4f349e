/*
 * Changes many prices at once, in two steps held by one screen: a form that builds a request, then
 * a preview of the result that the user applies. render() draws whichever step applies, the
 * preview when m_preview is set and the form otherwise, from member fields that every input writes
 * back to. voirLApercu() checks the input, asks the repository for the preview and keeps the
 * request beside it; appliquer() needs both, asks for confirmation and sends that same request.
 * ChoixDeProduits is a separate screen that hands the ticked product ids back through the
 * navigator.
 */
#include "features/catalog/presentation/changer_les_prix_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/texte_en_morceaux.h"
#include "core/local_db/recherche_pliee.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_style.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/catalog/data/catalog_repository.h"
#include "features/catalog/data/price_adjustment_repository.h"
#include "features/catalog/presentation/weight_rates_screen.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <limits>
#include <utility>

namespace {

// The colour goes through name(), which writes #rrggbb, so any transparency in the colour passed
// is lost.
QLabel* texte(const QString& text, bool small = false, const QColor& colour = AppColors::onSurface)
{
    auto* label = wrappingLabel(text);
    label->setStyleSheet(
        QStringLiteral("color: %1;%2").arg(colour.name(), small ? QStringLiteral(" font-size: 12px;") : QString()));
    return label;
}

QLabel* titre(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: 600; margin-top: 8px;"));
    return label;
}

// A row of exclusive chips; `chosen` is the index of the selected one.
QWidget* puces(const QStringList& labels, const QString& key, int chosen, std::function<void(int)> onChosen)
{
    // The row owns its chips and their group, so deleting the row on a redraw removes the
    // connections as well. Chips are named by key and index, for instance "portee-1" for the
    // second scope chip.
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    auto* group = new QButtonGroup(row);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new QPushButton(labels.at(i));
        chip->setObjectName(key + QLatin1Char('-') + QString::number(i));
        chip->setCheckable(true);
        chip->setChecked(i == chosen);
        group->addButton(chip);
        // clicked comes from the user's press, while toggled would also fire for the chip that
        // loses its selection. Clicking the chip already selected still calls onChosen, so
        // handlers must accept the same index twice.
        QObject::connect(chip, &QPushButton::clicked, row, [onChosen, i] { onChosen(i); });
        l->addWidget(chip);
    }
    l->addStretch(1);
    return row;
}

// Each text is the end of a sentence whose subject is the product's name, which elementDeLApercu()
// puts in front. A new reason needs the same form, starting with a verb.
QString raison(const PriceSkipped& skipped)
{
    switch (skipped.reason) {
    case PriceSkipReason::variants:
        return QStringLiteral("a des déclinaisons : changez leurs prix depuis sa fiche");
    case PriceSkipReason::composed:
        return QStringLiteral("est vendu en morceaux : changez les prix de ses morceaux depuis sa fiche");
    case PriceSkipReason::weightPriced:
        return QStringLiteral("a un prix au poids : il suit le cours du métal (Tarifs au poids)");
    case PriceSkipReason::freePrice:
        return QStringLiteral("est un forfait : le montant se saisit à la vente");
    case PriceSkipReason::noPurchasePrice:
        return QStringLiteral("n’a pas de prix d’achat");
    case PriceSkipReason::invalid:
        // For a refused price the message that came with the result is preferred, since it can say
        // what was wrong with this very price; the fixed text only fills in when there is none.
        return skipped.message.value_or(QStringLiteral("le nouveau prix serait refusé"));
    case PriceSkipReason::unchanged:
    case PriceSkipReason::unknown:
        break;
    }
    return skipped.message.value_or(QStringLiteral("n’est pas modifié"));
}

// Rounding steps in the order of their chips: the chip's index is the index in this list, and 0
// stands for no rounding.
const QList<int> pas { 0, 5, 10, 25, 50, 100 };

} // namespace

ChangerLesPrixScreen::ChangerLesPrixScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("changer-les-prix-screen"));
    auto* layout = colonneDEcran(this);
    m_screen = layout;
    m_bar = new AppBar(QStringLiteral("Changer les prix"));
    layout->addWidget(m_bar);
    auto* holder = new QWidget;
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(16, 16, 16, 16);
    // Only the form scrolls in here. The error line and the button sit in their own column below,
    // so they stay in place and keep their identity when render() replaces the content above.
    m_formArea = ColonneDeFormulaire::defilante(holder);
    layout->addWidget(m_formArea, 1);
    auto* bottom = new QWidget;
    auto* b = new QVBoxLayout(bottom);
    b->setContentsMargins(16, 8, 16, 16);
    m_errorLine = new AppErrorText;
    m_errorLine->setObjectName(QStringLiteral("erreurPrix"));
    m_errorLine->setWordWrap(true);
    b->addWidget(m_errorLine);
    m_button = new LoadingFilledButton(QStringLiteral("Voir l’aperçu"), {}, 20);
    m_button->setObjectName(QStringLiteral("boutonPrix"));
    b->addWidget(m_button);
    layout->addWidget(new ColonneDeFormulaire(bottom));
    render();
    // Started from the event loop, once the constructor has returned, so a caller has time to
    // connect to produitsLus. The form drawn just before has no products yet and is drawn again
    // after the reading.
    QTimer::singleShot(0, this, [this] { lireLesProduits(); });
}

QCoro::Task<> ChangerLesPrixScreen::lireLesProduits()
{
    const ScreenGuard guard(this);
    QList<Product> products;
    // A failed reading leaves the list empty and is not reported: the form still works for the
    // whole shop, with no category or product to offer. produitsLus is emitted in both cases.
    try {
        auto reading = m_container.read(catalogRepositoryProvider).localProducts(m_shop.id);
        products = co_await guard(reading);
    } catch (const std::exception&) {
    }
    m_products = products;
    render();
    emit produitsLus();
}

// Distinct trimmed category names of all products read, inactive ones included. Comparison for
// duplicates is case-sensitive but the sort is not, so "Bagues" and "bagues" both stay, side by
// side, in the order they were first met.
QStringList ChangerLesPrixScreen::categories() const
{
    QStringList names;
    for (const Product& p : std::as_const(m_products)) {
        const QString name = p.category.value_or(QString()).trimmed();
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    std::stable_sort(
        names.begin(), names.end(), [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    return names;
}

// Leaves out inactive products and three kinds whose price is not changed from here: those with
// variants, composed ones and free prices. Products priced by weight can still be ticked;
// PriceSkipReason has a case to explain them in the preview.
QList<Product> ChangerLesPrixScreen::choisissables() const
{
    QList<Product> out;
    for (const Product& p : std::as_const(m_products))
        if (p.active && !p.variantAxis1Label && !p.composed && !p.freePrice)
            out.append(p);
    return out;
}

// Meant to run after validerLaValeur() has accepted the text. For the whole shop neither category
// nor productIds is set; the other two scopes each set one of them. A category or ticks left over
// from an earlier scope stay in the members but are not sent.
PriceAdjustmentRequest ChangerLesPrixScreen::construireLaDemande() const
{
    PriceAdjustmentRequest request;
    request.mode = m_mode;
    const double value = lireNombreSaisi(m_value).value_or(0);
    // The field takes no minus sign, so the direction comes from the chip: "10" with Baisse is
    // sent as -10, with Hausse as 10.
    request.value = m_raise ? value : -value;
    request.target = m_target;
    request.roundingStep = m_step;
    if (m_scope == Portee::categorie)
        request.category = m_category;
    if (m_scope == Portee::choisis)
        request.productIds = QStringList(m_chosen.begin(), m_chosen.end());
    return request;
}

// Returns the message to show under the field, or an empty string when the value is accepted. The
// upper limits concern percentages alone, and the limit itself passes: a rise of 300 is accepted
// and 301 refused, a cut of 90 is accepted and 91 refused. An amount in currency only has to be
// above zero.
QString ChangerLesPrixScreen::validerLaValeur() const
{
    const std::optional<double> value = nombreDeTarif(m_value);
    if (!value || *value <= 0)
        return QStringLiteral("Entrez un nombre supérieur à zéro.");
    if (m_mode == PriceAdjustmentMode::percent && m_raise && *value > 300)
        return QStringLiteral("Une hausse de plus de 300 % est sans doute une faute de frappe.");
    if (m_mode == PriceAdjustmentMode::percent && !m_raise && *value > 90)
        return QStringLiteral("Une baisse de plus de 90 % est sans doute une faute de frappe.");
    return {};
}

// Redraws the whole screen from the member fields and may be called at any time, including while a
// request runs. Anything a user can enter must therefore be stored in a member before this runs,
// or it is lost with the widgets.
void ChangerLesPrixScreen::render()
{
    // The widgets are deleted at once, not later. That is why the chips that need a redraw ask for
    // it through a zero timer: calling render() directly would destroy the chip while its own
    // clicked signal is still being handled. The stretch added at the end is taken out here too;
    // it has no widget, and deleting null does nothing.
    while (QLayoutItem* item = m_body->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The preview is rebuilt at each redraw, whereas the form's area is kept and only hidden.
    delete m_previewArea;
    m_formArea->setVisible(!m_preview);
    m_bar->setTitle(m_preview ? QStringLiteral("Aperçu des nouveaux prix") : QStringLiteral("Changer les prix"));
    if (m_preview) {
        // During the preview, back returns to the form with its entries intact instead of leaving
        // the screen. It is ignored while a request runs, since dropping m_preview then would
        // change the step under the coroutine that is waiting.
        m_bar->setBackAction([this] {
            if (m_busy)
                return;
            m_preview.reset();
            render();
        });
        m_bar->backButton()->setToolTip(QStringLiteral("Modifier la demande"));
        m_bar->backButton()->setEnabled(!m_busy);
        m_previewArea = new ColonneDeFormulaire(apercu());
        // Inserted right after the hidden form area, so the preview takes its place between the
        // bar and the error line with the same stretch.
        m_screen->insertWidget(m_screen->indexOf(m_formArea) + 1, m_previewArea, 1);
        const qsizetype n = m_preview->changes.size();
        m_button->setLabel(n >= 1 ? QStringLiteral("Appliquer à ") + nombreEtMot(n, QStringLiteral("produit"))
                                  : QStringLiteral("Rien à changer"));
        m_button->setAction([this] { appliquer(); });
        m_button->setDisabledFlag(n == 0);
    } else {
        m_bar->setBackAction({});
        m_bar->backButton()->setToolTip(QStringLiteral("Retour"));
        m_bar->backButton()->setEnabled(true);
        m_body->addWidget(formulaire());
        m_button->setLabel(QStringLiteral("Voir l’aperçu"));
        m_button->setAction([this] { voirLApercu(); });
        m_button->setDisabledFlag(false);
    }
    m_body->addStretch(1);
    m_button->setLoading(m_busy);
    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());
}

// Builds the form anew from the members. For the scope, target and mode chips the index is cast
// straight to the enum, so the order of the labels must follow the order of the enum's values.
QWidget* ChangerLesPrixScreen::formulaire()
{
    auto* form = new QWidget;
    auto* f = new QVBoxLayout(form);
    f->setContentsMargins(0, 0, 0, 0);
    const QString devise = deviseEcrite(m_shop.currency);
    f->addWidget(texte(QStringLiteral("Votre fournisseur a augmenté ses tarifs ? Répercutez-le d’un coup sur vos "
                                      "fiches. Vous verrez le résultat produit par produit avant que rien ne change."),
        false, AppColors::onSurfaceVariant));
    f->addWidget(titre(QStringLiteral("Quels produits ?")));
    f->addWidget(
        puces({ QStringLiteral("Toute la boutique"), QStringLiteral("Une catégorie"), QStringLiteral("Je choisis") },
            QStringLiteral("portee"), int(m_scope), [this](int i) {
                m_scope = Portee(i);
                m_error.reset();
                QTimer::singleShot(0, this, [this] { render(); });
            }));
    if (m_scope == Portee::categorie) {
        const QStringList names = categories();
        if (names.isEmpty()) {
            f->addWidget(texte(QStringLiteral("Aucune catégorie sur vos produits pour l’instant."), true));
        } else {
            auto* dropdown = new DropdownFormField(QStringLiteral("Catégorie"));
            dropdown->setObjectName(QStringLiteral("categorie-prix"));
            QList<DropdownFormField::Choice> choices;
            for (const QString& name : names)
                choices.append({ name, name });
            dropdown->setChoices(choices);
            dropdown->setValue(m_category);
            // Choosing a category changes nothing else in the form, so the error line is hidden by
            // hand instead of redrawing, which would delete the dropdown during its own signal.
            connect(dropdown, &DropdownFormField::chosen, this, [this](const QString& value) {
                m_category = value;
                m_error.reset();
                m_errorLine->hide();
            });
            f->addWidget(dropdown);
        }
    }
    if (m_scope == Portee::choisis) {
        const qsizetype n = m_chosen.size();
        auto* pick = new QPushButton(n == 0
                ? QStringLiteral("Choisir les produits")
                : nombreEtMot(n, QStringLiteral("produit")) + QStringLiteral(" choisi") + marqueDuPluriel(n));
        pick->setObjectName(QStringLiteral("choisir-produits"));
        connect(pick, &QPushButton::clicked, this, [this] { choisirLesProduits(); });
        f->addWidget(pick, 0, Qt::AlignLeft);
    }
    f->addWidget(titre(QStringLiteral("Quel prix change ?")));
    f->addWidget(puces({ QStringLiteral("Prix de vente"), QStringLiteral("Prix d’achat"), QStringLiteral("Les deux") },
        QStringLiteral("cible"), int(m_target), [this](int i) {
            m_target = PriceAdjustmentTarget(i);
            QTimer::singleShot(0, this, [this] { render(); });
        }));
    if (m_target == PriceAdjustmentTarget::purchase)
        f->addWidget(
            texte(QStringLiteral("Vos prix de vente ne bougent pas : seule votre marge affichée change."), true));
    f->addWidget(titre(QStringLiteral("De combien ?")));
    f->addWidget(puces(
        { QStringLiteral("Hausse"), QStringLiteral("Baisse") }, QStringLiteral("sens"), m_raise ? 0 : 1, [this](int i) {
            m_raise = i == 0;
            QTimer::singleShot(0, this, [this] { render(); });
        }));
    f->addWidget(puces({ QStringLiteral("En pourcentage"), QStringLiteral("En ") + devise }, QStringLiteral("mode"),
        int(m_mode), [this](int i) {
            m_mode = PriceAdjustmentMode(i);
            QTimer::singleShot(0, this, [this] { render(); });
        }));
    const QString unit = m_mode == PriceAdjustmentMode::percent ? QStringLiteral("%") : devise;
    auto* value = new TextFormField((m_raise ? QStringLiteral("Hausse en ") : QStringLiteral("Baisse en ")) + unit);
    value->setObjectName(QStringLiteral("valeur-prix"));
    // Keeps out letters and signs but not malformed numbers: "1.,2" can still be typed, and it is
    // validerLaValeur() that decides whether the text is a number.
    value->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), value));
    value->setText(m_value);
    value->setErrorText(m_valueError);
    // Stores the text without redrawing, so the field keeps its focus and cursor while the user
    // types. Redraws from elsewhere, such as the end of the product reading, then find the current
    // text.
    connect(value->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_value = text; });
    f->addWidget(value);
    f->addWidget(titre(QStringLiteral("Arrondir les nouveaux prix")));
    f->addWidget(texte(QStringLiteral("Un prix de 1 237 ") + devise
            + QStringLiteral(" ne se rend pas en caisse : arrondissez au multiple le plus proche."),
        true, AppColors::onSurfaceVariant));
    QStringList steps;
    for (int step : pas)
        steps.append(step == 0 ? QStringLiteral("Aucun") : QString::number(step));
    // No redraw here, as no other part of the form depends on the step. If m_step were not in the
    // list, indexOf would give -1 and no chip would be selected.
    f->addWidget(
        puces(steps, QStringLiteral("arrondi"), int(pas.indexOf(m_step)), [this](int i) { m_step = pas.at(i); }));
    return form;
}

// Lists one row per changed product, then one card for the products left as they are, if there are
// any to explain. With 40 changes and 3 skipped products the list starts with 41 rows.
QWidget* ChangerLesPrixScreen::apercu()
{
    const qsizetype n = m_preview->changes.size();
    auto* heading = texte(n >= 1 ? nombreEtMot(n, QStringLiteral("produit")) + QLatin1Char(' ')
                + (n == 1 ? QStringLiteral("change") : QStringLiteral("changent"))
                + QStringLiteral(" de prix. Rien n’est encore modifié : vérifiez, puis appliquez.")
                                 : QStringLiteral("Aucun produit ne change avec cette demande."));
    heading->setObjectName(QStringLiteral("entete-apercu"));
    // A whole catalogue may change: only the cards in view are built.
    ListeEnColonnes::Options options;
    options.header = heading;
    options.padding = QMargins(16, 16, 16, 16);
    options.rowSpacing = 6;
    options.minColumn = std::numeric_limits<int>::max();
    const qsizetype skipped = m_preview->skippedToExplain().size();
    // A new list starts with the explanations folded. Since every redraw builds a new list, a
    // redraw during or after an attempt to apply folds them again.
    m_skippedOpen = false;
    auto* list = new ListeEnColonnes(
        int(n + (skipped > 0 ? 1 : 0)), [this](int index) { return elementDeLApercu(index); }, options);
    list->setObjectName(QStringLiteral("liste-apercu"));
    return list;
}

// Maps a row to its content. With 40 changes, rows 0 to 39 are price cards, row 40 is the card
// that folds and unfolds the explanations, and row 41 onwards are the skipped products, which
// exist only while unfolded.
QWidget* ChangerLesPrixScreen::elementDeLApercu(int index)
{
    const PriceAdjustmentResult& r = *m_preview;
    auto argent = [&r](double amount) { return formatMoneyForDocument(amount, r.currency); };
    const QString fleche = QStringLiteral("  →  ");
    if (index < r.changes.size()) {
        const PriceChange& change = r.changes.at(index);
        auto* card = new Carte;
        auto* name = texte(change.name);
        // Replaces the whole style sheet set by texte(), colour included, rather than adding to
        // it.
        name->setStyleSheet(QStringLiteral("font-weight: 600;"));
        card->body()->addWidget(name);
        // Only the prices that differ get a line, so a change limited to the purchase price shows
        // no sale price.
        if (change.oldSalePrice != change.newSalePrice)
            card->body()->addWidget(texte(QStringLiteral("Prix de vente : ") + argent(change.oldSalePrice) + fleche
                + argent(change.newSalePrice)));
        if (change.purchaseChanges())
            card->body()->addWidget(
                texte(QStringLiteral("Prix d’achat : ") + argent(change.oldPurchasePrice.value_or(0)) + fleche
                        + argent(change.newPurchasePrice.value_or(0)),
                    true));
        if (change.wholesaleChanges())
            card->body()->addWidget(
                texte(QStringLiteral("Prix de gros : ") + argent(change.oldWholesalePrice.value_or(0)) + fleche
                        + argent(change.newWholesalePrice.value_or(0)),
                    true, AppColors::onSurfaceVariant));
        return card;
    }
    const QList<PriceSkipped> skipped = r.skippedToExplain();
    if (index > r.changes.size()) {
        // The extra 1 accounts for the folding card: with 40 changes, row 41 reads the first
        // skipped product.
        const PriceSkipped& s = skipped.at(index - r.changes.size() - 1);
        QLabel* line = texte(texteEnMorceaux({ s.name, raison(s) }), true);
        line->setContentsMargins(12, 0, 12, 0);
        return line;
    }
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("non-modifies"));
    const qsizetype k = skipped.size();
    auto* toggle = new QPushButton(nombreEtMot(k, QStringLiteral("produit")) + QStringLiteral(" non modifié")
        + marqueDuPluriel(k) + QStringLiteral(" — Voir pourquoi"));
    toggle->setObjectName(QStringLiteral("voir-pourquoi"));
    toggle->setFlat(true);
    card->body()->addWidget(toggle);
    // Opened, the products left as they are follow as lines of the list, built as they come into view.
    connect(toggle, &QPushButton::clicked, this, [this, k] {
        auto* list = m_previewArea ? m_previewArea->findChild<ListeEnColonnes*>() : nullptr;
        // The list is looked up at the moment of the click rather than captured, and nothing
        // happens if the preview has been left meanwhile.
        if (!list || !m_preview)
            return;
        m_skippedOpen = !m_skippedOpen;
        // The 1 is the folding card itself, which stays in both states: with 40 changes and 3
        // skipped products the count goes from 41 to 44 and back.
        list->setItemCount(int(m_preview->changes.size() + 1 + (m_skippedOpen ? k : 0)));
    });
    return card;
}

// Common end of a failed request. The exception is thrown again here so its type can pick the
// text: a StateError shows its own message, an HttpError the server's when there is one, anything
// else the fallback. m_busy is cleared before the redraw so the button stops loading, and
// m_preview is untouched, so a failed application leaves the preview on screen.
void ChangerLesPrixScreen::echec(std::exception_ptr failure, const QString& fallback)
{
    m_busy = false;
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& e) {
        m_error = QString::fromUtf8(e.what());
    } catch (const HttpError&) {
        m_error = serverMessageOr(failure, fallback);
    } catch (...) {
        m_error = fallback;
    }
    render();
}

QCoro::Task<> ChangerLesPrixScreen::voirLApercu()
{
    if (m_busy)
        co_return;
    // Stored even when empty, which clears the message of an earlier refused value at the next
    // redraw.
    m_valueError = validerLaValeur();
    if (!m_valueError.isEmpty()) {
        render();
        emit actionTerminee();
        co_return;
    }
    if (m_scope == Portee::categorie && !m_category) {
        m_error = QStringLiteral("Choisissez la catégorie.");
    } else if (m_scope == Portee::choisis && m_chosen.isEmpty()) {
        m_error = QStringLiteral("Choisissez au moins un produit.");
    }
    if (m_error) {
        render();
        emit actionTerminee();
        co_return;
    }
    const ScreenGuard guard(this);
    const PriceAdjustmentRequest request = construireLaDemande();
    // Set before the first wait, so a second press returns at the top while this request is
    // running.
    m_busy = true;
    m_error.reset();
    render();
    try {
        auto asking = m_container.read(priceAdjustmentRepositoryProvider).preview(m_shop.id, request);
        PriceAdjustmentResult result = co_await guard(asking);
        // Kept together with its preview: what is applied later is the request the user saw the
        // result of, not one rebuilt from the form.
        m_request = request;
        m_preview = result;
        m_busy = false;
        render();
    } catch (const std::exception&) {
        echec(std::current_exception(), QStringLiteral("Impossible de calculer l’aperçu. Réessayez."));
    }
    emit actionTerminee();
}

QCoro::Task<> ChangerLesPrixScreen::appliquer()
{
    if (m_busy || !m_request || !m_preview || m_preview->changes.isEmpty())
        co_return;
    const ScreenGuard guard(this);
    // Counted before the dialog opens, for its question. The closing message counts the products
    // in the answer to the application instead, and the two may differ.
    const qsizetype n = m_preview->changes.size();
    auto asking = confirmerDansDialogue(this,
        QStringLiteral("Changer le prix de ") + nombreEtMot(n, QStringLiteral("produit")) + QStringLiteral(" ?"),
        QStringLiteral("Les nouveaux prix sont appliqués tout de suite sur tous vos téléphones. Les étiquettes déjà "
                       "collées gardent l’ancien prix : réimprimez-les."),
        QStringLiteral("Annuler"), QStringLiteral("Appliquer"));
    const bool yes = co_await guard(asking);
    // Refusing leaves the preview as it was: the screen is marked busy only after the user agrees.
    if (!yes)
        co_return;
    m_busy = true;
    m_error.reset();
    render();
    // Declared outside the try because the closing message needs it; past the catch, which
    // returns, it holds a value.
    std::optional<PriceAdjustmentResult> done;
    try {
        auto applying = m_container.read(priceAdjustmentRepositoryProvider).apply(m_shop.id, *m_request);
        done = co_await guard(applying);
    } catch (const std::exception&) {
        echec(std::current_exception(), QStringLiteral("Impossible de changer les prix. Réessayez."));
        emit actionTerminee();
        co_return;
    }
    // The prices changed on the server: a failed refresh only delays them here.
    try {
        auto refreshing = m_container.read(catalogRepositoryProvider).refreshFromBackend(m_shop.id, true);
        co_await guard(refreshing);
    } catch (const std::exception&) {
    }
    const qsizetype m = done->changes.size();
    Navigator* navigator = Navigator::of(this);
    if (navigator) {
        SnackBar bar;
        bar.message = QString::number(m) + QStringLiteral(" prix modifié") + marqueDuPluriel(m)
            + QStringLiteral(". Pensez à réimprimer les étiquettes concernées.");
        bar.durationMs = 6000;
        navigator->showSnackBar(bar);
        emit actionTerminee();
        // The answer true tells whoever opened the screen that prices changed. Closing comes last,
        // after the message and the signal, as nothing here should touch the screen afterwards.
        navigator->close(this, true);
    }
}

QCoro::Task<> ChangerLesPrixScreen::choisirLesProduits()
{
    const ScreenGuard guard(this);
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto opening = navigator->push(new ChoixDeProduits(choisissables(), m_shop.currency, m_chosen));
    const QVariant answer = co_await guard(opening);
    // An invalid answer means the picker was left without validating, and the earlier choice
    // stays. An empty list is a valid answer and clears the choice.
    if (!answer.isValid())
        co_return;
    const QStringList ids = answer.toStringList();
    m_chosen = QSet<QString>(ids.begin(), ids.end());
    render();
}

// Lets the user tick products in a searchable list. It works on its own copy of the choice, so the
// caller's set changes only if Valider is pressed. m_coches holds the ticks for all products,
// m_shown the products matching the search; the check boxes are views on them that can be
// discarded and rebuilt.
ChoixDeProduits::ChoixDeProduits(QList<Product> products, QString currency, QSet<QString> chosen, QWidget* parent)
    : QWidget(parent), m_products(std::move(products)), m_currency(std::move(currency)), m_coches(std::move(chosen))
{
    setObjectName(QStringLiteral("choix-de-produits"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(QString());
    QToolButton* all
        = m_bar->addAction(appIcon(AppIcon::checkCircle, AppColors::onSurface), QStringLiteral("Tout cocher"));
    all->setObjectName(QStringLiteral("tout-cocher"));
    layout->addWidget(m_bar);
    m_search = new TextFormField(QStringLiteral("Rechercher"));
    m_search->setObjectName(QStringLiteral("recherche-choix"));
    auto* top = new QWidget;
    auto* t = new QVBoxLayout(top);
    t->addWidget(m_search);
    layout->addWidget(new ColonneDeFormulaire(top));
    // A catalogue of thousands: only the lines in view are built; what is ticked lives in m_coches.
    ListeEnColonnes::Options options;
    options.padding = QMargins(11, 11, 11, 11);
    options.rowSpacing = 6;
    options.minColumn = std::numeric_limits<int>::max();
    // Rows are read from m_shown by index when the list asks for them, so m_shown must be filled
    // before the row count is announced. It starts at 0 until the first render().
    m_list = new ListeEnColonnes(
        0, [this](int index) { return caseACocher(m_shown.at(index)); }, options);
    m_list->setObjectName(QStringLiteral("choix-liste"));
    layout->addWidget(new ColonneDeFormulaire(m_list), 1);
    auto* validate = new LoadingFilledButton(QStringLiteral("Valider"), [this] {
        // Ids come out of a set, so their order means nothing. Ticks hidden by the current search
        // are included.
        QStringList ids(m_coches.begin(), m_coches.end());
        Navigator::of(this)->close(this, ids);
    });
    validate->setObjectName(QStringLiteral("valider-choix"));
    auto* bottom = new QWidget;
    auto* b = new QVBoxLayout(bottom);
    b->addWidget(validate);
    layout->addWidget(new ColonneDeFormulaire(bottom));
    connect(all, &QToolButton::clicked, this, [this] {
        // Ticks only the products matching the search and adds them to the earlier ticks:
        // searching, ticking all, then searching again builds up a choice. The redraw keeps the
        // scroll position.
        for (const Product& p : std::as_const(m_shown))
            m_coches.insert(p.id);
        render(false);
    });
    connect(m_search->edit(), &QLineEdit::textChanged, this, [this] { render(); });
    render();
}

void ChoixDeProduits::render(bool toTop)
{
    showCount();
    // The search text is folded once here, before the loop, rather than for each product. A blank
    // search keeps every product, and the order received is preserved.
    const QString search = plierPourRecherche(m_search->text().trimmed());
    m_shown.clear();
    for (const Product& p : std::as_const(m_products)) {
        if (search.isEmpty() || contientLaRecherche(p.name, search)
            || contientLaRecherche(p.category.value_or(QString()), search))
            m_shown.append(p);
    }
    m_list->setItemCount(int(m_shown.size()), toTop ? ListeEnColonnes::Scroll::toTop : ListeEnColonnes::Scroll::kept);
}

void ChoixDeProduits::showCount()
{
    // Counts every tick, not just those in view, so the title does not drop when a search narrows
    // the list.
    const qsizetype n = m_coches.size();
    m_bar->setTitle(n == 0 ? QStringLiteral("Choisir les produits")
                           : QString::number(n) + QStringLiteral(" choisi") + marqueDuPluriel(n));
}

QWidget* ChoixDeProduits::caseACocher(const Product& product)
{
    auto* box = new QCheckBox(literalButtonText(
        product.name + QStringLiteral(" — ") + formatMoneyForDocument(product.salePrice, m_currency)));
    box->setObjectName(QStringLiteral("choix-") + product.id);
    // Set before the connection is made, so restoring a tick does not run the handler.
    box->setChecked(m_coches.contains(product.id));
    // The id is copied into the handler because product refers to an element of m_shown, which the
    // next search clears.
    connect(box, &QCheckBox::toggled, this, [this, id = product.id](bool on) {
        if (on)
            m_coches.insert(id);
        else
            m_coches.remove(id);
        showCount();
    });
    return box;
}

#include "moc_changer_les_prix_screen.cpp"
