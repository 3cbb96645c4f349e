/*
 * Shows what a shop's customers owe: a header of totals and filter chips above one card per
 * debtor. State lives in the members, and render() rebuilds the whole body from them after a
 * change instead of updating widgets in place. load() asks the repository while montrerLaCopie()
 * reads the phone's copy alongside, and m_lecture decides which of the two may still be shown.
 * Sync ticks and recorded reminders change the same m_data without going through the loading
 * state.
 */
#include "features/customer/presentation/receivables_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/formatting/pluriel.h"
#include "core/formatting/taux_format.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/domain/reminder_message.h"
#include "features/customer/presentation/customer_screen_kit.h"
#include "features/customer/presentation/reminder_actions.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/fond_arrondi.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/status_chip.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/texte_ajuste.h"
#include "shared/widgets/tuile_avatar.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

using customer_ui::texte;

namespace {

// high leaves the switch for the final return, which also covers a value outside the enum.
QColor couleurDuRisque(DebtRisk risk)
{
    switch (risk) {
    case DebtRisk::low:
        return AppColors::primary;
    case DebtRisk::medium:
        return AppColors::warning;
    case DebtRisk::high:
        break;
    }
    return AppColors::error;
}

// A figure card: a dot of its colour beside the title, the figure large in that colour, a grey line.
QWidget* kpiCard(
    const QString& title, const QString& figure, const QString& line, const QColor& color, const QString& name)
{
    auto* card = new Carte;
    card->setObjectName(name);
    auto* head = new QHBoxLayout;
    auto* dot = new QLabel;
    dot->setFixedSize(10, 10);
    // A radius of half the 10-pixel side turns the square label into a disc.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;").arg(color.name()));
    head->addWidget(dot);
    head->addWidget(styledLabel(title, TextRole::labelLarge), 1);
    card->body()->addLayout(head);
    card->body()->addWidget(new TexteAjuste(figure, AppTypography::font(24, 800), color));
    card->body()->addWidget(texte(line, AppColors::neutralGrey, true));
    return card;
}

// Side by side from 300 logical pixels, else one above the other.
class RangeeDeCartes : public QWidget
{
public:
    RangeeDeCartes()
    {
        m_layout = new QBoxLayout(QBoxLayout::LeftToRight, this);
        m_layout->setContentsMargins(0, 0, 0, 0);
    }
    // An equal stretch factor shares the width evenly between the cards, and a lone card takes the
    // whole row, as happens with partial data.
    void add(QWidget* card) { m_layout->addWidget(card, 1); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        // The width tested is the row's own, not the window's: at 299 the cards stack, at 300 they
        // stand side by side.
        m_layout->setDirection(event->size().width() >= 300 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
        QWidget::resizeEvent(event);
    }

private:
    QBoxLayout* m_layout;
};

// The ageing bar: one rounded strip, a segment per bucket holding money.
class BarreDeVieillissement : public QWidget
{
public:
    // The weights need not add up to 1000, since painting divides by their real sum.
    explicit BarreDeVieillissement(QList<QPair<AgingBucket, int>> segments) : m_segments(std::move(segments))
    {
        setObjectName(QStringLiteral("barre-vieillissement"));
        setFixedHeight(12);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        int total = 0;
        for (const auto& s : m_segments)
            total += s.second;
        // Covers an empty list as well as zero weights: nothing is painted and the division below
        // never meets a zero.
        if (total <= 0)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The radius of 6 is half the fixed height of 12, so the strip ends in half circles.
        // Clipping lets each segment stay a plain rectangle while only the outer ends look round.
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 6, 6);
        painter.setClipPath(clip);
        qreal x = 0;
        for (const auto& [bucket, weight] : m_segments) {
            // Dividing by the sum keeps the strip exactly full even when small weights were
            // raised. Weights 995 and 8 add up to 1003, so on a strip 1003 wide they take 995 and
            // 8.
            const qreal w = width() * qreal(weight) / total;
            painter.fillRect(QRectF(x, 0, w, height()), ReceivablesScreen::couleurDuBucket(bucket));
            x += w;
        }
    }

private:
    QList<QPair<AgingBucket, int>> m_segments;
};

QString jours(int n)
{
    return QString::number(n) + QStringLiteral(" jour") + marqueDuPluriel(n);
}

} // namespace

ReceivablesScreen::ReceivablesScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("receivables-screen"));
    // The frame has to come before the first render(), which uses m_refresh and m_bodyLayout;
    // neither has a value until the next two lines.
    const customer_ui::CadreDEcran cadre
        = customer_ui::monterLeCadre(this, container, m_shop, QStringLiteral("Argent dehors"));
    m_refresh = cadre.refresh;
    m_bodyLayout = cadre.body;
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    // A sending pass may have paid debts off on this phone: show it without asking the server.
    container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { relireDepuisLeTelephone(); });
    // Draws the loading indicator at once, because m_loading starts true and m_data starts empty.
    render();
    // The zero delay puts the first read off until the event loop runs, so the caller can finish
    // its own setup, such as connecting to chargementTermine. With this as context, the call is
    // dropped if the screen is destroyed first.
    QTimer::singleShot(0, this, [this] { load(); });
}

// Success replaces the data; failure keeps whatever is already shown and reports an error only
// when there is nothing to show. The request number is checked after the wait, so of two
// overlapping loads only the current one writes its result.
QCoro::Task<> ReceivablesScreen::load()
{
    const ScreenGuard guard(this);
    const quint64 request = m_lecture.commencer();
    m_loading = true;
    m_error.reset();
    // Data already held stay on screen during the read, since render() prefers them to the loading
    // indicator; only the refresh button is disabled.
    render();
    // Deliberately not awaited: the phone's copy is read while the server request below is under
    // way, so it can fill the screen first.
    montrerLaCopie(request);
    // Both outcomes are carried out of the try, so that the request check below applies to a
    // failure as much as to an answer.
    std::optional<CachedResult<Receivables>> result;
    std::optional<QString> failure;
    try {
        auto reading = m_container.read(customerRepositoryProvider).getReceivables(m_shop.id);
        result = co_await guard(reading);
    } catch (const StateError& error) {
        // A StateError's own message goes to the screen as it stands, while other standard
        // exceptions share one general offline text.
        failure = error.message();
    } catch (const std::exception&) {
        failure = QStringLiteral("Hors ligne — impossible de charger l'argent dehors.");
    }
    // A newer load() has taken over and now owns m_loading, so this one leaves without touching
    // the state or emitting chargementTermine.
    if (!m_lecture.courante(request))
        co_return;
    m_lecture.repondue();
    if (result) {
        m_data = result->data;
        m_fromCache = result->fromCache;
        // An invalid date becomes no date at all, and render() then shows no stale-data banner,
        // even for a cached result.
        m_dataDate = result->syncedAt.isValid() ? std::optional(result->syncedAt) : std::nullopt;
    } else if (!m_data) {
        // Reached only with an empty screen. If the phone's copy arrived in the meantime, the
        // failure stays silent and the copy remains.
        m_error = failure;
    }
    m_loading = false;
    render();
    // Comes after render(), so a listener finds the screen already up to date, whether the load
    // brought data or an error.
    emit chargementTermine();
}

// Fills the screen from the phone while load() waits for its own answer. It receives that load's
// request number so that a copy arriving too late can be refused.
QCoro::Task<> ReceivablesScreen::montrerLaCopie(quint64 request)
{
    const ScreenGuard guard(this);
    auto reading = copieDuTelephone();
    const std::optional<Receivables> kept = co_await guard(reading);
    // The phone's copy never replaces the server's answer.
    if (!m_lecture.copieAdmise(request) || !kept)
        co_return;
    m_data = kept;
    // The server request may still be running, yet the refresh button becomes usable again. A
    // click then starts a second load(), and the request number settles which one counts.
    m_loading = false;
    render();
}

// Shared by two callers with different rules: montrerLaCopie() shows the copy only if the request
// still admits it, relireDepuisLeTelephone() shows it whenever there is one.
QCoro::Task<std::optional<Receivables>> ReceivablesScreen::copieDuTelephone()
{
    const ScreenGuard guard(this);
    // A failure of the phone's copy gives nothing and changes nothing.
    try {
        auto reading = m_container.read(customerRepositoryProvider).receivablesEnCache(m_shop.id);
        co_return co_await guard(reading);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

// Takes no request number, so a copy replaces whatever is shown. m_loading is left alone, because
// a load() running at the same time still has to end it.
QCoro::Task<> ReceivablesScreen::relireDepuisLeTelephone()
{
    const ScreenGuard guard(this);
    auto reading = copieDuTelephone();
    const std::optional<Receivables> kept = co_await guard(reading);
    if (!kept)
        co_return;
    m_data = kept;
    render();
}

void ReceivablesScreen::setFilter(Filter filter)
{
    m_filter = filter;
    // Goes before render(), which hands the new list to m_position: the offset reached in the
    // previous list means nothing in a differently filtered one.
    m_position.revenirEnHaut();
    render();
}

// Returns copies in the order of the data, and an empty list before any data has arrived.
QList<ReceivableDebtor> ReceivablesScreen::visible() const
{
    if (!m_data)
        return {};
    if (m_filter == Filter::all)
        return m_data->customers;
    QList<ReceivableDebtor> kept;
    // Overdue is decided by the amount, risky by the rating: a debtor of medium risk is not kept
    // under Filter::risky.
    for (const ReceivableDebtor& d : m_data->customers)
        if (m_filter == Filter::overdue ? d.overdue > 0 : d.risk == DebtRisk::high)
            kept.append(d);
    return kept;
}

// Marks the reminder in memory, so the card shows it without another read. The debtor received is
// the copy its card was built with, hence the search by customer id in the current data.
void ReceivablesScreen::onReminderRecorded(const ReceivableDebtor& debtor)
{
    if (!m_data)
        return;
    const QDateTime now = clockOf(m_container).now();
    for (ReceivableDebtor& d : m_data->customers)
        if (d.customerId == debtor.customerId)
            d = d.copyWithReminderTrace(now);
    // This replaces the cards, including the one whose buttons are reporting the reminder, so the
    // caller must not rely on its own row still existing afterwards.
    render();
}

// debtor is taken by value because this coroutine waits while the customer page is open, and a
// sync tick may meanwhile rebuild the cards and m_visible.
QCoro::Task<> ReceivablesScreen::openCustomer(ReceivableDebtor debtor)
{
    const ScreenGuard guard(this);
    // The page opens on a minimal customer made from the debtor's own fields, so no read of the
    // full record is needed first.
    auto opening = customer_ui::ouvrirLaFiche(m_container, this, m_shop,
        customer_ui::clientMinimal(
            debtor.customerId, m_shop.id, debtor.name, debtor.phone, clockOf(m_container).now()));
    co_await guard(opening);
    // The phone's copy comes first, so that a payment stored there shows without the network;
    // load() then asks the repository for full figures.
    auto rereading = relireDepuisLeTelephone();
    co_await guard(rereading);
    load();
}

QList<QPair<AgingBucket, int>> ReceivablesScreen::poidsDuVieillissement(const QList<ReceivableAging>& aging)
{
    double total = 0;
    for (const ReceivableAging& a : aging)
        total += a.amount;
    QList<QPair<AgingBucket, int>> segments;
    // With nothing owed there is no share to compute; returning here avoids dividing by zero and
    // leaves the strip unpainted.
    if (total <= 0)
        return segments;
    // Amounts 9950, 50 and 0 total 10000. The first weighs 995, the second comes to 5 and is
    // raised to 8 so that it stays visible, and the third gets no segment.
    for (const ReceivableAging& a : aging)
        if (a.amount > 0)
            segments.append({ a.bucket, std::clamp(int(std::lround(a.amount / total * 1000)), 8, 1000) });
    return segments;
}

// Public and static so that the ageing bar, which is not a member, can use it too: the strip and
// the dots of its legend must share the same colours. over90 takes the final return.
QColor ReceivablesScreen::couleurDuBucket(AgingBucket bucket)
{
    switch (bucket) {
    case AgingBucket::current:
        return AppColors::primary;
    case AgingBucket::upTo30:
        return QColor(0xF2B01E);
    case AgingBucket::from31To60:
        return QColor(0xEF8A17);
    case AgingBucket::from61To90:
        return QColor(0xE0591B);
    case AgingBucket::over90:
        break;
    }
    return AppColors::error;
}

// Builds a complete new body from the members and swaps it in at the end. Anything kept only in a
// widget is lost here, so lasting state belongs in a member.
void ReceivablesScreen::render()
{
    m_refresh->setEnabled(!m_loading);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Partial figures are worked out from the phone's customer list. The header then carries its
    // own notice, so the stale-data banner is left out.
    const bool partial = m_data && m_data->depuisLeTelephone;
    if (m_fromCache && m_dataDate && m_data && !partial)
        layout->addWidget(new StaleDataBanner(*m_dataDate));
    if (!m_data) {
        if (m_loading)
            layout->addWidget(customer_ui::indicateurDeChargement(), 1);
        else
            layout->addWidget(customer_ui::messageCentre(m_error.value_or(QStringLiteral("Aucune donnée.")),
                                  QStringLiteral("erreur-argent-dehors")),
                1);
    } else {
        // Must be set before the list is made: its size gives the number of cards, the card
        // builder indexes into it, and entete() reads it to tell whether the filter left anyone.
        m_visible = m_data->customers.isEmpty() ? QList<ReceivableDebtor>() : visible();
        ListeEnColonnes::Options options;
        // entete() dereferences m_data without a test, so it may be called only in this branch.
        options.header = entete();
        options.padding = QMargins(16, 8, 16, 16);
        options.spacing = 8;
        options.minColumn = 440;
        // The builder looks up m_visible by index each time it is called. m_visible must therefore
        // not change without a new list being built, or the indexes would no longer match.
        auto* list = new ListeEnColonnes(
            int(m_visible.size()), [this](int index) { return debtorCard(m_visible.at(index)); }, options);
        list->setObjectName(QStringLiteral("liste-argent-dehors"));
        // Redrawn at every sync tick: the list stays where the user scrolled to.
        m_position.suivre(list);
        layout->addWidget(list, 1);
    }
    // The swap comes last, so a half-built body is never put on screen.
    customer_ui::remplacerLeCorps(m_bodyLayout, m_body, body);
}

// Requires m_data to hold a value and m_visible to be up to date. Partial data drop three blocks:
// the at-risk card, the money collected in 30 days and the ageing of debts.
QWidget* ReceivablesScreen::entete()
{
    const Receivables& r = *m_data;
    const bool partial = r.depuisLeTelephone;
    auto* header = new QWidget;
    auto* layout = new QVBoxLayout(header);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(8);
    if (partial) {
        auto* notice = new QFrame;
        notice->setObjectName(QStringLiteral("notice-partielle"));
        // The selector by object name keeps the background and radius on the frame itself; without
        // it the rule would also reach the labels inside.
        notice->setStyleSheet(QStringLiteral("#notice-partielle { background: %1; border-radius: 8px; }")
                                  .arg(AppColors::offlineBackground.name()));
        auto* row = new QHBoxLayout(notice);
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::cloudOff, AppColors::offline).pixmap(20, 20));
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(texte(QStringLiteral("Hors ligne : les soldes et les retards viennent de la dernière liste de "
                                            "vos clients. L’ancienneté des dettes et ce qui est rentré en 30 jours "
                                            "reviendront avec le réseau.")),
            1);
        layout->addWidget(notice);
    }
    auto* hero
        = new CarteHeros(QStringLiteral("Vos clients vous doivent"), formatMoneyForDocument(r.totalOwed, r.currency),
            QString::number(r.customersOwing) + QStringLiteral(" client(s)"), appIcon(AppIcon::payments, Qt::white),
            r.overdue > 0, r.totalOwed > 0);
    hero->setObjectName(QStringLiteral("total-du"));
    layout->addWidget(hero);
    auto* kpis = new RangeeDeCartes;
    kpis->setObjectName(QStringLiteral("indicateurs"));
    kpis->add(kpiCard(QStringLiteral("Dont en retard"), formatMoneyForDocument(r.overdue, r.currency),
        QString::number(r.customersOverdue) + QStringLiteral(" client(s)"), AppColors::error,
        QStringLiteral("kpi-en-retard")));
    if (!partial)
        kpis->add(kpiCard(QStringLiteral("À risque"), formatMoneyForDocument(r.atRisk, r.currency),
            QStringLiteral("Retard long ou mauvais payeur"), AppColors::warning, QStringLiteral("kpi-a-risque")));
    layout->addWidget(kpis);
    if (!partial) {
        auto* collected = new PanneauSolde(
            QStringLiteral("Rentré en 30 jours"), formatMoneyForDocument(r.collectedLast30Days, r.currency), false);
        collected->setObjectName(QStringLiteral("rentre-30-jours"));
        layout->addWidget(collected);
    }
    // With no debtor at all, the header ends here: neither the ageing card nor the filter chips
    // would have anything to show.
    if (r.customers.isEmpty()) {
        auto* nobody = new QWidget;
        nobody->setObjectName(QStringLiteral("personne-ne-doit"));
        auto* column = new QVBoxLayout(nobody);
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::checkCircle, AppColors::primary, 48).pixmap(48, 48));
        column->addWidget(icon, 0, Qt::AlignHCenter);
        QLabel* text = texte(QStringLiteral("Aucun client ne vous doit d'argent."));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        layout->addWidget(nobody);
        return header;
    }
    if (!partial) {
        auto* aging = new Carte;
        aging->setObjectName(QStringLiteral("depuis-quand"));
        aging->body()->addWidget(styledLabel(QStringLiteral("Depuis quand"), TextRole::titleSmall));
        aging->body()->addWidget(new BarreDeVieillissement(poidsDuVieillissement(r.aging)));
        // The legend has a row for each bucket received, even one with a zero amount, whereas the
        // strip above skips empty buckets.
        for (const ReceivableAging& a : r.aging) {
            auto* row = new QHBoxLayout;
            auto* dot = new QLabel;
            dot->setFixedSize(10, 10);
            dot->setStyleSheet(
                QStringLiteral("background: %1; border-radius: 5px;").arg(couleurDuBucket(a.bucket).name()));
            row->addWidget(dot);
            row->addWidget(texte(agingBucketLabel(a.bucket)), 1);
            QLabel* amount = styledLabel(
                formatAmountExact(a.amount) + QLatin1Char(' ') + deviseEcrite(r.currency), TextRole::titleSmall);
            row->addWidget(amount);
            aging->body()->addLayout(row);
        }
        layout->addWidget(aging);
    }
    // Counted over all debtors, not m_visible, so the number does not move with the filter. The
    // test is the one visible() applies, so the chip announces as many cards as it will leave.
    const int risky = int(std::count_if(
        r.customers.cbegin(), r.customers.cend(), [](const ReceivableDebtor& d) { return d.risk == DebtRisk::high; }));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(8);
    // No button group ties the chips together. A click goes through setFilter(), which rebuilds
    // them all with only the current filter checked; clicking the active chip unchecks it briefly,
    // and the rebuild checks it again.
    const auto chip = [this, chips](const QString& label, Filter filter, const QString& name) {
        auto* button = new QPushButton(label);
        button->setObjectName(name);
        button->setCheckable(true);
        button->setChecked(m_filter == filter);
        button->setProperty("variant", QStringLiteral("outlined"));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, filter] { setFilter(filter); });
        chips->addWidget(button);
    };
    chip(QStringLiteral("Tous (") + QString::number(r.customers.size()) + QLatin1Char(')'), Filter::all,
        QStringLiteral("filtre-tous"));
    chip(QStringLiteral("En retard (") + QString::number(r.customersOverdue) + QLatin1Char(')'), Filter::overdue,
        QStringLiteral("filtre-en-retard"));
    chip(QStringLiteral("À risque (") + QString::number(risky) + QLatin1Char(')'), Filter::risky,
        QStringLiteral("filtre-a-risque"));
    chips->addStretch(1);
    layout->addLayout(chips);
    // There are debtors, but none passes the filter. The list has no card to show then, so the
    // message is placed in the header.
    if (m_visible.isEmpty()) {
        QLabel* none = texte(QStringLiteral("Aucun client dans cette catégorie."));
        none->setObjectName(QStringLiteral("categorie-vide"));
        none->setAlignment(Qt::AlignCenter);
        layout->addWidget(none);
    }
    return header;
}

QWidget* ReceivablesScreen::debtorCard(const ReceivableDebtor& debtor)
{
    // The callbacks may run after the screen is gone, and a QPointer turns null in that case. They
    // also hold their own copy of debtor, because the next render() replaces m_visible.
    QPointer<ReceivablesScreen> self(this);
    auto* card = new CarteATaper([self, debtor] {
        if (self)
            self->openCustomer(debtor);
    });
    card->setObjectName(QStringLiteral("debiteur-") + debtor.customerId);
    const QString currency = m_data->currency;
    const QColor risk = couleurDuRisque(debtor.risk);
    auto* head = new QHBoxLayout;
    const QString trimmed = debtor.name.trimmed();
    // The avatar takes the first letter after trimming: "  awa" gives "A", and a blank name gives
    // "?".
    auto* avatar = new TuileAvatar(
        trimmed.isEmpty() ? QStringLiteral("?") : trimmed.left(1).toUpper(), 40, AppColors::teinte(risk, 0.15), risk);
    head->addWidget(avatar);
    QLabel* name = styledLabel(debtor.name, TextRole::titleSmall);
    name->setWordWrap(true);
    // Leaves room for two lines plus 2 pixels: a line spacing of 18 gives 38. A longer name is cut
    // instead of stretching the card.
    name->setMaximumHeight(name->fontMetrics().lineSpacing() * 2 + 2);
    head->addWidget(name, 1);
    head->addWidget(new StatusChip(debtRiskLabel(debtor.risk), risk));
    card->body()->addLayout(head);

    QString debt = QStringLiteral("Doit ") + formatMoneyForDocument(debtor.balance, currency);
    // The late part is named only when it differs from the whole. With a balance of 10000, an
    // overdue amount of 4000 is added to the line, while 0 or 10000 leaves the debt alone.
    if (debtor.overdue > 0 && debtor.overdue < debtor.balance)
        debt += QStringLiteral(" · dont ") + formatMoneyForDocument(debtor.overdue, currency)
            + QStringLiteral(" en retard");
    QLabel* debtLine = styledLabel(debt, TextRole::titleSmall);
    debtLine->setObjectName(QStringLiteral("ligne-dette"));
    card->body()->addWidget(debtLine);

    QString late;
    // No value means nothing is due yet, which differs from 0, due today. A value of 3 gives the
    // line that counts the days.
    if (!debtor.oldestOverdueDays)
        late = QStringLiteral("Rien n’est encore échu");
    else if (*debtor.oldestOverdueDays == 0)
        late = QStringLiteral("Échu aujourd’hui");
    else
        late = QStringLiteral("En retard depuis ") + jours(*debtor.oldestOverdueDays);
    // The colour depends on whether there is a value, not on its size, so a debt due today is
    // already shown in the error colour.
    QLabel* lateLine = texte(late, debtor.oldestOverdueDays ? AppColors::error : AppColors::neutralGrey, true);
    lateLine->setObjectName(QStringLiteral("ligne-retard"));
    card->body()->addWidget(lateLine);

    // Without a score the whole line is left out, average delay included; a delay of 0 is not
    // mentioned either.
    if (debtor.reliabilityScore) {
        QString habit = QStringLiteral("Paie à temps ")
            + formatPercent(*debtor.reliabilityScore, PercentRounding::whole) + QStringLiteral(" du temps");
        if (debtor.averageDelayDays && *debtor.averageDelayDays != 0)
            habit += QStringLiteral(" · retard moyen ") + jours(*debtor.averageDelayDays);
        card->body()->addWidget(texte(habit, AppColors::neutralGrey, true));
    }
    // Converting to local time matters for the day shown: a payment at 23:30 UTC belongs to the
    // next day on a phone set to UTC+1.
    card->body()->addWidget(texte(debtor.lastPaymentAt
            ? QStringLiteral("Dernier paiement le ") + formatDate(debtor.lastPaymentAt->toLocalTime())
            : QStringLiteral("Aucun paiement reçu"),
        AppColors::neutralGrey, true));
    const QDateTime now = clockOf(m_container).now();
    if (debtor.lastRemindedAt) {
        const bool today = debtor.remindedToday(now);
        QString reminded = QStringLiteral("Relancé ")
            + (today ? QStringLiteral("aujourd'hui")
                     : QStringLiteral("le ") + formatDate(debtor.lastRemindedAt->toLocalTime()));
        // The count appears from the second reminder on: 1 adds nothing, 3 adds "(3 fois)".
        if (debtor.remindersSent >= 2)
            reminded += QStringLiteral(" (") + QString::number(debtor.remindersSent) + QStringLiteral(" fois)");
        QLabel* line = texte(reminded, today ? AppColors::warning : AppColors::neutralGrey, true);
        line->setObjectName(QStringLiteral("ligne-relance"));
        card->body()->addWidget(line);
    }
    auto* bottom = new QHBoxLayout;
    QLabel* phone = texte(formatPhoneForDisplay(debtor.phone), AppColors::onSurfaceVariant);
    phone->setWordWrap(false);
    bottom->addWidget(phone, 1);
    // The message asks for the whole balance, so no sale id is given. The values are positional
    // and must follow the field order of ReminderTarget.
    ReminderTarget target { m_shop.id, debtor.customerId, debtor.name, debtor.phone,
        buildReminderMessage(debtor.name, debtor.balance, currency), std::nullopt, true };
    // The channel is ignored here, as the card shows when the customer was reminded but not how.
    bottom->addWidget(new ReminderActions(m_container, target, [self, debtor](const QString&) {
        if (self)
            self->onReminderRecorded(debtor);
    }));
    card->body()->addLayout(bottom);
    return card;
}

#include "moc_receivables_screen.cpp"
