/*
 * Shows a form for a new shop and sends its values to the repository. The constructor builds the
 * fields inside m_form, puts that form in a scrolling column and keeps the create button in a bar
 * below it. The button starts submit, which validates, sends, and hands the outcome to the button,
 * the bar and the function that closes the screen. m_creating is set for the length of a request:
 * it blocks a second one and is what isCreating reports.
 */
#include "features/shop/presentation/create_shop_screen.h"

#include "core/network/offline_guard.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/secteurs_d_activite.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/business_sector_field.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/currency_field.h"
#include "shared/widgets/fin_d_envoi.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/time_zone_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString echec = QStringLiteral("Impossible de créer cette boutique. Vérifiez votre connexion et réessayez.");

} // namespace

CreateShopScreen::CreateShopScreen(ProviderContainer& container, QString organizationId, QWidget* parent)
    : QWidget(parent), m_container(container), m_organizationId(std::move(organizationId)), m_form(new Form)
{
    setObjectName(QStringLiteral("create-shop-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Nouvelle boutique")));

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(16);
    m_name = new TextFormField(QStringLiteral("Nom de la boutique"));
    m_name->setObjectName(QStringLiteral("nom-boutique"));
    // The returned text is the error, and an empty one means the name is valid. The check trims as
    // submit does: "  Centre " passes and is sent as "Centre", while spaces alone are refused.
    m_name->setValidator([](const QString& text) {
        return text.trimmed().isEmpty() ? QStringLiteral("Le nom est obligatoire.") : QString();
    });
    fields->addWidget(m_name);
    m_currency = new CurrencyField(QStringLiteral("XAF"));
    m_currency->setObjectName(QStringLiteral("devise"));
    fields->addWidget(m_currency);
    // The loader keeps a pointer to this repository, which therefore has to outlive the field.
    m_sector = new BusinessSectorField(chargeurDeSecteurs(container.read(shopRepositoryProvider)));
    m_sector->setObjectName(QStringLiteral("secteur"));
    fields->addWidget(m_sector);
    m_timeZone = new TimeZoneField(QStringLiteral("Africa/Douala"));
    m_timeZone->setObjectName(QStringLiteral("fuseau-horaire"));
    fields->addWidget(m_timeZone);
    fields->addStretch();
    // The keyboard action of the name moves on to the next field.
    connect(m_name->edit(), &QLineEdit::returnPressed, m_currency, [this] { m_currency->setFocus(); });

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);

    m_create = new LoadingFilledButton(
        QStringLiteral("Créer"), [this] { submit(); }, 20);
    m_create->setObjectName(QStringLiteral("creer"));
    m_actions = new FormActionBar(m_create);
    layout->addWidget(m_actions);
}

QCoro::Task<> CreateShopScreen::submit()
{
    // While a request is running, another click returns before the form is validated again.
    if (m_creating || !validerEtMontrer(m_form))
        co_return;
    const ScreenGuard guard(this);
    m_creating = true;
    m_create->setLoading(true);
    // Clears the error left by the previous attempt, so it is not shown during this one.
    m_actions->setErrorMessage(QString());

    // Stays empty when createShop throws, so a shop is passed on at the end only after a success.
    std::optional<Shop> created;
    std::exception_ptr failure;
    try {
        auto creating = m_container.read(shopRepositoryProvider)
                            .createShop(m_organizationId, m_name->text().trimmed(), m_currency->value(),
                                m_timeZone->value(), m_sector->selectedCode());
        created = co_await guard(creating);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Reset on success and on failure alike, and before the signal, so a listener of
    // creationTerminee finds isCreating() false.
    m_creating = false;
    // The offline refusal is not shown as such: this sentence covers it, and the server's words win.
    finDEnvoi(m_create, m_actions, failure, echec);
    emit creationTerminee();
    fermerAvecLaFiche(this, created);
}

#include "moc_create_shop_screen.cpp"
