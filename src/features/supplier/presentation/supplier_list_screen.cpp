#include "features/supplier/presentation/supplier_list_screen.h"

#include "core/formatting/phone_formatter.h"
#include "design/app_theme.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/new_supplier_screen.h"
#include "features/supplier/presentation/supplier_detail_screen.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

TextesDeFiches textesFournisseurs()
{
    TextesDeFiches t;
    t.cleEcran = QStringLiteral("supplier-list-screen");
    t.cleRecherche = QStringLiteral("recherche-fournisseur");
    t.titre = QStringLiteral("Fournisseurs");
    t.titreDesactives = QStringLiteral("Fournisseurs désactivés");
    t.voirDesactives = QStringLiteral("Voir les fournisseurs désactivés");
    t.revenirActifs = QStringLiteral("Revenir aux fournisseurs actifs");
    t.iconeActifs = AppIcon::truck;
    t.nouvelle = QStringLiteral("Nouveau fournisseur");
    t.cleNouvelle = QStringLiteral("nouveau-fournisseur");
    t.iconeNouvelle = AppIcon::addBusiness;
    t.horsLigne = QStringLiteral("Hors ligne — affichage des fournisseurs en cache.");
    t.cleMessage = QStringLiteral("message-liste-fournisseurs");
    t.aucune = QStringLiteral("Aucun fournisseur ne correspond.");
    t.cleVide = QStringLiteral("liste-fournisseurs-vide");
    t.cleListe = QStringLiteral("liste-fournisseurs");
    t.cleAilleurs = QStringLiteral("fournisseurs-autres-boutiques");
    t.fondAilleurs = AppColors::filterBlueBackground;
    t.cleAjouter = QStringLiteral("ajouter-fournisseur-");
    t.echecCopie = QStringLiteral("Le fournisseur n’a pas pu être ajouté. Réessayez.");
    t.section = SectionMenu::plus;
    return t;
}

} // namespace

SupplierListScreen::SupplierListScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : EcranDeFiches(container, QVariant::fromValue(shop), textesFournisseurs(), parent), m_shop(std::move(shop))
{
    demarrer();
}

QList<Supplier> SupplierListScreen::shownSuppliers() const
{
    return depuisVariantes<Supplier>(m_shown);
}

QList<FournisseurAutreBoutique> SupplierListScreen::autresResultats() const
{
    return depuisVariantes<FournisseurAutreBoutique>(m_others);
}

QCoro::Task<> SupplierListScreen::rafraichir()
{
    auto refreshing = m_container.read(supplierRepositoryProvider).refreshFromBackend(m_shop.id);
    co_await std::move(refreshing);
}

QCoro::Task<QVariantList> SupplierListScreen::lireLocal(QString texte, bool desactivees)
{
    auto reading = m_container.read(supplierRepositoryProvider).localSuppliers(m_shop.id, desactivees, texte);
    QList<Supplier> suppliers = co_await std::move(reading);
    if (desactivees)
        suppliers.removeIf([](const Supplier& s) { return s.active; });
    co_return enVariantes(suppliers);
}

QCoro::Task<QVariantList> SupplierListScreen::chercherAilleurs(QString terme)
{
    auto searching = m_container.read(supplierRepositoryProvider).autresBoutiques(m_shop.id, terme);
    co_return enVariantes(co_await std::move(searching));
}

FicheAilleurs SupplierListScreen::decrireAilleurs(const QVariant& autre) const
{
    const auto other = autre.value<FournisseurAutreBoutique>();
    return { other.supplierId, other.name, other.phone, other.shopName };
}

QCoro::Task<QVariant> SupplierListScreen::copier(QVariant autre)
{
    auto copying = m_container.read(supplierRepositoryProvider)
                       .ajouterDepuis(m_shop.id, autre.value<FournisseurAutreBoutique>());
    co_return QVariant::fromValue(co_await std::move(copying));
}

QWidget* SupplierListScreen::ecranDeFiche(const QVariant& fiche)
{
    return new SupplierDetailScreen(m_container, m_shop, fiche.value<Supplier>());
}

QWidget* SupplierListScreen::ecranNouvelleFiche()
{
    return new NewSupplierScreen(m_container, m_shop);
}

bool SupplierListScreen::estUneFiche(const QVariant& resultat) const
{
    return resultat.canConvert<Supplier>();
}

QWidget* SupplierListScreen::carte(const QVariant& fiche)
{
    const auto supplier = fiche.value<Supplier>();
    auto* card = new CarteCliquable([this, fiche] { ouvrirFiche(fiche); });
    card->setObjectName(QStringLiteral("fournisseur-") + supplier.reference());
    const QColor color = supplier.active ? AppColors::filterBlue : AppColors::neutralGrey;
    auto* avatar = new TuileAvatar(appIcon(supplier.active ? AppIcon::truck : AppIcon::personOff, color, 20), 40,
        AppColors::teinte(color, 0.15), color);
    QHBoxLayout* row = ligneDeFiche(card, avatar, supplier.name, formatPhoneForDisplay(supplier.phone), false);
    if (!supplier.id) {
        auto* pending = new QLabel;
        pending->setObjectName(QStringLiteral("en-attente-de-synchronisation"));
        pending->setPixmap(appIcon(AppIcon::cloudUpload, AppColors::warning, 20).pixmap(20, 20));
        pending->setToolTip(QStringLiteral("En attente de synchronisation"));
        row->addWidget(pending);
    }
    return card;
}

#include "moc_supplier_list_screen.cpp"
