/*
 * Shows a shop's customers as cards, either to open their files or, as a picker, to close with the
 * one tapped. The constructor chooses the texts for the mode and starts the base screen, whose
 * hooks are filled in here: lireLocal supplies the customers held on the device, carte draws each
 * one, and blocsDEnTete puts the blocks above them. The balance and its overdue part decide the
 * colours, and m_picker switches off the money details so that a picker only offers a choice.
 */
#include "features/customer/presentation/customer_list_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/phone_formatter.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/data/customer_providers.h"
#include "shared/widgets/cadre_a_taper.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/tuile_avatar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextBoundaryFinder>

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

// Inactive wins over any debt, so a deactivated customer who still owes is grey. Among active
// ones, a balance of 5000 with 1 overdue is red, 5000 with nothing overdue is orange, and a
// balance of 0 is green even if an overdue amount is present.
Niveau niveauDe(const Customer& c)
{
    if (!c.active)
        return Niveau::gris;
    if (c.balanceOrZero() > 0)
        return c.overdueOrZero() > 0 ? Niveau::rouge : Niveau::orange;
    return Niveau::vert;
}

// Cuts at a grapheme boundary rather than after one QChar, so an accented letter written as two
// code points, or a character outside the basic plane, is kept whole.
QString premiereLettre(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return text.left(end > 0 ? end : 1).toUpper();
}

TextesDeFiches textesClients(bool picker)
{
    TextesDeFiches t
        = textesDeFiches(QStringLiteral("customer-list-screen"), QStringLiteral("client"), QStringLiteral("clients"));
    if (picker)
        t.titre = QStringLiteral("Choisir un client");
    t.fondAilleurs = AppColors::secondaryContainer;
    // A picker gets neither the switch nor a menu section.
    t.avecBascule = !picker;
    if (!picker)
        t.section = SectionMenu::clients;
    return t;
}

} // namespace

CustomerListScreen::CustomerListScreen(ProviderContainer& container, Shop shop, bool picker, QWidget* parent)
    : EcranDeFichesDe(container, std::move(shop), customerRepositoryProvider, textesClients(picker), parent),
      m_picker(picker)
{
    // Called from this body, once m_picker is set and virtual calls reach this class's overrides;
    // in a base constructor neither would be true yet.
    demarrer();
}

// Three readings: active customers matching the text, deactivated ones matching it, or, for the
// deactivated view with a blank search, only the recently deactivated. noteDesactivees tells the
// user which of the last two is on screen, so the two must change together.
QCoro::Task<QVariantList> CustomerListScreen::lireLocal(QString texte, bool desactivees)
{
    const ScreenGuard guard(this);
    CustomerRepository& customers = depot();
    QList<Customer> found;
    if (!desactivees) {
        auto reading = customers.localCustomers(m_shop.id, false, texte);
        found = co_await guard(reading);
    } else if (!texte.trimmed().isEmpty()) {
        auto reading = customers.localCustomers(m_shop.id, true, texte);
        found = co_await guard(reading);
        // The reading made with true can hold active customers too, so they are taken out here
        // before the deactivated view shows them.
        found.removeIf([](const Customer& c) { return c.active; });
    } else {
        auto reading = customers.recentlyDeactivated(m_shop.id);
        found = co_await guard(reading);
    }
    co_return enVariantes(found);
}

FicheAilleurs CustomerListScreen::decrireAilleurs(const QVariant& autre) const
{
    const auto other = autre.value<ClientAutreBoutique>();
    QString name = other.name;
    if (other.nickname && !other.nickname->trimmed().isEmpty())
        name += QStringLiteral(" (") + *other.nickname + QLatin1Char(')');
    return { other.customerId, name, other.phone, other.shopName };
}

// False leaves the tap unhandled here. A picker answers true even when no navigator is found, so a
// tap there is still reported as handled.
bool CustomerListScreen::choisir(const QVariant& fiche)
{
    if (!m_picker)
        return false;
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, fiche);
    return true;
}

// Entries may be null: the summary and the note return nullptr when they have nothing to show. The
// order is the order of the blocks.
QList<QWidget*> CustomerListScreen::blocsDEnTete()
{
    return { resumeArdoises(), blocAilleurs(), noteDesactivees(), blocMessage() };
}

QWidget* CustomerListScreen::noteDesactivees() const
{
    if (!isDeactivatedView())
        return nullptr;
    auto* note = new QLabel(!searchField()->text().trimmed().isEmpty()
            ? QStringLiteral("Toutes les fiches désactivées correspondant à cette recherche.")
            : QStringLiteral("Fiches désactivées au cours des 30 derniers jours. Pour une fiche plus ancienne, "
                             "cherchez-la par son nom."));
    note->setWordWrap(true);
    note->setContentsMargins(16, 0, 16, 0);
    return note;
}

QWidget* CustomerListScreen::carte(const QVariant& fiche)
{
    const auto customer = fiche.value<Customer>();
    auto* card = new CadreATaper([this, fiche] { ouvrirFiche(fiche); });
    card->setObjectName(QStringLiteral("client-") + customer.id);
    const Niveau niveau = niveauDe(customer);
    const QColor color = couleur(niveau);
    const QString name = customer.displayName().trimmed();
    // The initial is used only for an active customer with a name that is not blank; otherwise an
    // icon stands in, a different one when the customer is deactivated. The trimmed name keeps a
    // leading space from becoming the initial.
    TuileAvatar* avatar = customer.active && !name.isEmpty()
        ? new TuileAvatar(premiereLettre(name), 40, AppColors::teinte(color, 0.15), color)
        : new TuileAvatar(appIcon(customer.active ? AppIcon::person : AppIcon::personOff, color, 20), 40,
            AppColors::teinte(color, 0.15), color);
    QString subtitle = formatPhoneForDisplay(customer.phone);
    if (customer.creditLimit)
        subtitle += QStringLiteral(" · limite de crédit : ")
            + formatMoneyForDocument(*customer.creditLimit, customer.limitCurrency(m_shop.currency));
    // A long name or a limit wraps onto a second line rather than being cut.
    QHBoxLayout* row = ligneDeFiche(card, avatar, customer.displayName(), subtitle, true);

    // The picker shows a chevron in place of the balance. In the other mode, a customer who owes
    // nothing gets no widget at the end of the row.
    if (m_picker) {
        row->addWidget(new QLabel(QStringLiteral("›")));
    } else if (QWidget* owed = balanceLabel(customer)) {
        row->addWidget(owed);
    }
    return card;
}

// With a balance of 5000 and 2000 overdue, the second line gives the 2000 followed by "en retard";
// with 5000 or more overdue it says only "en retard", since repeating the amount would add
// nothing. A balance of zero or below gives no badge.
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
    // The selector by object name keeps the background and radius on the frame instead of its
    // labels, and HexArgb keeps the tint's transparency, which the default name() would drop.
    badge->setStyleSheet(QStringLiteral("#solde-client { background: %1; border-radius: 8px; }")
                             .arg(AppColors::teinte(color, 0.12).name(QColor::HexArgb)));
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

// Hidden in a picker, in the deactivated view and during a search, where the total would cover
// only part of what customers owe. Balances of 3000, 0 and 2000 count as 2 customers and 5000.
QWidget* CustomerListScreen::resumeArdoises() const
{
    if (m_picker || isDeactivatedView() || !searchField()->text().trimmed().isEmpty())
        return nullptr;
    int count = 0;
    double total = 0;
    for (const Customer& c : fichesAffichees()) {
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
    return avecMarges(panel);
}

#include "moc_customer_list_screen.cpp"
