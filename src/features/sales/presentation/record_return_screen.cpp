/*
 * Lets the user say how much of each line of a sale comes back, in what state, and what becomes of
 * the money, then sends it to the sales repository. Taps go through step, setDamaged or setOutcome
 * into m_return, which holds the selection and answers for its limits and amounts. After a step or
 * a new outcome, render throws the content away and builds it again from m_return, m_error and
 * m_busy. enregistrer closes the screen on success; on failure it leaves it open with the
 * selection kept, ready to be sent again.
 */
#include "features/sales/presentation/record_return_screen.h"

#include "core/formatting/money_format.h"
#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/catalog/data/catalog_providers.h"
#include "features/sales/data/sales_providers.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/typed_changes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUuid>
#include <QVBoxLayout>

namespace {

QString nomDeLigne(const SaleLineItem& line)
{
    // A missing name and an empty one both become "Article", so the name is dereferenced only when
    // it is present and not empty.
    const QString name = line.productName.value_or(QString()).isEmpty() ? QStringLiteral("Article") : *line.productName;
    return line.variantLabel ? name + QStringLiteral(" — ") + *line.variantLabel : name;
}

// Fallback for a server error without a message to show, and for exceptions that are neither
// HttpError nor StateError.
const QString echec = QStringLiteral("Enregistrement impossible. Réessayez.");

} // namespace

// m_button lives outside m_content, so render updates it instead of rebuilding it. It stays null
// when the sale has no line left to bring back, which is why render tests it, and it must exist
// before the first render sets its label.
RecordReturnScreen::RecordReturnScreen(ProviderContainer& container, Shop shop, Sale sale, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_return(std::move(sale)),
      m_returnId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    setObjectName(QStringLiteral("retour-client"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Retour client")));
    auto* inner = new QWidget;
    m_column = new QVBoxLayout(inner);
    m_column->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(ColonneDeFormulaire::defilante(inner), 1);
    if (!m_return.lignes().isEmpty()) {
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

void RecordReturnScreen::step(int saleLine, int direction)
{
    // A step that m_return refuses neither marks the screen as changed nor redraws it.
    if (m_busy || !m_return.step(saleLine, direction))
        return;
    // The steppers are buttons: they say themselves that something was changed.
    TypedChanges::mark(this);
    // The quantity, the line amount, both stepper buttons and the total on the main button depend
    // on the step, so all are redrawn together.
    render();
}

void RecordReturnScreen::setDamaged(int saleLine, bool damaged)
{
    // No render: the checkbox that calls this already shows its new state. The flag is kept in
    // m_return, from which a later render sets the box again.
    m_return.setDamaged(saleLine, damaged);
}

void RecordReturnScreen::setOutcome(ReturnOutcome outcome)
{
    m_return.setOutcome(outcome);
    render();
}

QCoro::Task<> RecordReturnScreen::enregistrer()
{
    if (m_busy)
        co_return;
    const QList<ReturnedItem> items = m_return.returnedItems();
    // An empty selection ends here, before m_busy is set, so the buttons stay usable. The signal
    // is still emitted, since this counts as an attempt.
    if (items.isEmpty()) {
        m_error = QStringLiteral("Indiquez ce que le client rapporte.");
        render();
        emit attemptFinished();
        co_return;
    }
    const ScreenGuard guard(this);
    // Set before the wait so that a second call returns at once; the render that follows disables
    // the steppers and shows the button as loading.
    m_busy = true;
    m_error.reset();
    render();
    // The refresh after the return runs even when the screen has gone by then.
    ProviderContainer& container = m_container;
    // Copied, like the container reference above, because m_shop goes away with the screen while
    // this coroutine may still be waiting.
    const QString shopId = m_shop.id;
    std::optional<QString> error;
    try {
        auto recording = container.read(salesRepositoryProvider)
                             .recordReturn(items, m_return.outcome(), m_returnId, m_return.sale().id, shopId);
        // Awaited without the guard, so the code after it still runs when the screen has closed;
        // alive() is tested further down, before members are used again.
        co_await std::move(recording);
        // The stock the return put back shows at the counter; a failed refresh waits for the next one.
        auto refreshing = [](CatalogRepository& catalog, QString shopId) -> QCoro::Task<> {
            auto reading = catalog.refreshFromBackend(shopId, true);
            co_await std::move(reading);
        }(container.read(catalogRepositoryProvider), shopId);
        // Handed over rather than awaited, so closing the screen does not wait for the catalogue.
        container.enArrierePlan(std::move(refreshing));
    } catch (const HttpError& failure) {
        // The catch blocks only note the text in a local variable; showing it has to wait until
        // the screen is known to be there.
        error = serverMessageOr(failure, echec);
    } catch (const StateError& failure) {
        error = failure.message();
    } catch (...) {
        error = echec;
    }
    // Past this point members are read and signals emitted, which needs a living screen.
    if (!guard.alive())
        co_return;
    if (!error) {
        // m_busy stays true on this path, so another tap while the screen is closing sends
        // nothing.
        Navigator* navigator = Navigator::of(this);
        emit attemptFinished();
        if (navigator) {
            navigator->showSnackBar({ QStringLiteral("Retour enregistré."), {}, {}, 4000 });
            navigator->close(this, true);
        }
        co_return;
    }
    // State first, then render, then the signal, so that whoever listens finds the error displayed
    // and the button usable again.
    m_error = error;
    m_busy = false;
    render();
    emit attemptFinished();
}

void RecordReturnScreen::render()
{
    // deleteLater, because render often runs inside the click of a button that belongs to the old
    // content; deleting it at once would destroy the sender during its own signal.
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QString currency = m_return.sale().currency;
    column->addWidget(styledLabel(QStringLiteral("Que rapporte le client ?"), TextRole::titleMedium));
    QLabel* hint = styledLabel(QStringLiteral("Indiquez la quantité rapportée pour chaque article. Le reste de la "
                                              "vente ne bouge pas."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    hint->setWordWrap(true);
    column->addWidget(hint);
    if (m_return.lignes().isEmpty()) {
        auto* card = new Carte;
        QLabel* all = styledLabel(
            QStringLiteral("Tout ce que contenait cette vente a déjà été rapporté."), TextRole::bodyMedium);
        all->setObjectName(QStringLiteral("tout-rapporte"));
        all->setWordWrap(true);
        card->body()->addWidget(all);
        column->addWidget(card);
    }
    for (const LigneRapportable& line : m_return.lignes()) {
        const double chosen = m_return.chosen(line.index);
        auto* card = new Carte;
        card->setObjectName(QStringLiteral("ligne-retour-") + QString::number(line.index));
        card->body()->addWidget(styledLabel(nomDeLigne(line.item), TextRole::titleSmall));
        QString detail = QStringLiteral("Acheté ") + formatQuantity(line.item.quantity);
        // With 5 bought and 3 left to return, this reads: bought 5, already returned 2, 3
        // returnable. The unit price is shown only while nothing has come back yet.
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
        minus->setEnabled(m_return.canDecrease(line.index) && !m_busy);
        // The index is copied into the handler, since the loop variable is gone by the time of the
        // click.
        connect(minus, &QPushButton::clicked, this, [this, index = line.index] { step(index, -1); });
        auto* plus = new QPushButton(QStringLiteral("+"));
        plus->setObjectName(QStringLiteral("plus"));
        plus->setEnabled(m_return.canIncrease(line.index) && !m_busy);
        connect(plus, &QPushButton::clicked, this, [this, index = line.index] { step(index, 1); });
        QLabel* quantity = styledLabel(formatQuantity(chosen), TextRole::titleSmall);
        quantity->setObjectName(QStringLiteral("quantite"));
        stepper->addWidget(minus);
        stepper->addWidget(quantity);
        stepper->addWidget(plus);
        stepper->addStretch(1);
        if (chosen > 0) {
            QLabel* amount
                = styledLabel(formatMoneyForDocument(m_return.lineAmount(line.index), currency), TextRole::bodyMedium);
            amount->setObjectName(QStringLiteral("montant-ligne"));
            stepper->addWidget(amount);
        }
        card->body()->addLayout(stepper);
        if (chosen > 0) {
            auto* damaged = new QCheckBox(QStringLiteral("Abîmé, ne pas remettre en vente"));
            damaged->setObjectName(QStringLiteral("abime"));
            // Set before the connection below, so restoring the state does not call setDamaged.
            damaged->setChecked(m_return.damaged(line.index));
            connect(damaged, &QCheckBox::toggled, this, [this, index = line.index](bool on) { setDamaged(index, on); });
            card->body()->addWidget(damaged);
            card->body()->addWidget(styledLabel(
                QStringLiteral("Le client est remboursé pareil."), TextRole::bodySmall, AppColors::warning));
        }
        column->addWidget(card);
    }
    if (!m_return.lignes().isEmpty()) {
        auto* rule = new QFrame;
        rule->setFrameShape(QFrame::HLine);
        column->addWidget(rule);
        column->addWidget(styledLabel(QStringLiteral("Que devient l’argent ?"), TextRole::titleMedium));
        struct Choix
        {
            ReturnOutcome outcome;
            QString title, subtitle, name;
        };
        // Holds the wording only; m_return decides which outcomes are offered and in what order.
        // Each outcome it can offer needs an entry here, because the search result below is
        // dereferenced without comparing it to the end.
        const QList<Choix> all { { ReturnOutcome::refund, QStringLiteral("Remboursé"),
                                     QStringLiteral("Vous lui rendez l’argent."), QStringLiteral("issue-rembourse") },
            { ReturnOutcome::credit, QStringLiteral("Porté en avoir"),
                QStringLiteral("Déduit de ce qu’il vous doit déjà sur cette vente."), QStringLiteral("issue-avoir") },
            { ReturnOutcome::exchange, QStringLiteral("Échange"),
                QStringLiteral("Il repart avec autre chose : enregistrez ensuite la nouvelle vente."),
                QStringLiteral("issue-echange") } };
        QList<Choix> choices;
        for (ReturnOutcome outcome : m_return.possibleOutcomes())
            choices.append(
                *std::find_if(all.cbegin(), all.cend(), [outcome](const Choix& c) { return c.outcome == outcome; }));
        for (const Choix& choice : choices) {
            auto* radio = new QRadioButton(choice.title + QLatin1Char('\n') + choice.subtitle);
            radio->setObjectName(choice.name);
            radio->setChecked(m_return.outcome() == choice.outcome);
            // clicked fires on a user's action, while toggled would also fire for the button that
            // loses its mark when another is chosen.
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
        // With nothing chosen the amount is 0 and the plain label returns; otherwise the label
        // carries the amount, in the sale's currency.
        const double amount = m_return.amount();
        m_button->setLabel(amount > 0
                ? QString(QStringLiteral("Enregistrer — ") + formatMoneyForDocument(amount, currency))
                : QStringLiteral("Enregistrer le retour"));
        m_button->setLoading(m_busy);
    }
}

#include "moc_record_return_screen.cpp"
