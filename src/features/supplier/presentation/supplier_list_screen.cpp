/*
 * Adapts the generic record-list screen to suppliers. It supplies the texts and icons, the local
 * read, the description of a supplier from another shop, and the card drawn for each supplier.
 * Records cross the generic base as QVariant, so the overrides convert them back to their own type
 * before using them.
 */
#include "features/supplier/presentation/supplier_list_screen.h"

#include "core/formatting/phone_formatter.h"
#include "design/app_theme.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/tuile_avatar.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// A free function because its result is passed to the base constructor, before this object's own
// part exists. It starts from the common texts and replaces only the icons, a background and the
// menu section.
TextesDeFiches textesFournisseurs()
{
    TextesDeFiches t = textesDeFiches(
        QStringLiteral("supplier-list-screen"), QStringLiteral("fournisseur"), QStringLiteral("fournisseurs"));
    t.iconeActifs = AppIcon::truck;
    t.iconeNouvelle = AppIcon::addBusiness;
    t.fondAilleurs = AppColors::filterBlueBackground;
    t.section = SectionMenu::plus;
    return t;
}

} // namespace

SupplierListScreen::SupplierListScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : EcranDeFichesDe(container, std::move(shop), supplierRepositoryProvider, textesFournisseurs(), parent)
{
    // Called from this constructor because virtual calls reach the overrides below only once the
    // base classes are built.
    demarrer();
}

QCoro::Task<QVariantList> SupplierListScreen::lireLocal(QString texte, bool desactivees)
{
    const ScreenGuard guard(this);
    auto reading = depot().localSuppliers(m_shop.id, desactivees, texte);
    QList<Supplier> suppliers = co_await guard(reading);
    // With desactivees set, active suppliers are dropped from what the repository returned: from
    // one active and one inactive supplier, only the inactive one stays. Otherwise the list is
    // passed on as read.
    if (desactivees)
        suppliers.removeIf([](const Supplier& s) { return s.active; });
    co_return enVariantes(suppliers);
}

FicheAilleurs SupplierListScreen::decrireAilleurs(const QVariant& autre) const
{
    const auto other = autre.value<FournisseurAutreBoutique>();
    return { other.supplierId, other.name, other.phone, other.shopName };
}

QWidget* SupplierListScreen::carte(const QVariant& fiche)
{
    const auto supplier = fiche.value<Supplier>();
    // The tap handler keeps the original QVariant, the form ouvrirFiche takes, rather than the
    // converted supplier.
    auto* card = new CarteCliquable([this, fiche] { ouvrirFiche(fiche); });
    card->setObjectName(QStringLiteral("fournisseur-") + supplier.reference());
    const QColor color = supplier.active ? AppColors::filterBlue : AppColors::neutralGrey;
    auto* avatar = new TuileAvatar(appIcon(supplier.active ? AppIcon::truck : AppIcon::personOff, color, 20), 40,
        AppColors::teinte(color, 0.15), color);
    QHBoxLayout* row = ligneDeFiche(card, avatar, supplier.name, formatPhoneForDisplay(supplier.phone), false);
    // A supplier without an id is shown as waiting for synchronisation; the icon goes at the end
    // of the row that ligneDeFiche returned.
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
