/*
 * Lays out the frame shared by the settings screens and carries out their save. The button calls
 * the subclass's submit(), which gives save() a function that sends the change and one that words
 * a failure. save() refuses to overlap itself through m_saving, waits for the server, then
 * restores the button, shows any error, emits its signal and hands over the result, in that order.
 */
#include "features/shop/presentation/shop_settings_screen.h"

#include "features/shop/data/shop_providers.h"
#include "features/shop/presentation/create_shop_screen.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/fin_d_envoi.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QScrollArea>
#include <QVBoxLayout>

ShopSettingsScreen::ShopSettingsScreen(
    ProviderContainer& container, Shop shop, const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent), QuestionAvantDeQuitter(this), m_container(container), m_shop(std::move(shop))
{
    setObjectName(objectName);
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(title));

    auto* column = new QWidget;
    m_form = new QVBoxLayout(column);
    m_form->setContentsMargins(24, 16, 24, 16);
    m_form->setSpacing(16);
    auto* scroll = ColonneDeFormulaire::defilante(column);
    layout->addWidget(scroll, 1);

    // submit() is pure virtual here; the lambda delays the call until a click, when the subclass
    // is fully built.
    m_save = new LoadingFilledButton(
        QStringLiteral("Enregistrer"), [this] { submit(); }, 20);
    m_save->setObjectName(QStringLiteral("enregistrer"));
    m_actions = new FormActionBar(m_save);
    layout->addWidget(m_actions);
}

QCoro::Task<> ShopSettingsScreen::save(
    std::function<QCoro::Task<Shop>(ShopRepository&)> send, std::function<QString(std::exception_ptr)> failureText)
{
    // A call made during a save returns without emitting enregistrementTermine().
    if (m_saving)
        co_return;
    const ScreenGuard guard(this);
    m_saving = true;
    m_save->setLoading(true);
    m_actions->setErrorMessage(QString());

    std::optional<Shop> saved;
    std::exception_ptr failure;
    try {
        // Calling send() inside the try also catches an error thrown before there is a task to
        // await.
        auto sending = send(m_container.read(shopRepositoryProvider));
        saved = co_await guard(sending);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Reset before the signal, so that its listeners see isSaving() as false.
    m_saving = false;
    m_save->setLoading(false);
    if (failure)
        m_actions->setErrorMessage(failureText(failure));
    emit enregistrementTermine();
    // Reached after a failure too, with `saved` empty.
    fermerAvecLaFiche(this, saved);
}

#include "moc_shop_settings_screen.cpp"
