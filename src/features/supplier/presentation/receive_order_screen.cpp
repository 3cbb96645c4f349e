/*
 * Builds a reception form from the order lines that still have a remainder, then turns the entered
 * counts into running totals for the supplier repository. Text in the scan field goes through a
 * short timer or the Return key to a lookup in the catalogue index, which raises the count of the
 * matching product. Scanning and typing write to the same fields, and those fields are what gets
 * validated and saved. The catalogue is read in the background, so typing works before scanning
 * does.
 */
#include "features/supplier/presentation/receive_order_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_theme.h"
#include "features/catalog/domain/quantite_en_colis.h"
#include "features/supplier/data/catalogue_des_commandes.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/fin_d_envoi.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

namespace {

// The field's number; empty or unreadable counts as 0.
double valeur(const TextFormField* field)
{
    // A null field also gives 0, which covers a hash lookup that finds no field for a product.
    return field ? lireNombreSaisi(field->text()).value_or(0) : 0;
}

QString validerNombre(const QString& text)
{
    // Empty text passes, since valeur() later counts it as 0; unreadable or negative text is
    // refused.
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<double> n = lireNombreSaisi(text);
    return n && *n >= 0 ? QString() : QStringLiteral("Nombre ?");
}

} // namespace

ReceiveOrderScreen::ReceiveOrderScreen(ProviderContainer& container, Shop shop, SupplierOrder order, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_order(std::move(order)),
      m_detecteur(clockOf(container)),
      m_form(new Form)
{
    setObjectName(QStringLiteral("receive-order-screen"));
    // Lines with nothing left get no card and no field, so they are also absent from the totals
    // sent on saving.
    for (const SupplierOrderLine& line : m_order.lines)
        if (line.resteARecevoir() > 0)
            m_lignes << line;

    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Réceptionner la livraison")));

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(12);
    fields->addWidget(supplier_ui::titre(QStringLiteral("Qu’avez-vous reçu ?")));
    fields->addWidget(supplier_ui::petitTexte(
        QStringLiteral("Comptez ce qu’il y a dans le carton. Ce qui manque reste à recevoir de votre fournisseur — "
                       "vous pourrez l’enregistrer plus tard."),
        AppColors::onSurfaceVariant));
    m_scan = new QLineEdit;
    m_scan->setObjectName(QStringLiteral("codeDeLaLivraison"));
    m_scan->setPlaceholderText(QStringLiteral("Scanner un code-barres pour compter"));
    fields->addWidget(m_scan);
    m_feedback = wrappingLabel();
    m_feedback->setObjectName(QStringLiteral("retourDuScan"));
    setTextColor(m_feedback, AppColors::primary);
    m_feedback->hide();
    fields->addWidget(m_feedback);
    for (const SupplierOrderLine& line : m_lignes)
        fields->addWidget(carteLigne(line));
    fields->addStretch();

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);
    m_button = new LoadingFilledButton(
        QStringLiteral("Enregistrer la réception"), [this] { enregistrer(); }, 20);
    m_button->setObjectName(QStringLiteral("enregistrer-reception"));
    m_actions = new FormActionBar(m_button);
    layout->addWidget(m_actions);

    // Single shot: one burst of characters leads to one validation, not a repeating one.
    m_pendingScan = clockOf(container).createTimer(this);
    m_pendingScan->setSingleShot(true);
    connect(m_pendingScan, &ClockTimer::timeout, this, [this] { valider(m_scan->text()); });
    connect(m_scan, &QLineEdit::textChanged, this, [this](const QString& text) { surTexteChange(text); });
    // Return and the timer both end in valider(). Whichever comes first stops the timer and
    // empties the field, so the other finds nothing and the code is counted once.
    connect(m_scan, &QLineEdit::returnPressed, this, [this] { valider(m_scan->text()); });
    // Started last and not awaited: the form is usable while the catalogue loads, and
    // traiterCode() answers with a wait message until the index exists.
    lireLeCatalogue();
}

QWidget* ReceiveOrderScreen::carteLigne(const SupplierOrderLine& line)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("reception-") + line.productId);
    auto* name = new QLabel(line.productName);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);
    card->body()->addWidget(name);
    QString summary = QStringLiteral("Commandé ") + formatQuantity(line.quantity);
    // Damage alone is enough to show the progress part, because damaged items are not included in
    // the received quantity.
    if (line.receivedQuantity > 0 || line.damagedQuantity > 0)
        summary += QStringLiteral(" · déjà reçu ") + formatQuantity(line.receivedQuantity) + QStringLiteral(" · ")
            + formatQuantity(line.resteARecevoir()) + QStringLiteral(" à recevoir");
    card->body()->addWidget(supplier_ui::petitTexte(summary, AppColors::onSurfaceVariant));

    auto* row = new QHBoxLayout;
    auto* received = new TextFormField(QStringLiteral("Reçus"));
    received->setObjectName(QStringLiteral("recus-") + line.productId);
    // Prefilled with the whole remainder, so a complete delivery can be saved without typing
    // anything.
    received->setText(formatQuantity(line.resteARecevoir()));
    received->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Copied by value so that the validator, which runs long after this method returns, does not
    // depend on the line reference.
    const double reste = line.resteARecevoir();
    received->setValidator([reste](const QString& text) {
        const QString error = validerNombre(text);
        if (!error.isEmpty())
            return error;
        return lireNombreSaisi(text).value_or(0) > reste ? QStringLiteral("Plus qu’il n’en reste à recevoir")
                                                         : QString();
    });
    auto* damaged = new TextFormField(QStringLiteral("Dont abîmés"));
    damaged->setObjectName(QStringLiteral("abimes-") + line.productId);
    damaged->setText(QStringLiteral("0"));
    damaged->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Reads the received field at validation time, so a later change there counts. With 5
    // received, 5 damaged passes and 6 is refused; an emptied received field counts as 0 and
    // refuses any damage above 0.
    damaged->setValidator([received](const QString& text) {
        const QString error = validerNombre(text);
        if (!error.isEmpty())
            return error;
        return lireNombreSaisi(text).value_or(0) > valeur(received) ? QStringLiteral("Plus que les reçus") : QString();
    });
    auto* receivedColumn = new QVBoxLayout;
    receivedColumn->addWidget(received);
    receivedColumn->addWidget(supplier_ui::petitTexte(QStringLiteral("Casse comprise"), AppColors::onSurfaceVariant));
    auto* damagedColumn = new QVBoxLayout;
    damagedColumn->addWidget(damaged);
    damagedColumn->addWidget(
        supplier_ui::petitTexte(QStringLiteral("Restent à recevoir"), AppColors::onSurfaceVariant));
    row->addLayout(receivedColumn, 1);
    row->addLayout(damagedColumn, 1);
    card->body()->addLayout(row);
    // These maps are how traiterCode() and enregistrer() get from a product to its fields; being
    // in m_received also marks a product as still expected.
    m_received.insert(line.productId, received);
    m_damaged.insert(line.productId, damaged);
    return card;
}

QCoro::Task<> ReceiveOrderScreen::lireLeCatalogue()
{
    const ScreenGuard guard(this);
    // Read before any wait: the screen may close while it reads.
    const QString shopId = m_shop.id;
    // If reading fails, m_index stays null: scans count nothing, but typed counts can still be
    // saved. catalogueLu is emitted in that case too.
    try {
        CatalogueDesCommandes& catalogue = m_container.read(catalogueDesCommandesProvider);
        auto products = catalogue.produits(shopId, true);
        const QList<Product> produits = co_await guard(products);
        auto variants = catalogue.variantes(shopId);
        const QList<ProductVariant> variantes = co_await guard(variants);
        m_index = std::make_unique<IndexDesCodes>(produits, variantes);
    } catch (const std::exception&) {
    }
    emit catalogueLu();
}

void ReceiveOrderScreen::surTexteChange(const QString& text)
{
    // Each change cancels the pending validation, so the delay runs from the last character and a
    // half-entered code is not looked up. Text the detector does not accept waits for Return.
    m_pendingScan->stop();
    if (m_detecteur.texteChange(text))
        m_pendingScan->start(delaiDuScanMs);
}

void ReceiveOrderScreen::valider(const QString& raw)
{
    m_pendingScan->stop();
    const QString code = raw.trimmed();
    if (code.isEmpty())
        return;
    m_detecteur.reinitialiser();
    {
        // Clearing would otherwise emit textChanged and feed an empty text to the detector that
        // was just reset.
        QSignalBlocker block(m_scan);
        m_scan->clear();
    }
    m_feedback->setText(traiterCode(code));
    m_feedback->show();
    // Focus returns to the scan field so the next code lands there and not in a quantity field.
    m_scan->setFocus();
}

// Returns the message to show and, when the code matches one expected product, also adds one to
// its received field. Every other outcome leaves the counts as they are.
QString ReceiveOrderScreen::traiterCode(const QString& code)
{
    if (!m_index)
        return QStringLiteral("Le catalogue du téléphone n’est pas encore lu : réessayez dans un instant.");
    const QList<CodeTrouve> hits = m_index->trouver(code);
    if (hits.isEmpty())
        return QStringLiteral("Code ") + code
            + QStringLiteral(" inconnu : aucun produit de votre catalogue ne le porte.");
    QList<CodeTrouve> ofOrder;
    // Keeps plain products that have a field in this form; variants and parts of composed products
    // are explained further down instead of counted.
    for (const CodeTrouve& hit : hits)
        if (!hit.variante && !hit.partie && m_received.contains(hit.produit.id))
            ofOrder << hit;
    if (!ofOrder.isEmpty()) {
        // Several hits may point to the same product, which is no ambiguity. Two different
        // products are, and then nothing is counted.
        QSet<QString> distinct;
        for (const CodeTrouve& hit : ofOrder)
            distinct.insert(hit.produit.id);
        if (distinct.size() > 1)
            return QStringLiteral("Ce code désigne plusieurs produits de la commande : comptez-les à la main.");
        const Product product = ofOrder.first().produit;
        double reste = 0;
        for (const SupplierOrderLine& line : m_lignes)
            if (line.productId == product.id) {
                reste = line.resteARecevoir();
                break;
            }
        TextFormField* field = m_received.value(product.id);
        // The first scan of a product replaces the prefilled remainder: counting starts from zero.
        const double current = m_countedByScan.contains(product.id) ? valeur(field) : 0;
        // With 3 remaining, the scans give 1, 2, 3 and the fourth is refused as 3 + 1 > 3. With
        // 2.5 remaining, the third is already refused.
        if (current + 1 > reste)
            return product.name + QStringLiteral(" : déjà ") + formatQuantity(current) + QStringLiteral(" reçu(s) sur ")
                + formatQuantity(reste) + QStringLiteral(" attendu(s). Le fournisseur en a-t-il envoyé de trop ?");
        // Marked after the limit check, so a refused first scan keeps the prefilled value. From
        // here on scans add to whatever the field holds, including a number corrected by hand.
        m_countedByScan.insert(product.id);
        field->setText(formatQuantity(current + 1));
        return product.name + QStringLiteral(" : ") + formatQuantity(current + 1) + QStringLiteral(" reçu(s) sur ")
            + formatQuantity(reste) + QStringLiteral(" attendu(s).");
    }
    const CodeTrouve& first = hits.first();
    // Nothing here is counted; the loops pick the most useful explanation, with parts taking
    // precedence over variants.
    for (const CodeTrouve& hit : hits)
        if (hit.partie)
            return first.libelle()
                + QStringLiteral(" : un produit composé se reçoit en ensembles complets, pas en morceaux. Comptez "
                                 "les ensembles à la main.");
    for (const CodeTrouve& hit : hits)
        if (hit.variante)
            return first.libelle()
                + QStringLiteral(" : les déclinaisons ne se commandent pas par une commande fournisseur, elles ne "
                                 "se réceptionnent pas ici.");
    // A fully received product has no line in m_lignes, so it cannot be told apart here from one
    // that was never ordered.
    return QStringLiteral("« ") + first.produit.name
        + QStringLiteral(" » n’est pas dans cette commande, ou déjà reçu en entier.");
}

QCoro::Task<> ReceiveOrderScreen::enregistrer()
{
    // The flag is tested first, so a second press during a save neither validates nor sends again.
    if (m_saving || !validerEtMontrer(m_form))
        co_return;
    QHash<QString, double> received;
    QHash<QString, double> damaged;
    bool any = false;
    // Totals are sent, not just this delivery. With 6 received and 1 damaged earlier, entering 4
    // received of which 1 damaged sends 4 - 1 + 6 = 9 received and 1 + 1 = 2 damaged. The
    // validators keep r - d from going below zero.
    for (const SupplierOrderLine& line : m_lignes) {
        const double r = valeur(m_received.value(line.productId));
        const double d = valeur(m_damaged.value(line.productId));
        // Judged on the entered numbers, because the totals may be above zero from earlier
        // deliveries alone.
        any = any || r > 0 || d > 0;
        // Damaged items arrived but are not received: they stay to be received.
        received.insert(line.productId, r - d + line.receivedQuantity);
        damaged.insert(line.productId, line.damagedQuantity + d);
    }
    if (!any) {
        m_actions->setErrorMessage(QStringLiteral("Indiquez au moins un produit reçu, ou revenez en arrière."));
        co_return;
    }
    const ScreenGuard guard(this);
    // The catalogue refresh runs even if the screen closes meanwhile: keep what it needs.
    ProviderContainer& container = m_container;
    const QString shopId = m_shop.id;
    m_saving = true;
    supplier_ui::envoiCommence(m_button, m_actions);
    std::exception_ptr failure;
    try {
        auto receiving
            = container.read(supplierRepositoryProvider).receivePartially(shopId, m_order, received, damaged);
        co_await std::move(receiving);
    } catch (...) {
        // Kept for later: the error may be shown only once the screen is known to be still there.
        failure = std::current_exception();
    }
    // Refreshed only after a recorded reception. A failure here is ignored, since the reception
    // itself is already saved and must not be reported as failed.
    if (!failure) {
        try {
            auto refreshing = container.read(catalogueDesCommandesProvider).rafraichir(shopId);
            co_await std::move(refreshing);
        } catch (...) {
        }
    }
    // Past this point members and widgets are used, so a closed screen has to stop here; the steps
    // since the first wait used only locals.
    if (!guard.alive())
        co_return;
    if (failure) {
        // Released on failure only, to allow a retry. After success it stays set, so the same
        // reception cannot be sent twice while the screen closes.
        m_saving = false;
        finDEnvoi(m_button, m_actions, failure, QStringLiteral("Enregistrement impossible. Réessayez."));
        emit enregistrementTermine();
        co_return;
    }
    supplier_ui::annoncer(this, QStringLiteral("Réception enregistrée."));
    emit enregistrementTermine();
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, true);
}

#include "moc_receive_order_screen.cpp"
