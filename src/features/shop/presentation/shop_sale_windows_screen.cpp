/*
 * Offers two day limits as drop-down lists and holds the chosen numbers in m_annulation and
 * m_retour. bloc() builds each list from choixDeJours() and libelleDeJours(), and writes a choice
 * back through the setter it receives. Those two members, not the widgets, are what
 * formulaireModifie() compares with shop() and what submit() sends through save().
 */
#include "features/shop/presentation/shop_sale_windows_screen.h"

#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/styled_label.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

const QString echecShopSaleWindows = QStringLiteral("Impossible d'enregistrer. Vérifiez votre connexion et réessayez.");

} // namespace

// The base is built before the members, so they can start from its shop; the parameter itself has
// been moved away by then.
ShopSaleWindowsScreen::ShopSaleWindowsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : ShopSettingsScreen(container, std::move(shop), QStringLiteral("shop-sale-windows-screen"),
        QStringLiteral("Délais d'annulation et de retour"), parent),
      m_annulation(this->shop().saleCancellationWindowDays),
      m_retour(this->shop().saleReturnWindowDays)
{
    QVBoxLayout* items = form();
    items->addWidget(styledLabel(QStringLiteral("Passé ces délais, le bouton correspondant disparaît de l'historique "
                                                "des ventes. Les délais se comptent en journées entières : une vente "
                                                "du soir reste concernée toute la journée suivante."),
        TextRole::bodyMedium));
    // A bound of 1 offers day 0 and day 1, in line with the explanation shown above the list.
    items->addWidget(bloc(QStringLiteral("annulation"), QStringLiteral("Annuler une vente"),
        QStringLiteral("L'annulation efface la vente de votre recette et remet toute la marchandise en rayon. "
                       "C'est pour cela qu'elle ne peut pas aller au-delà du lendemain."),
        1, m_annulation, [this](int days) { m_annulation = days; }));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    items->addWidget(divider);
    items->addWidget(bloc(QStringLiteral("retour"), QStringLiteral("Reprendre un article"),
        QStringLiteral("Le retour ne concerne que ce que le client rapporte. La vente reste dans votre historique, "
                       "avec le retour à côté."),
        7, m_retour, [this](int days) { m_retour = days; }));
    items->addStretch();
}

// Keeps a stored value that lies outside the usual range, so that the list can still show it. With
// bound 1, a current value of 3 gives 0, 1, 3; a current value of 1 gives 0, 1 without a
// duplicate.
QList<int> ShopSaleWindowsScreen::choixDeJours(int bound, int current)
{
    QList<int> days;
    for (int n = 0; n <= bound; ++n)
        days.append(n);
    if (current < 0)
        days.prepend(current);
    else if (current > bound)
        days.append(current);
    return days;
}

QString ShopSaleWindowsScreen::libelleDeJours(int days)
{
    if (days == 0)
        return QStringLiteral("Le jour même");
    if (days == 1)
        return QStringLiteral("Jusqu'au lendemain");
    return QStringLiteral("Jusqu'à ") + QString::number(days) + QStringLiteral(" jours après");
}

QWidget* ShopSaleWindowsScreen::bloc(const QString& objectName, const QString& title, const QString& explanation,
    int bound, int value, std::function<void(int)> setValue)
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(styledLabel(title, TextRole::titleMedium));
    layout->addWidget(styledLabel(explanation, TextRole::bodySmall, AppColors::onSurfaceVariant));
    auto* dropdown = new DropdownFormField(QStringLiteral("Possible jusqu'à"));
    dropdown->setObjectName(objectName);
    QList<DropdownFormField::Choice> choices;
    // The value and the label are separate: 7 is stored as "7" and read as "Jusqu'à 7 jours
    // après".
    for (int days : choixDeJours(bound, value))
        choices.append({ QString::number(days), libelleDeJours(days) });
    dropdown->setChoices(choices);
    // Set before the connection below, so showing the starting value does not call the setter.
    dropdown->setValue(QString::number(value));
    // Only a choice with a value changes the state; nothing leaves before "Enregistrer".
    connect(dropdown, &DropdownFormField::changed, this, [setValue](const std::optional<QString>& chosen) {
        // The text comes from QString::number() above, so toInt() gives the same number back.
        if (chosen)
            setValue(chosen->toInt());
    });
    layout->addWidget(dropdown);
    return block;
}

bool ShopSaleWindowsScreen::formulaireModifie() const
{
    // Compares values, not clicks: going from 7 to 3 and back to 7 leaves nothing to save.
    return m_annulation != shop().saleCancellationWindowDays || m_retour != shop().saleReturnWindowDays;
}

void ShopSaleWindowsScreen::submit()
{
    const Shop& current = shop();
    // Both numbers are copied when the button is pressed, so a choice made while the request runs
    // does not alter what is sent.
    save(
        [current, annulation = m_annulation, retour = m_retour](ShopRepository& shops) {
            return shops.updateSaleWindows(current.organizationId, current.id, annulation, retour);
        },
        // The offline refusal speaks for itself; otherwise the server's words, else the fixed sentence.
        [](std::exception_ptr failure) { return messageOuRepli(failure, echecShopSaleWindows); });
}

#include "moc_shop_sale_windows_screen.cpp"
