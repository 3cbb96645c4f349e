/*
 * Runs the deletion of a cancelled document from one icon button. The button starts hidden and
 * appears once the rights are read and name an owner. A click asks for confirmation, runs the
 * deletion callback given by the caller, then either announces the refusal and enables the button
 * again, or announces success and closes the page. The container is held by reference and must
 * outlive the widget.
 */
#include "features/supplier/presentation/bouton_supprimer_annule.h"

#include "core/network/http_error.h"
#include "core/network/offline_guard.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/droits_de_l_ecran.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QHBoxLayout>
#include <QToolButton>

BoutonSupprimerAnnule::BoutonSupprimerAnnule(ProviderContainer& container, QString title, QString explanation,
    QString doneMessage, Suppression supprimer, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_title(std::move(title)),
      m_explanation(std::move(explanation)),
      m_doneMessage(std::move(doneMessage)),
      m_supprimer(std::move(supprimer))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_button = new QToolButton;
    m_button->setObjectName(QStringLiteral("supprimer-la-piece-annulee"));
    m_button->setIcon(appIcon(AppIcon::close, AppColors::error));
    m_button->setToolTip(QStringLiteral("Supprimer"));
    m_button->hide();
    layout->addWidget(m_button);
    connect(m_button, &QToolButton::clicked, this, [this] { demander(); });
    lireLeRole();
}

QString BoutonSupprimerAnnule::messageDeRefus(const std::exception_ptr& failure)
{
    // Rethrowing is how the stored exception's type is recovered, so failure must not be null. A
    // StateError shows its own message, an HttpError depends on whether a response came, and other
    // types fall through to the last text.
    try {
        std::rethrow_exception(failure);
    } catch (const StateError& error) {
        return error.message();
    } catch (const HttpError& error) {
        if (!error.hasResponse())
            return QStringLiteral("Impossible de supprimer sans connexion. Réessayez.");
        return serverMessageOr(failure, QStringLiteral("Impossible de supprimer pour le moment."));
    } catch (...) {
    }
    return QStringLiteral("Impossible de supprimer pour le moment.");
}

QCoro::Task<> BoutonSupprimerAnnule::lireLeRole()
{
    return lireLesDroitsDeLEcran(this, m_container, [this](const Droits& droits) {
        m_owner = droits.proprietaire();
        m_button->setVisible(m_owner);
        emit roleLu();
    });
}

QCoro::Task<> BoutonSupprimerAnnule::demander()
{
    // Ignores a click while a deletion runs. The flag stays set after a success, so the same
    // document cannot be deleted twice from this button.
    if (m_busy)
        co_return;
    const ScreenGuard guard(this);
    auto asking = confirmerDansDialogue(this, m_title, m_explanation + QStringLiteral("\nC’est définitif."),
        QStringLiteral("Garder"), QStringLiteral("Supprimer"));
    const bool yes = co_await guard(asking);
    if (!yes)
        co_return;
    m_busy = true;
    m_button->setEnabled(false);
    Navigator* navigator = Navigator::of(this);
    std::exception_ptr failure;
    try {
        auto deleting = m_supprimer();
        co_await guard(deleting);
    } catch (const std::exception&) {
        // Kept as a pointer so that messageDeRefus can later sort it by type.
        failure = std::current_exception();
    }
    if (failure) {
        supplier_ui::annoncer(this, messageDeRefus(failure));
        m_busy = false;
        m_button->setEnabled(true);
        // Emitted after a failure too, so listeners learn that the attempt ended, not that it
        // succeeded.
        emit suppressionTerminee();
        co_return;
    }
    emit suppressionTerminee();
    supplier_ui::annoncer(this, m_doneMessage);
    if (navigator)
        navigator->close(this, true);
}

#include "moc_bouton_supprimer_annule.cpp"
