#include "features/shop/presentation/shop_sale_windows_screen.h"

#include "core/network/offline_guard.h"
#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"

#include <QFrame>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString echec = QStringLiteral("Impossible d'enregistrer. Vérifiez votre connexion et réessayez.");

} // namespace

ShopSaleWindowsScreen::ShopSaleWindowsScreen(ProviderContainer& container, Shop shop, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_annulation(m_shop.saleCancellationWindowDays),
      m_retour(m_shop.saleReturnWindowDays)
{
    setObjectName(QStringLiteral("shop-sale-windows-screen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppBar(QStringLiteral("Délais d'annulation et de retour")));

    auto* list = new QWidget;
    auto* items = new QVBoxLayout(list);
    items->setContentsMargins(24, 16, 24, 16);
    items->setSpacing(16);
    items->addWidget(styledLabel(QStringLiteral("Passé ces délais, le bouton correspondant disparaît de l'historique "
                                                "des ventes. Les délais se comptent en journées entières : une vente "
                                                "du soir reste concernée toute la journée suivante."),
        TextRole::bodyMedium));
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

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(new ColonneDeFormulaire(list));
    layout->addWidget(scroll, 1);

    m_save = new LoadingFilledButton(
        QStringLiteral("Enregistrer"), [this] { submit(); }, 20);
    m_save->setObjectName(QStringLiteral("enregistrer"));
    m_actions = new FormActionBar(m_save);
    layout->addWidget(m_actions);
}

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
    for (int days : choixDeJours(bound, value))
        choices.append({ QString::number(days), libelleDeJours(days) });
    dropdown->setChoices(choices);
    dropdown->setValue(QString::number(value));
    // Only a choice with a value changes the state; nothing leaves before "Enregistrer".
    connect(dropdown, &DropdownFormField::changed, this, [setValue](const std::optional<QString>& chosen) {
        if (chosen)
            setValue(chosen->toInt());
    });
    layout->addWidget(dropdown);
    return block;
}

QCoro::Task<> ShopSaleWindowsScreen::submit()
{
    if (m_saving)
        co_return;
    QPointer<ShopSaleWindowsScreen> self(this);
    m_saving = true;
    m_save->setLoading(true);
    m_actions->setErrorMessage(QString());

    std::optional<Shop> saved;
    std::exception_ptr failure;
    try {
        auto saving = m_container.read(shopRepositoryProvider)
                          .updateSaleWindows(m_shop.organizationId, m_shop.id, m_annulation, m_retour);
        saved = co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_saving = false;
    m_save->setLoading(false);
    // The offline refusal speaks for itself; otherwise the server's words, else the fixed sentence.
    if (failure)
        m_actions->setErrorMessage(messageOuRepli(failure, echec));
    emit enregistrementTermine();
    if (saved) {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this, QVariant::fromValue(*saved));
    }
}
