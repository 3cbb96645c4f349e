#include "features/sales/presentation/record_return_screen.h"

#include "core/errors/app_errors.h"
#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/sales/data/sales_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/typed_changes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

namespace {

constexpr double epsilon = 1e-9;

bool memeArticleRetour(const SaleLineItem& line, const ReturnedItem& item)
{
    return line.productId == item.productId && line.variantId == item.variantId && line.partId == item.partId;
}

QString nomDeLigne(const SaleLineItem& line)
{
    const QString name = line.productName.value_or(QString()).isEmpty() ? QStringLiteral("Article") : *line.productName;
    return line.variantLabel ? name + QStringLiteral(" — ") + *line.variantLabel : name;
}

const QString echec = QStringLiteral("Enregistrement impossible. Réessayez.");

} // namespace

QList<LigneRapportable> lignesRapportables(const Sale& sale)
{
    // What already came back of each line, earlier returns served to the article's lines in sale order.
    QList<double> returned(sale.items.size(), 0.0);
    for (int i = 0; i < sale.items.size(); ++i) {
        bool first = true;
        for (int j = 0; j < i; ++j)
            if (memeArticleRetour(sale.items[j],
                    ReturnedItem { sale.items[i].productId, sale.items[i].variantId, sale.items[i].partId, 0, false }))
                first = false;
        if (!first)
            continue;
        double left = 0;
        for (const SaleReturn& saleReturn : sale.returns)
            for (const ReturnedItem& item : saleReturn.items)
                if (memeArticleRetour(sale.items[i], item))
                    left += item.quantity;
        for (int j = i; j < sale.items.size() && left > epsilon; ++j) {
            const SaleLineItem& line = sale.items[j];
            if (!memeArticleRetour(line,
                    ReturnedItem { sale.items[i].productId, sale.items[i].variantId, sale.items[i].partId, 0, false }))
                continue;
            returned[j] = std::min(line.quantity, left);
            left -= returned[j];
        }
    }
    QList<LigneRapportable> lines;
    for (int i = 0; i < sale.items.size(); ++i) {
        const double remaining = std::max(sale.items[i].quantity - returned[i], 0.0);
        if (remaining > epsilon)
            lines.append({ i, sale.items[i], returned[i], remaining });
    }
    return lines;
}

RecordReturnScreen::RecordReturnScreen(ProviderContainer& container, Shop shop, Sale sale, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_sale(std::move(sale)),
      m_lignes(lignesRapportables(m_sale)),
      m_returnId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("retour-client"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Retour client")));
    auto* inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(ColonneDeFormulaire::defilante(inner), 1);
    if (!m_lignes.isEmpty()) {
        m_button = new LoadingFilledButton(QStringLiteral("Enregistrer le retour"), [this] { enregistrer(); });
        m_button->setObjectName(QStringLiteral("enregistrer-retour"));
        auto* bottom = new QWidget;
        auto* bottomLayout = new QVBoxLayout(bottom);
        bottomLayout->setContentsMargins(16, 8, 16, 16);
        bottomLayout->addWidget(m_button);
        layout->addWidget(new ColonneDeFormulaire(bottom));
    }
    render();
}

double RecordReturnScreen::prorata(double amount) const
{
    if (m_sale.subtotal > 0 && m_sale.totalAmount != m_sale.subtotal)
        return amount * m_sale.totalAmount / m_sale.subtotal;
    return amount;
}

double RecordReturnScreen::montant() const
{
    double sum = 0;
    for (const LigneRapportable& line : m_lignes)
        sum += line.item.unitPrice * m_quantities.value(line.index);
    return prorata(sum);
}

void RecordReturnScreen::step(int saleLine, int direction)
{
    const auto found = std::find_if(
        m_lignes.cbegin(), m_lignes.cend(), [saleLine](const LigneRapportable& l) { return l.index == saleLine; });
    if (found == m_lignes.cend() || m_busy)
        return;
    const double current = m_quantities.value(saleLine);
    // Whole steps; the last one up stops exactly at a fractional remainder.
    const double next = direction > 0 ? std::min(current + 1, found->restant) : std::max(current - 1, 0.0);
    if (!m_order.contains(saleLine))
        m_order.append(saleLine);
    m_quantities[saleLine] = next;
    // The steppers are buttons: they say themselves that something was changed.
    TypedChanges::mark(this);
    render();
}

void RecordReturnScreen::setDamaged(int saleLine, bool damaged)
{
    m_damaged[saleLine] = damaged;
}

void RecordReturnScreen::setOutcome(ReturnOutcome outcome)
{
    m_outcome = outcome;
    render();
}

QCoro::Task<> RecordReturnScreen::enregistrer()
{
    if (m_busy)
        co_return;
    QList<ReturnedItem> items;
    for (int index : std::as_const(m_order)) {
        const double quantity = m_quantities.value(index);
        if (quantity <= 0)
            continue;
        const SaleLineItem& line = m_sale.items[index];
        items.append({ line.productId, line.variantId, line.partId, quantity, m_damaged.value(index, false) });
    }
    if (items.isEmpty()) {
        m_error = QStringLiteral("Indiquez ce que le client rapporte.");
        render();
        emit attemptFinished();
        co_return;
    }
    QPointer<RecordReturnScreen> self(this);
    m_busy = true;
    m_error.reset();
    render();
    try {
        auto recording = m_container.read(salesRepositoryProvider)
                             .recordReturn(items, m_outcome, m_returnId, m_sale.id, m_shop.id);
        co_await std::move(recording);
        // The stock the return put back shows at the counter; a failed refresh waits for the next one.
        auto refreshing = [](CatalogRepository& catalog, QString shopId) -> QCoro::Task<> {
            auto reading = catalog.refreshFromBackend(shopId, true);
            co_await std::move(reading);
        }(m_container.read(catalogRepositoryProvider), m_shop.id);
        m_container.enArrierePlan(std::move(refreshing));
        if (!self)
            co_return;
        Navigator* navigator = Navigator::of(this);
        emit attemptFinished();
        if (navigator) {
            navigator->showSnackBar({ QStringLiteral("Retour enregistré."), {}, {}, 4000 });
            navigator->close(this, true);
        }
        co_return;
    } catch (const HttpError& error) {
        if (self)
            m_error = serverMessageOr(error, echec);
    } catch (const StateError& error) {
        if (self)
            m_error = error.message();
    } catch (const std::exception&) {
        if (self)
            m_error = echec;
    }
    if (!self)
        co_return;
    m_busy = false;
    render();
    emit attemptFinished();
}

void RecordReturnScreen::render()
{
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString currency = m_sale.currency;
    column->addWidget(styledLabel(QStringLiteral("Que rapporte le client ?"), TextRole::titleMedium));
    QLabel* hint = styledLabel(QStringLiteral("Indiquez la quantité rapportée pour chaque article. Le reste de la "
                                              "vente ne bouge pas."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    hint->setWordWrap(true);
    column->addWidget(hint);
    if (m_lignes.isEmpty()) {
        auto* card = new Carte;
        QLabel* all = styledLabel(
            QStringLiteral("Tout ce que contenait cette vente a déjà été rapporté."), TextRole::bodyMedium);
        all->setObjectName(QStringLiteral("tout-rapporte"));
        all->setWordWrap(true);
        card->body()->addWidget(all);
        column->addWidget(card);
    }
    for (const LigneRapportable& line : std::as_const(m_lignes)) {
        const double chosen = m_quantities.value(line.index);
        auto* card = new Carte;
        card->setObjectName(QStringLiteral("ligne-retour-") + QString::number(line.index));
        card->body()->addWidget(styledLabel(nomDeLigne(line.item), TextRole::titleSmall));
        QString detail = QStringLiteral("Acheté ") + formatQuantity(line.item.quantity);
        if (line.restant != line.item.quantity)
            detail += QStringLiteral(" · déjà rapporté ") + formatQuantity(line.item.quantity - line.restant)
                + QStringLiteral(" · ") + formatQuantity(line.restant) + QStringLiteral(" rapportable");
        else
            detail += QStringLiteral(" à ") + formatMoneyForDocument(line.item.unitPrice, currency);
        QLabel* grey = styledLabel(detail, TextRole::bodySmall, AppColors::onSurfaceVariant);
        grey->setObjectName(QStringLiteral("detail"));
        card->body()->addWidget(grey);
        auto* stepper = new QHBoxLayout;
        auto* minus = new QPushButton(QStringLiteral("−"));
        minus->setObjectName(QStringLiteral("moins"));
        minus->setEnabled(chosen > 0 && !m_busy);
        connect(minus, &QPushButton::clicked, this, [this, index = line.index] { step(index, -1); });
        auto* plus = new QPushButton(QStringLiteral("+"));
        plus->setObjectName(QStringLiteral("plus"));
        plus->setEnabled(chosen < line.restant - epsilon && !m_busy);
        connect(plus, &QPushButton::clicked, this, [this, index = line.index] { step(index, 1); });
        QLabel* quantity = styledLabel(formatQuantity(chosen), TextRole::titleSmall);
        quantity->setObjectName(QStringLiteral("quantite"));
        stepper->addWidget(minus);
        stepper->addWidget(quantity);
        stepper->addWidget(plus);
        stepper->addStretch(1);
        if (chosen > 0) {
            QLabel* amount = styledLabel(
                formatMoneyForDocument(prorata(line.item.unitPrice * chosen), currency), TextRole::bodyMedium);
            amount->setObjectName(QStringLiteral("montant-ligne"));
            stepper->addWidget(amount);
        }
        card->body()->addLayout(stepper);
        if (chosen > 0) {
            auto* damaged = new QCheckBox(QStringLiteral("Abîmé, ne pas remettre en vente"));
            damaged->setObjectName(QStringLiteral("abime"));
            damaged->setChecked(m_damaged.value(line.index, false));
            connect(damaged, &QCheckBox::toggled, this, [this, index = line.index](bool on) { setDamaged(index, on); });
            card->body()->addWidget(damaged);
            card->body()->addWidget(styledLabel(
                QStringLiteral("Le client est remboursé pareil."), TextRole::bodySmall, AppColors::warning));
        }
        column->addWidget(card);
    }
    if (!m_lignes.isEmpty()) {
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        column->addWidget(rule);
        column->addWidget(styledLabel(QStringLiteral("Que devient l’argent ?"), TextRole::titleMedium));
        struct Choix
        {
            ReturnOutcome outcome;
            QString title, subtitle, name;
        };
        QList<Choix> choices { { ReturnOutcome::refund, QStringLiteral("Remboursé"),
            QStringLiteral("Vous lui rendez l’argent."), QStringLiteral("issue-rembourse") } };
        if (m_sale.amountDue > 0)
            choices.append({ ReturnOutcome::credit, QStringLiteral("Porté en avoir"),
                QStringLiteral("Déduit de ce qu’il vous doit déjà sur cette vente."), QStringLiteral("issue-avoir") });
        choices.append({ ReturnOutcome::exchange, QStringLiteral("Échange"),
            QStringLiteral("Il repart avec autre chose : enregistrez ensuite la nouvelle vente."),
            QStringLiteral("issue-echange") });
        for (const Choix& choice : choices) {
            auto* radio = new QRadioButton(choice.title + QLatin1Char('\n') + choice.subtitle);
            radio->setObjectName(choice.name);
            radio->setChecked(m_outcome == choice.outcome);
            connect(radio, &QRadioButton::clicked, this, [this, outcome = choice.outcome] { setOutcome(outcome); });
            column->addWidget(radio);
        }
    }
    if (m_error) {
        QLabel* error = styledLabel(*m_error, TextRole::bodyMedium, AppColors::error);
        error->setObjectName(QStringLiteral("erreur-retour"));
        error->setWordWrap(true);
        column->addWidget(error);
    }
    column->addStretch(1);
    m_column->addWidget(m_content);
    if (m_button) {
        const double amount = montant();
        m_button->setLabel(amount > 0
                ? QString(QStringLiteral("Enregistrer — ") + formatMoneyForDocument(amount, currency))
                : QStringLiteral("Enregistrer le retour"));
        m_button->setLoading(m_busy);
    }
}

#include "moc_record_return_screen.cpp"
