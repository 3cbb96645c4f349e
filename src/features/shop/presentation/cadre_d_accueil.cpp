/*
 * Builds the home frame and routes its buttons and menu either to callbacks set by the owner or to
 * the default actions. With a shop, the constructor adds the logo, sign-out button, sale button
 * and menu; without one, only the title and body exist. Shop changes reported by the menu pass
 * through setShop, which updates the frame before telling listeners.
 */
#include "features/shop/presentation/cadre_d_accueil.h"

#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/shop/presentation/logo_de_boutique.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"

#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString nouvelleVente = QStringLiteral("Nouvelle vente");

} // namespace

CadreDAccueil::CadreDAccueil(ProviderContainer& container, std::optional<Shop> shop, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("accueil-boutique"));
    auto* layout = colonneDEcran(this);
    m_bar = new AppBar(m_shop ? m_shop->name : QStringLiteral("Toutes mes boutiques"));
    layout->addWidget(m_bar);
    m_corps = new QWidget;
    layout->addWidget(m_corps, 1);
    // The consolidated view stops here, so m_menu stays null and menu() returns null for it.
    if (!m_shop)
        return;
    m_bar->setLeading(new LogoDeBoutique(container, *m_shop));
    QToolButton* signOut
        = m_bar->addAction(appIcon(AppIcon::logout, AppColors::onSurface), QStringLiteral("Déconnexion"));
    signOut->setObjectName(QStringLiteral("deconnexion"));
    // The callback is looked up at each click, so it can be set or replaced after construction.
    connect(signOut, &QToolButton::clicked, this, [this] {
        if (m_onDeconnexion)
            m_onDeconnexion();
        else
            seDeconnecter();
    });

    const RegistreDuMenu& registre = container.read(registreDuMenuProvider);
    // The button exists only if a screen is registered under this label when the frame is built.
    if (registre.ecran(nouvelleVente)) {
        auto* sale = new QPushButton(nouvelleVente);
        sale->setObjectName(QStringLiteral("nouvelle-vente"));
        connect(sale, &QPushButton::clicked, this, [this] {
            if (m_onNouvelleVente)
                m_onNouvelleVente();
            else
                ouvrirNouvelleVente();
        });
        auto* row = new QHBoxLayout;
        row->setContentsMargins(16, 8, 16, 16);
        row->addStretch();
        row->addWidget(sale);
        layout->addLayout(row);
    }
    m_menu = new MenuPrincipal(container, QVariant::fromValue(*m_shop), SectionMenu::accueil);
    m_menu->setOnReselectHome([this] { emit actualisationDemandee(); });
    m_menu->setOnReturn([this] { emit retourSurAccueil(); });
    m_menu->setOnShopChanged([this](const QVariant& changed) {
        if (changed.canConvert<Shop>())
            setShop(changed.value<Shop>());
    });
    layout->addWidget(m_menu);
}

void CadreDAccueil::placerCorps(QWidget* body)
{
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // replaceWidget hands back the old layout item, which the caller must delete. The old body
    // itself remains a child widget, so it is released separately.
    delete layout->replaceWidget(m_corps, body);
    m_corps->deleteLater();
    m_corps = body;
}

void CadreDAccueil::ouvrirNouvelleVente()
{
    const FabriqueDEcran counter = m_container.read(registreDuMenuProvider).ecran(nouvelleVente);
    // Does nothing without an enclosing navigator, a registered screen or a shop.
    if (Navigator* navigator = Navigator::of(this); navigator && counter && m_shop)
        navigator->push(counter({ &m_container, QVariant::fromValue(*m_shop), {} }));
}

// m_shop is set before the signal is emitted, so a listener calling shop() gets the new one.
void CadreDAccueil::setShop(const Shop& shop)
{
    m_shop = shop;
    m_bar->setTitle(shop.name);
    if (m_menu)
        m_menu->setShop(QVariant::fromValue(shop));
    emit boutiqueChangee();
}

void CadreDAccueil::seDeconnecter()
{
    const RegistreDuMenu& registre = m_container.read(registreDuMenuProvider);
    // The QPointer becomes null if this frame is destroyed while signing out.
    if (registre.seDeconnecter)
        registre.seDeconnecter(m_container, QPointer<QWidget>(this));
    else
        qWarning() << "Déconnexion non raccordée : la session reste ouverte.";
}

#include "moc_cadre_d_accueil.cpp"
