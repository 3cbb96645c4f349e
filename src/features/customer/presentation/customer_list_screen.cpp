#include "features/customer/presentation/customer_list_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "features/customer/data/customer_providers.h"
#include "features/customer/presentation/customer_detail_screen.h"
#include "features/customer/presentation/new_customer_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/tuile_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>

namespace {

enum class Niveau { gris, rouge, orange, vert };

QColor couleur(Niveau niveau)
{
    switch (niveau) {
    case Niveau::gris:
        return AppColors::neutralGrey;
    case Niveau::rouge:
        return AppColors::error;
    case Niveau::orange:
        return AppColors::warning;
    case Niveau::vert:
        break;
    }
    return AppColors::primary;
}

Niveau niveauDe(const Customer& c)
{
    if (!c.active)
        return Niveau::gris;
    if (c.balanceOrZero() > 0)
        return c.overdueOrZero() > 0 ? Niveau::rouge : Niveau::orange;
    return Niveau::vert;
}

QString premiereLettre(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

QColor teinte(const QColor& color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(opacity));
    return c;
}

// A list row: the whole card answers a click.
class CarteClient : public QFrame
{
public:
    CarteClient(std::function<void()> onTap) : m_onTap(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

CustomerListScreen::CustomerListScreen(ProviderContainer& container, Shop shop, bool picker, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_picker(picker)
{
    setObjectName(QStringLiteral("customer-list-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QString());
    m_refresh = m_bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Synchroniser"));
    m_refresh->setObjectName(QStringLiteral("synchroniser"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    if (!m_picker) {
        m_toggle = m_bar->addAction(appIcon(AppIcon::personOff, AppColors::onSurface), QString());
        m_toggle->setObjectName(QStringLiteral("basculer-desactives"));
        connect(m_toggle, &QToolButton::clicked, this, [this] { toggleDeactivatedView(); });
    }
    layout->addWidget(m_bar);

    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 8, 16, 8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recherche-client"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher par nom ou téléphone"));
    m_search->setAccessibleName(QStringLiteral("Rechercher par nom ou téléphone"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchRow);

    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);

    if (!m_picker) {
        auto* menu = new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::clients);
        menu->setOnReturn([this] { load(); });
        layout->addWidget(menu);
    }

    m_fab
        = new BoutonFlottant(appIcon(AppIcon::personAdd, AppColors::onPrimary), QStringLiteral("Nouveau client"), this);
    m_fab->setObjectName(QStringLiteral("nouveau-client"));
    connect(m_fab, &QPushButton::clicked, this, [this] { openNewCustomer(); });

    m_searchTimer = clockOf(container).createTimer(this);
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &ClockTimer::timeout, this, [this] { rechercherAilleurs(m_pendingTerm, m_generation); });
    // The local list follows every keystroke; the other shops are asked once typing pauses.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        applyLocalFilter();
        planifierRechercheAilleurs();
    });

    render();
    // From the event loop: a read that ends without waiting would otherwise finish inside the constructor,
    // before anyone could hear chargementTermine.
    QTimer::singleShot(0, this, [this] { load(); });
}

QCoro::Task<> CustomerListScreen::load()
{
    QPointer<CustomerListScreen> self(this);
    m_loading = true;
    m_message.reset();
    render();
    auto filtering = applyLocalFilter();
    co_await std::move(filtering);
    if (!self)
        co_return;
    m_loading = false;
    render();

    bool failed = false;
    try {
        auto refreshing = m_container.read(customerRepositoryProvider).refreshFromBackend(m_shop.id);
        co_await std::move(refreshing);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        m_message = QStringLiteral("Hors ligne — affichage des clients en cache.");
        render();
    } else {
        auto again = applyLocalFilter();
        co_await std::move(again);
        if (!self)
            co_return;
    }
    emit chargementTermine();
}

QCoro::Task<> CustomerListScreen::applyLocalFilter()
{
    QPointer<CustomerListScreen> self(this);
    const QString text = m_search->text();
    const bool deactivated = m_deactivatedView;
    CustomerRepository& customers = m_container.read(customerRepositoryProvider);
    std::optional<QList<Customer>> found;
    try {
        if (!deactivated) {
            auto reading = customers.localCustomers(m_shop.id, false, text);
            found = co_await std::move(reading);
        } else if (!text.trimmed().isEmpty()) {
            auto reading = customers.localCustomers(m_shop.id, true, text);
            QList<Customer> all = co_await std::move(reading);
            all.removeIf([](const Customer& c) { return c.active; });
            found = all;
        } else {
            auto reading = customers.recentlyDeactivated(m_shop.id);
            found = co_await std::move(reading);
        }
    } catch (...) {
    }
    if (!self)
        co_return;
    if (found) {
        m_shown = *found;
        render();
    }
    emit filtreApplique();
}

void CustomerListScreen::planifierRechercheAilleurs()
{
    m_searchTimer->stop();
    const QString term = m_search->text().trimmed();
    m_generation += 1;
    if (term.size() < 2 || m_deactivatedView) {
        if (!m_others.isEmpty()) {
            m_others.clear();
            render();
        }
        return;
    }
    m_pendingTerm = term;
    m_searchTimer->start(delaiRechercheAilleursMs);
}

QCoro::Task<> CustomerListScreen::rechercherAilleurs(QString term, int generation)
{
    QPointer<CustomerListScreen> self(this);
    auto searching = m_container.read(customerRepositoryProvider).autresBoutiques(m_shop.id, term);
    const QList<ClientAutreBoutique> found = co_await std::move(searching);
    if (!self || generation != m_generation)
        co_return;
    m_others = found;
    render();
    emit rechercheAilleursTerminee();
}

QCoro::Task<> CustomerListScreen::toggleDeactivatedView()
{
    m_deactivatedView = !m_deactivatedView;
    if (m_deactivatedView)
        m_others.clear();
    render();
    auto filtering = applyLocalFilter();
    co_await std::move(filtering);
}

void CustomerListScreen::closeWith(const Customer& customer)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, QVariant::fromValue(customer));
}

QCoro::Task<> CustomerListScreen::onTapCustomer(Customer customer)
{
    if (m_picker) {
        closeWith(customer);
        co_return;
    }
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<CustomerListScreen> self(this);
    auto opening = navigator->push(new CustomerDetailScreen(m_container, m_shop, customer));
    co_await std::move(opening);
    if (self)
        load();
}

QCoro::Task<> CustomerListScreen::openNewCustomer()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<CustomerListScreen> self(this);
    auto opening = navigator->push(new NewCustomerScreen(m_container, m_shop));
    const QVariant result = co_await std::move(opening);
    if (!self || !result.canConvert<Customer>())
        co_return;
    if (m_picker)
        closeWith(result.value<Customer>());
    else
        load();
}

QCoro::Task<> CustomerListScreen::ajouterDepuisAilleurs(ClientAutreBoutique other)
{
    if (m_copies.contains(other.customerId))
        co_return;
    m_copies.insert(other.customerId);
    QPointer<CustomerListScreen> self(this);
    std::optional<Customer> created;
    try {
        auto copying = m_container.read(customerRepositoryProvider).ajouterDepuis(m_shop.id, other);
        created = co_await std::move(copying);
    } catch (...) {
    }
    if (!created) {
        if (self) {
            m_copies.remove(other.customerId);
            showSnackBar(QStringLiteral("Le client n’a pas pu être ajouté. Réessayez."));
            emit copieTerminee();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_others.removeIf([&](const ClientAutreBoutique& o) { return o.customerId == other.customerId; });
    emit copieTerminee();
    if (m_picker) {
        closeWith(*created);
        co_return;
    }
    showSnackBar(other.name + QStringLiteral(" est ajouté à cette boutique."));
    render();
    auto filtering = applyLocalFilter();
    co_await std::move(filtering);
}

void CustomerListScreen::showSnackBar(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ text, {}, {}, 4000 });
}

void CustomerListScreen::render()
{
    m_bar->setTitle(m_picker    ? QStringLiteral("Choisir un client")
            : m_deactivatedView ? QStringLiteral("Clients désactivés")
                                : QStringLiteral("Clients"));
    m_refresh->setEnabled(!m_loading);
    if (m_toggle) {
        m_toggle->setIcon(appIcon(m_deactivatedView ? AppIcon::people : AppIcon::personOff, AppColors::onSurface));
        m_toggle->setToolTip(m_deactivatedView ? QStringLiteral("Revenir aux clients actifs")
                                               : QStringLiteral("Voir les clients désactivés"));
    }
    m_fab->setVisible(!m_deactivatedView);

    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    if (QWidget* summary = resumeArdoises())
        body->addWidget(summary);
    if (QWidget* others = clientsAilleurs())
        body->addWidget(others);
    if (m_deactivatedView) {
        auto* note = new QLabel(!m_search->text().trimmed().isEmpty()
                ? QStringLiteral("Toutes les fiches désactivées correspondant à cette recherche.")
                : QStringLiteral("Fiches désactivées au cours des 30 derniers jours. Pour une fiche plus ancienne, "
                                 "cherchez-la par son nom."));
        note->setWordWrap(true);
        note->setContentsMargins(16, 0, 16, 0);
        body->addWidget(note);
    }
    if (m_message) {
        auto* message = new QLabel(*m_message);
        message->setObjectName(QStringLiteral("message-liste-clients"));
        message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
        message->setContentsMargins(16, 0, 16, 0);
        body->addWidget(message);
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    body->addWidget(buildList(), 1);
    m_bodyLayout->addWidget(m_body);
}

QWidget* CustomerListScreen::buildList()
{
    if (m_shown.isEmpty()) {
        auto* empty = new QLabel(m_loading ? QString()
                : m_deactivatedView        ? QStringLiteral("Aucune fiche désactivée ne correspond.")
                                           : QStringLiteral("Aucun client ne correspond."));
        empty->setObjectName(QStringLiteral("liste-clients-vide"));
        empty->setAlignment(Qt::AlignCenter);
        if (m_loading) {
            auto* holder = new QWidget;
            auto* l = new QVBoxLayout(holder);
            l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
            return holder;
        }
        return empty;
    }
    ListeEnColonnes::Options options;
    options.padding = listPaddingUnderFab(this, !m_picker);
    options.padding.setLeft(8);
    options.padding.setRight(8);
    options.spacing = 4;
    const QList<Customer> shown = m_shown;
    auto* list = new ListeEnColonnes(
        int(shown.size()), [this, shown](int i) { return buildCard(shown.at(i)); }, options);
    list->setObjectName(QStringLiteral("liste-clients"));
    return list;
}

QWidget* CustomerListScreen::buildCard(const Customer& customer)
{
    auto* card = new CarteClient([this, customer] { onTapCustomer(customer); });
    card->setObjectName(QStringLiteral("client-") + customer.id);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    const Niveau niveau = niveauDe(customer);
    const QColor color = couleur(niveau);
    const QString name = customer.displayName().trimmed();
    TuileAvatar* avatar = customer.active && !name.isEmpty()
        ? new TuileAvatar(premiereLettre(name), 40, teinte(color, 0.15), color)
        : new TuileAvatar(
            appIcon(customer.active ? AppIcon::person : AppIcon::personOff, color, 20), 40, teinte(color, 0.15), color);
    row->addWidget(avatar);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A long name or a limit wraps onto a second line rather than being cut.
    auto* title = new QLabel(customer.displayName());
    title->setWordWrap(true);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    texts->addWidget(title);
    QString subtitle = formatPhoneForDisplay(customer.phone);
    if (customer.creditLimit)
        subtitle += QStringLiteral(" · limite de crédit : ")
            + formatMoneyForDocument(*customer.creditLimit, customer.creditLimitCurrency.value_or(QString()));
    auto* sub = new QLabel(subtitle);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurfaceVariant.name()));
    texts->addWidget(sub);
    row->addLayout(texts, 1);

    if (m_picker) {
        row->addWidget(new QLabel(QStringLiteral("›")));
    } else if (QWidget* owed = balanceLabel(customer)) {
        row->addWidget(owed);
    }
    return card;
}

QWidget* CustomerListScreen::balanceLabel(const Customer& customer) const
{
    const double balance = customer.balanceOrZero();
    if (balance <= 0)
        return nullptr;
    const QString currency = customer.balanceCurrency.value_or(m_shop.currency);
    const double overdue = customer.overdueOrZero();
    const QColor color = overdue > 0 ? AppColors::error : AppColors::warning;
    auto* badge = new QFrame;
    badge->setObjectName(QStringLiteral("solde-client"));
    badge->setStyleSheet(QStringLiteral("#solde-client { background: %1; border-radius: 8px; }")
                             .arg(teinte(color, 0.12).name(QColor::HexArgb)));
    auto* lines = new QVBoxLayout(badge);
    lines->setContentsMargins(8, 4, 8, 4);
    lines->setSpacing(0);
    auto* amount = new QLabel(formatMoneyForDocument(balance, currency));
    amount->setAlignment(Qt::AlignRight);
    amount->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(color.name()));
    lines->addWidget(amount);
    if (overdue > 0) {
        auto* late
            = new QLabel(overdue >= balance ? QStringLiteral("en retard")
                                            : formatMoneyForDocument(overdue, currency) + QStringLiteral(" en retard"));
        late->setAlignment(Qt::AlignRight);
        late->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(color.name()));
        lines->addWidget(late);
    }
    return badge;
}

QWidget* CustomerListScreen::resumeArdoises() const
{
    if (m_picker || m_deactivatedView || !m_search->text().trimmed().isEmpty())
        return nullptr;
    int count = 0;
    double total = 0;
    for (const Customer& c : m_shown) {
        if (c.active && c.balanceOrZero() > 0) {
            count += 1;
            total += c.balanceOrZero();
        }
    }
    if (count == 0)
        return nullptr;
    const QString label = count == 1
        ? QStringLiteral("À encaisser · 1 client")
        : QStringLiteral("À encaisser · ") + QString::number(count) + QStringLiteral(" clients");
    auto* panel = new PanneauSolde(label, formatMoneyForDocument(total, m_shop.currency), true);
    panel->setObjectName(QStringLiteral("a-encaisser"));
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(16, 0, 16, 0);
    l->addWidget(panel);
    return holder;
}

QWidget* CustomerListScreen::clientsAilleurs()
{
    if (m_others.isEmpty() || m_deactivatedView)
        return nullptr;
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("clients-autres-boutiques"));
    panel->setStyleSheet(QStringLiteral("#clients-autres-boutiques { background: %1; border-radius: 12px; }")
                             .arg(AppColors::secondaryContainer.name()));
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Dans vos autres boutiques"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lines->addWidget(title);
    for (int i = 0; i < std::min<qsizetype>(3, m_others.size()); ++i) {
        const ClientAutreBoutique other = m_others.at(i);
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        QString name = other.name;
        if (other.nickname && !other.nickname->trimmed().isEmpty())
            name += QStringLiteral(" (") + *other.nickname + QLatin1Char(')');
        texts->addWidget(new QLabel(name));
        texts->addWidget(new QLabel(formatPhoneForDisplay(other.phone) + QStringLiteral(" · ") + other.shopName));
        row->addLayout(texts, 1);
        auto* add = new QPushButton(QStringLiteral("Ajouter"));
        add->setObjectName(QStringLiteral("ajouter-client-") + other.customerId);
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, [this, other] { ajouterDepuisAilleurs(other); });
        row->addWidget(add);
        lines->addLayout(row);
    }
    if (m_others.size() > 3)
        lines->addWidget(new QLabel(QStringLiteral("Et ") + QString::number(m_others.size() - 3)
            + QStringLiteral(" autre(s) : précisez la recherche.")));
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(16, 0, 16, 0);
    l->addWidget(panel);
    return holder;
}

#include "moc_customer_list_screen.cpp"
