/*
 * Shows whether the shop's money will last 30 days, from a balance typed by the user and a
 * forecast read from a repository. The state lives in the screen's fields and `render()` rebuilds
 * the whole body from them, so handlers change the fields first and redraw after. `load()` shows
 * the stored balance and the cached forecast, then asks for a fresh one. `saveBalance()` stores
 * the amount before showing it as the balance. The scenario choice and the change button put off
 * their redraw, because it deletes the widget just clicked.
 */
#include "features/dashboard/presentation/cash_forecast_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/presentation/customer_screen_kit.h"
#include "features/dashboard/data/cash_forecast_providers.h"
#include "features/dashboard/domain/cash_forecast_reading.h"
#include "features/dashboard/presentation/cash_forecast_sections.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/ecran_lie.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Name of the linked customer screen. `buildBody` looks it up to decide whether names can be
// opened and `openCustomer` opens it, so both must use this one constant.
const QString fiche = QStringLiteral("fiche-client");

QLabel* nommeCashForecast(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    return label;
}

// A highlighted note with an information icon.
QWidget* notice(const QString& text)
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("prevision-historique-court"));
    box->setStyleSheet(
        QStringLiteral("#prevision-historique-court { background: #E3F2FD; border-radius: 12px; margin: 4px; }"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::info, AppColors::filterBlue, 22).pixmap(22, 22));
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(styledLabel(text, TextRole::bodyMedium), 1);
    return box;
}

// Wording for a short sales history. Zero or a negative count reads as no past sales at all; 3
// gives "n’a que 3 jour(s) de ventes".
QString texteDuHistorique(int historyDays)
{
    if (historyDays <= 0)
        return QStringLiteral(
            "Votre boutique n’a pas encore de ventes passées : le calcul sera plus juste au fil des jours.");
    return QStringLiteral("Votre boutique n’a que ") + QString::number(historyDays)
        + QStringLiteral(" jour(s) de ventes : le calcul est encore peu sûr.");
}

} // namespace

// The refresh action and the body layout must exist before the first `render()`, which uses both.
CashForecastScreen::CashForecastScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("cash-forecast-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Mon argent dans 30 jours"));
    m_refresh = bar->addRefreshAction(QStringLiteral("prevision-actualiser"), [this] { load(); });
    layout->addWidget(bar);
    m_bodyLayout = colonneDuCorps(layout);
    m_bodyLayout->setSpacing(0);
    layout->addWidget(new MenuPrincipal(m_container, QVariant::fromValue(m_shop), SectionMenu::plus));

    render();
    // Loading waits for the event loop, so whoever creates the screen has time to connect to
    // `chargementTermine` before it can be emitted. With `this` as context, the call is dropped if
    // the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Runs in two stages with a redraw after each: what is stored on the device side of the repository
// first, then the fetch. `chargementTermine` comes after the last redraw, whether the fetch
// succeeded or threw a standard exception.
QCoro::Task<> CashForecastScreen::load()
{
    const ScreenGuard guard(this);
    // Lives in the coroutine's frame, so the id stays valid across the suspensions.
    const QString shopId = m_shop.id;
    m_loading = true;
    m_error.reset();
    render();

    auto readingBalance = m_container.read(cashForecastRepositoryProvider).startingBalance(shopId);
    const std::optional<StartingBalance> balance = co_await guard(readingBalance);
    auto readingCopy = m_container.read(cashForecastRepositoryProvider).cached(shopId);
    const std::optional<CachedResult<CashForecast>> copy = co_await guard(readingCopy);
    // With no stored balance the fields keep what they had, rather than being emptied.
    if (balance) {
        m_startingBalance = balance->amount;
        m_balanceDate = balance->savedAt;
    }
    // A cached copy ends the waiting state at once. It is marked as cached with its date, which
    // makes `render()` put the stale data banner above it.
    if (copy) {
        m_forecast = copy->data;
        m_fromCache = true;
        m_syncedAt = copy->syncedAt;
        m_loading = false;
    }
    render();

    std::optional<CachedResult<CashForecast>> fresh;
    // The failure is kept instead of shown at once, because whether it matters depends on there
    // being a forecast to display.
    std::exception_ptr failure;
    try {
        auto fetching = m_container.read(cashForecastRepositoryProvider).fetch(shopId);
        fresh = co_await guard(fetching);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // A successful fetch may itself answer from the cache, so the flag is copied from the result
    // and not assumed false. After a failure, a forecast already held stays on screen without a
    // message; the error text is for a screen that has nothing else to show.
    if (fresh) {
        m_forecast = fresh->data;
        m_fromCache = fresh->fromCache;
        m_syncedAt = fresh->syncedAt;
    } else if (!m_forecast) {
        m_error = messageOuRepli(failure, QStringLiteral("Impossible de charger le calcul pour le moment."));
    }
    m_loading = false;
    render();
    emit chargementTermine();
}

// Opens the form with the current balance, or empty if there is none. The text must be set before
// `render()`, which fills the new field from it.
void CashForecastScreen::editBalance()
{
    // The 'f' format with no decimals writes plain digits. Qt's default would turn 1500000 into
    // "1.5e+06", whose letter and sign the field's validator rejects.
    m_amountText = m_startingBalance ? QString::number(arrondiEntier(*m_startingBalance), 'f', 0) : QString();
    m_editing = true;
    m_inputError.reset();
    render();
}

// Reads `m_amountText`, not the field, since the field is replaced at each redraw. `soldeTraite`
// is emitted on the invalid, failed and saved paths alike, so it means that the attempt is over,
// not that it succeeded.
QCoro::Task<> CashForecastScreen::saveBalance()
{
    const ScreenGuard guard(this);
    const std::optional<double> amount = lireNombreSaisi(m_amountText);
    // Text that gives no number never reaches the repository; the redraw shows the message under
    // the field, with the text kept.
    if (!amount) {
        m_inputError = QStringLiteral("Entrez un montant, par exemple 150000.");
        render();
        emit soldeTraite();
        co_return;
    }
    try {
        auto saving = m_container.read(cashForecastRepositoryProvider).saveStartingBalance(m_shop.id, *amount);
        co_await guard(saving);
    } catch (const std::exception&) {
        // The form stays open with what was typed.
        emit soldeTraite();
        co_return;
    }
    // Changed after the save has returned, so a failed save leaves the former balance in place. No
    // new fetch is needed: the redraw combines the forecast already held with the new amount.
    m_startingBalance = *amount;
    m_balanceDate = clockOf(m_container).now();
    m_editing = false;
    m_inputError.reset();
    render();
    emit soldeTraite();
}

// The forecast entry carries just an id, a name and perhaps a phone number, so a minimal customer
// is built from them for the linked screen. A missing phone becomes an empty string.
void CashForecastScreen::openCustomer(const ForecastToCollect& entry)
{
    const Customer customer = customer_ui::clientMinimal(
        entry.customerId, m_shop.id, entry.name, entry.phone.value_or(QString()), clockOf(m_container).now());
    ouvrirLEcranLie(m_container, this, fiche,
        { { QStringLiteral("shop"), QVariant::fromValue(m_shop) },
            { QStringLiteral("customer"), QVariant::fromValue(customer) } });
}

// Replaces the whole body instead of updating its widgets. What must survive a redraw, such as the
// typed amount or the chosen scenario, therefore has to be kept in a field of the screen.
void CashForecastScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    if (m_body) {
        // The old body leaves the layout and is hidden at once, so the two never show together.
        // Its deletion is left to the event loop because a signal from one of its widgets may
        // still be running, as when the save button leads here.
        m_bodyLayout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The banner needs a forecast on display, a cached origin and a known date; the date is
    // dereferenced below.
    if (m_forecast && m_fromCache && m_syncedAt) {
        auto* banner = new QWidget;
        auto* b = new QVBoxLayout(banner);
        b->setContentsMargins(16, 8, 16, 0);
        b->addWidget(new StaleDataBanner(*m_syncedAt));
        layout->addWidget(banner);
    }
    layout->addWidget(buildBody(), 1);
    m_body = body;
    m_bodyLayout->addWidget(m_body);
}

// Without a forecast, gives a busy indicator or a centred message. With one, the balance card
// comes first, and the sections that depend on the balance are added once there is one.
QWidget* CashForecastScreen::buildBody()
{
    if (!m_forecast) {
        auto* centre = new QWidget;
        auto* l = new QVBoxLayout(centre);
        if (m_loading) {
            l->addWidget(new BusyIndicator(36, AppColors::primary), 0, Qt::AlignCenter);
        } else {
            QLabel* text = styledLabel(m_error.value_or(QStringLiteral("Aucun calcul disponible.")),
                TextRole::bodyLarge, AppColors::onSurfaceVariant);
            text->setObjectName(QStringLiteral("prevision-erreur"));
            text->setAlignment(Qt::AlignCenter);
            l->addWidget(text, 0, Qt::AlignCenter);
        }
        return centre;
    }
    const CashForecast& forecast = *m_forecast;
    // Made anew at each redraw with the current time, so the sections and the balance card's
    // warning rest on the same balance, date and clock reading.
    const CashForecastReading reading(forecast, m_startingBalance, m_balanceDate, clockOf(m_container).now());

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("prevision-contenu"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(16);
    column->addWidget(balanceCard(forecast, reading.balanceOlderThanForecast()));
    // Fewer than 7 days of sales brings the warning: 6 shows it, 7 does not.
    if (forecast.historyDays < 7)
        column->addWidget(notice(texteDuHistorique(forecast.historyDays)));
    if (m_startingBalance) {
        // The callbacks below are handed to other widgets and to timers, so they hold a guarded
        // pointer that turns null if the screen is destroyed.
        QPointer<CashForecastScreen> self(this);
        // A section may be null when it has nothing to show; it is then skipped.
        const auto add = [column](QWidget* section) {
            if (section)
                column->addWidget(section);
        };
        add(prevision::verdict(reading));
        add(prevision::scenarioToggle(m_scenario, [self](ForecastScenario chosen) {
            if (!self)
                return;
            self->m_scenario = chosen;
            // After the chip's own click has ended: the redraw deletes it.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->render();
            });
        }));
        add(prevision::summary(reading, m_scenario));
        add(prevision::semaines(reading, m_scenario));
        add(prevision::chart(reading, m_scenario));
        // Stays empty when no customer screen is registered, so `whatToDo` is told that entries
        // cannot be opened.
        std::function<void(ForecastToCollect)> onOpen;
        if (m_container.read(registreDuMenuProvider).ecranLie(fiche))
            onOpen = [self](const ForecastToCollect& entry) {
                if (self)
                    self->openCustomer(entry);
            };
        add(prevision::whatToDo(reading, onOpen));
    }
    // These two need the forecast alone, so they appear even before a balance is entered.
    column->addWidget(prevision::obligations(forecast));
    column->addWidget(prevision::howItWorks(forecast));
    column->addStretch();

    auto* scroll = ColonneDeFormulaire::defilante(content, 760);
    scroll->setObjectName(QStringLiteral("prevision-liste"));
    // Each redraw creates a new scroll area, so it has to be handed over again here.
    m_position.suivre(scroll);
    return scroll;
}

// Two faces of one card: the form while editing or as long as no balance is known, otherwise the
// amount with its date and a button to change it. `stale` affects the second face alone.
QWidget* CashForecastScreen::balanceCard(const CashForecast& forecast, bool stale)
{
    auto* card = new Carte;
    card->setObjectName(QStringLiteral("prevision-carte-solde"));
    QVBoxLayout* body = card->body();
    QPointer<CashForecastScreen> self(this);
    if (m_editing || !m_startingBalance) {
        body->addWidget(styledLabel(QStringLiteral("Votre argent va-t-il tenir ?"), TextRole::titleLarge));
        body->addWidget(styledLabel(QStringLiteral("On regarde vos ventes, vos dépenses, vos factures et vos clients "
                                                   "pour vous dire si votre argent va tenir pendant 30 jours."),
            TextRole::bodyMedium, prevision::gris));
        body->addSpacing(8);
        body->addWidget(styledLabel(QStringLiteral("Combien avez-vous d’argent en ce moment ?"), TextRole::titleSmall));
        body->addWidget(styledLabel(QStringLiteral("Comptez ensemble : la caisse, le Mobile Money et la banque."),
            TextRole::bodySmall, prevision::gris));
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        // Starts from the stored text, and each change is written back to it, so a redraw in the
        // middle of typing does not lose the amount.
        auto* field = new QLineEdit(m_amountText);
        field->setObjectName(QStringLiteral("prevision-solde"));
        // Limits typing to digits, spaces, commas and dots; whether they form a number is decided
        // on saving. An empty field also matches, so Enter on it still reaches `saveBalance()` and
        // brings up the message.
        field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ,.]*")), field));
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        field->setProperty("error", m_inputError.has_value());
        connect(field, &QLineEdit::textChanged, this, [this](const QString& text) { m_amountText = text; });
        connect(field, &QLineEdit::returnPressed, this, [this] { saveBalance(); });
        row->addWidget(field, 1);
        row->addWidget(styledLabel(deviseEcrite(forecast.currency), TextRole::bodyLarge, prevision::gris));
        body->addLayout(row);
        if (m_inputError) {
            auto* error = new AppErrorText(*m_inputError);
            error->setObjectName(QStringLiteral("prevision-solde-erreur"));
            body->addWidget(error);
        }
        auto* save = new QPushButton(QStringLiteral("Voir si mon argent va tenir"));
        save->setObjectName(QStringLiteral("prevision-solde-valider"));
        save->setMinimumHeight(48);
        save->setCursor(Qt::PointingHandCursor);
        connect(save, &QPushButton::clicked, this, [this] { saveBalance(); });
        body->addWidget(save);
        // Focus waits for the event loop because the field is not yet placed in the screen. A
        // first visit without a balance does not take the focus. The field is the timer's context,
        // so nothing runs if it is deleted before.
        if (m_editing || m_inputError)
            QTimer::singleShot(0, field, [field] { field->setFocus(); });
        return card;
    }
    auto* row = new QHBoxLayout;
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(styledLabel(QStringLiteral("Votre argent en ce moment"), TextRole::labelLarge, prevision::gris));
    texts->addWidget(nommeCashForecast(
        styledLabel(formatMoneyWhole(*m_startingBalance, forecast.currency), TextRole::headlineMedium),
        QStringLiteral("prevision-solde-affiche")));
    // The balance can be known without its date; the line is then left out.
    if (m_balanceDate)
        texts->addWidget(styledLabel(QStringLiteral("vous l’avez indiqué le ") + formatDate(*m_balanceDate),
            TextRole::bodySmall, prevision::gris));
    if (stale)
        texts->addWidget(nommeCashForecast(
            styledLabel(
                QStringLiteral("Ce montant n’est plus récent : mettez-le à jour pour que le calcul soit juste."),
                TextRole::bodySmall, prevision::orange),
            QStringLiteral("prevision-solde-ancien")));
    row->addLayout(texts, 1);
    auto* change = new QPushButton(QStringLiteral("Changer"));
    change->setObjectName(QStringLiteral("prevision-solde-modifier"));
    change->setProperty("variant", "text");
    change->setCursor(Qt::PointingHandCursor);
    connect(change, &QPushButton::clicked, this, [this] {
        // After the button's own click has ended: the redraw deletes it.
        QTimer::singleShot(0, this, [this] { editBalance(); });
    });
    row->addWidget(change, 0, Qt::AlignTop);
    body->addLayout(row);
    return card;
}

#include "moc_cash_forecast_screen.cpp"
