#include "features/supplier/presentation/supplier_list_screen.h"

#include "core/formatting/phone_formatter.h"
#include "core/providers/core_providers.h"
#include "core/time/clock.h"
#include "design/app_icons.h"
#include "design/app_spacing.h"
#include "design/app_theme.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/new_supplier_screen.h"
#include "features/supplier/presentation/supplier_detail_screen.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/bouton_flottant.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using supplier_ui::teinte;

SupplierListScreen::SupplierListScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("supplier-list-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QString());
    m_refresh = m_bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Synchroniser"));
    m_refresh->setObjectName(QStringLiteral("synchroniser"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    m_toggle = m_bar->addAction(appIcon(AppIcon::personOff, AppColors::onSurface), QString());
    m_toggle->setObjectName(QStringLiteral("basculer-desactives"));
    connect(m_toggle, &QToolButton::clicked, this, [this] { toggleDeactivatedView(); });
    layout->addWidget(m_bar);

    auto* searchRow = new QWidget;
    auto* searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(16, 8, 16, 8);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("recherche-fournisseur"));
    m_search->setPlaceholderText(QStringLiteral("Rechercher par nom ou téléphone"));
    m_search->setAccessibleName(QStringLiteral("Rechercher par nom ou téléphone"));
    m_search->addAction(appIcon(AppIcon::search, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    searchLayout->addWidget(m_search);
    layout->addWidget(searchRow);

    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);

    auto* menu = new MenuPrincipal(container, QVariant::fromValue(m_shop), SectionMenu::plus);
    menu->setOnReturn([this] { load(); });
    layout->addWidget(menu);

    m_fab = new BoutonFlottant(
        appIcon(AppIcon::addBusiness, AppColors::onPrimary), QStringLiteral("Nouveau fournisseur"), this);
    m_fab->setObjectName(QStringLiteral("nouveau-fournisseur"));
    connect(m_fab, &QPushButton::clicked, this, [this] { openNewSupplier(); });

    m_searchTimer = clockOf(container).createTimer(this);
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &ClockTimer::timeout, this, [this] { rechercherAilleurs(m_pendingTerm, m_generation); });
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        applyLocalFilter();
        planifierRechercheAilleurs();
    });

    render();
    load();
}

QCoro::Task<> SupplierListScreen::load()
{
    QPointer<SupplierListScreen> self(this);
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
        auto refreshing = m_container.read(supplierRepositoryProvider).refreshFromBackend(m_shop.id);
        co_await std::move(refreshing);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        m_message = QStringLiteral("Hors ligne — affichage des fournisseurs en cache.");
        render();
    } else {
        auto again = applyLocalFilter();
        co_await std::move(again);
        if (!self)
            co_return;
    }
    emit chargementTermine();
}

QCoro::Task<> SupplierListScreen::applyLocalFilter()
{
    QPointer<SupplierListScreen> self(this);
    const QString text = m_search->text();
    const bool deactivated = m_deactivatedView;
    std::optional<QList<Supplier>> found;
    try {
        auto reading = m_container.read(supplierRepositoryProvider).localSuppliers(m_shop.id, deactivated, text);
        QList<Supplier> suppliers = co_await std::move(reading);
        if (deactivated)
            suppliers.removeIf([](const Supplier& s) { return s.active; });
        found = suppliers;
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

QCoro::Task<> SupplierListScreen::toggleDeactivatedView()
{
    m_deactivatedView = !m_deactivatedView;
    planifierRechercheAilleurs();
    render();
    auto filtering = applyLocalFilter();
    co_await std::move(filtering);
}

void SupplierListScreen::planifierRechercheAilleurs()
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

QCoro::Task<> SupplierListScreen::rechercherAilleurs(QString term, int generation)
{
    QPointer<SupplierListScreen> self(this);
    auto searching = m_container.read(supplierRepositoryProvider).autresBoutiques(m_shop.id, term);
    const QList<FournisseurAutreBoutique> found = co_await std::move(searching);
    if (!self || generation != m_generation)
        co_return;
    m_others = found;
    render();
    emit rechercheAilleursTerminee();
}

QCoro::Task<> SupplierListScreen::ajouterDepuisAilleurs(FournisseurAutreBoutique other)
{
    if (m_additions.contains(other.supplierId))
        co_return;
    m_additions.insert(other.supplierId);
    QPointer<SupplierListScreen> self(this);
    bool ok = false;
    try {
        auto copying = m_container.read(supplierRepositoryProvider).ajouterDepuis(m_shop.id, other);
        co_await std::move(copying);
        ok = true;
    } catch (...) {
    }
    if (!ok) {
        if (self) {
            m_additions.remove(other.supplierId);
            supplier_ui::annoncer(this, QStringLiteral("Le fournisseur n’a pas pu être ajouté. Réessayez."));
            emit copieTerminee();
        }
        co_return;
    }
    if (!self)
        co_return;
    m_others.removeIf([&](const FournisseurAutreBoutique& o) { return o.supplierId == other.supplierId; });
    supplier_ui::annoncer(this, other.name + QStringLiteral(" est ajouté à cette boutique."));
    render();
    auto filtering = applyLocalFilter();
    co_await std::move(filtering);
    if (self)
        emit copieTerminee();
}

QCoro::Task<> SupplierListScreen::onTapSupplier(Supplier supplier)
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<SupplierListScreen> self(this);
    auto opening = navigator->push(new SupplierDetailScreen(m_container, m_shop, supplier));
    co_await std::move(opening);
    if (self)
        load();
}

QCoro::Task<> SupplierListScreen::openNewSupplier()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<SupplierListScreen> self(this);
    auto opening = navigator->push(new NewSupplierScreen(m_container, m_shop));
    const QVariant result = co_await std::move(opening);
    if (self && result.canConvert<Supplier>())
        load();
}

void SupplierListScreen::render()
{
    m_bar->setTitle(m_deactivatedView ? QStringLiteral("Fournisseurs désactivés") : QStringLiteral("Fournisseurs"));
    m_refresh->setEnabled(!m_loading);
    m_toggle->setIcon(appIcon(m_deactivatedView ? AppIcon::truck : AppIcon::personOff, AppColors::onSurface));
    m_toggle->setToolTip(m_deactivatedView ? QStringLiteral("Revenir aux fournisseurs actifs")
                                           : QStringLiteral("Voir les fournisseurs désactivés"));
    m_fab->setVisible(!m_deactivatedView);

    if (m_body) {
        m_bodyLayout->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = new QWidget;
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(8);
    if (m_message) {
        auto* message = new QLabel(*m_message);
        message->setObjectName(QStringLiteral("message-liste-fournisseurs"));
        message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::error.name()));
        message->setContentsMargins(16, 0, 16, 0);
        body->addWidget(message);
    }
    if (QWidget* others = fournisseursAilleurs())
        body->addWidget(others);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    body->addWidget(buildList(), 1);
    m_bodyLayout->addWidget(m_body);
}

QWidget* SupplierListScreen::buildList()
{
    if (m_shown.isEmpty()) {
        if (m_loading) {
            auto* holder = new QWidget;
            auto* l = new QVBoxLayout(holder);
            l->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
            return holder;
        }
        auto* empty = new QLabel(m_deactivatedView ? QStringLiteral("Aucune fiche désactivée ne correspond.")
                                                   : QStringLiteral("Aucun fournisseur ne correspond."));
        empty->setObjectName(QStringLiteral("liste-fournisseurs-vide"));
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    ListeEnColonnes::Options options;
    options.padding = listPaddingUnderFab(this, true);
    options.padding.setLeft(8);
    options.padding.setRight(8);
    options.spacing = 4;
    const QList<Supplier> shown = m_shown;
    auto* list = new ListeEnColonnes(
        int(shown.size()), [this, shown](int i) { return buildCard(shown.at(i)); }, options);
    list->setObjectName(QStringLiteral("liste-fournisseurs"));
    return list;
}

QWidget* SupplierListScreen::buildCard(const Supplier& supplier)
{
    auto* card = new CarteCliquable([this, supplier] { onTapSupplier(supplier); });
    card->setObjectName(QStringLiteral("fournisseur-") + supplier.reference());
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    const QColor color = supplier.active ? AppColors::filterBlue : AppColors::neutralGrey;
    row->addWidget(new TuileAvatar(
        appIcon(supplier.active ? AppIcon::truck : AppIcon::personOff, color, 20), 40, teinte(color, 0.15), color));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(supplier.name);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    texts->addWidget(title);
    auto* phone = new QLabel(formatPhoneForDisplay(supplier.phone));
    phone->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::onSurfaceVariant.name()));
    texts->addWidget(phone);
    row->addLayout(texts, 1);
    if (!supplier.id) {
        auto* pending = new QLabel;
        pending->setObjectName(QStringLiteral("en-attente-de-synchronisation"));
        pending->setPixmap(appIcon(AppIcon::cloudUpload, AppColors::warning, 20).pixmap(20, 20));
        pending->setToolTip(QStringLiteral("En attente de synchronisation"));
        row->addWidget(pending);
    }
    return card;
}

QWidget* SupplierListScreen::fournisseursAilleurs()
{
    if (m_others.isEmpty() || m_deactivatedView)
        return nullptr;
    auto* panel = new QFrame;
    panel->setObjectName(QStringLiteral("fournisseurs-autres-boutiques"));
    panel->setStyleSheet(QStringLiteral("#fournisseurs-autres-boutiques { background: %1; border-radius: 12px; }")
                             .arg(AppColors::filterBlueBackground.name()));
    auto* lines = new QVBoxLayout(panel);
    lines->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(QStringLiteral("Dans vos autres boutiques"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    lines->addWidget(title);
    for (int i = 0; i < std::min<qsizetype>(3, m_others.size()); ++i) {
        const FournisseurAutreBoutique other = m_others.at(i);
        auto* row = new QHBoxLayout;
        auto* texts = new QVBoxLayout;
        texts->addWidget(new QLabel(other.name));
        texts->addWidget(new QLabel(formatPhoneForDisplay(other.phone) + QStringLiteral(" · ") + other.shopName));
        row->addLayout(texts, 1);
        auto* add = new QPushButton(QStringLiteral("Ajouter"));
        add->setObjectName(QStringLiteral("ajouter-fournisseur-") + other.supplierId);
        add->setFlat(true);
        connect(add, &QPushButton::clicked, this, [this, other] { ajouterDepuisAilleurs(other); });
        row->addWidget(add);
        lines->addLayout(row);
    }
    if (m_others.size() > 3)
        lines->addWidget(supplier_ui::petitTexte(QStringLiteral("Et ") + QString::number(m_others.size() - 3)
                + QStringLiteral(" autre(s) : précisez la recherche."),
            AppColors::onSurface));
    auto* holder = new QWidget;
    auto* l = new QVBoxLayout(holder);
    l->setContentsMargins(16, 0, 16, 0);
    l->addWidget(panel);
    return holder;
}

#include "moc_supplier_list_screen.cpp"
