/*
 * Shows one shop's till of the day and lets the user open it with a float or close it with a
 * counted amount. A reload takes the open till from the local data first, then asks the server and
 * settles which of the two versions to draw. Opening and closing both start with a dialog, then go
 * through record(), which draws the new state, sends it and reloads. Loading, session, cause and
 * busy state sit in members, and render() rebuilds the body and the action button from them, so a
 * change to those members needs a render() to become visible.
 */
#include "features/sales/presentation/cash_session_screen.h"

#include "core/formatting/money_format.h"
#include "core/local_db/database_error.h"
#include "core/providers/core_providers.h"
#include "core/session/droits.h"
#include "core/session/session_store.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/sales/data/cash_session_providers.h"
#include "features/sales/presentation/cash_session_history_screen.h"
#include "features/sales/presentation/till_author_names.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/attendre_un_nombre.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/menu_principal.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

// Zero is accepted, since a drawer may start or end the day empty; a negative amount gives the
// same empty result as unreadable text. The field validator and both dialogs' submit handlers
// parse through here, so they can't disagree on what is valid.
std::optional<double> montantDeCaisse(const QString& text)
{
    const std::optional<double> value = lireNombreSaisi(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}

namespace {

// Builds the amount field shared by the two dialogs. The validator returns an empty string for a
// valid amount and the error text otherwise. The input hint only suggests a numeric keyboard, so
// the validator is still needed to refuse other text.
TextFormField* champMontant(const QString& label, const QString& objectName, const QString& text)
{
    auto* field = new TextFormField(label);
    field->setObjectName(objectName);
    field->setText(text);
    field->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setValidator(
        [](const QString& typed) { return montantDeCaisse(typed) ? QString() : QStringLiteral("Montant invalide."); });
    return field;
}

} // namespace

// Gives no amount when the context has no navigator, because there is then nothing to show the
// dialog on. The field starts at "0", so confirming at once opens the till with a float of 0,
// which callers must tell apart from the empty result of a cancel.
QCoro::Task<std::optional<double>> demanderFondDeCaisse(QWidget* context, QString currency)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Ouvrir la caisse"));
    dialog->setObjectName(QStringLiteral("ouvrir-caisse-dialog"));
    dialog->setMaximumWidth(480);
    QLabel* question = styledLabel(
        QStringLiteral("Combien y a-t-il dans le tiroir avant la première vente\u00a0?"), TextRole::bodyMedium);
    question->setWordWrap(true);
    dialog->content()->addWidget(question);
    TextFormField* amount
        = champMontant(QStringLiteral("Fond de caisse (") + deviseEcrite(currency) + QStringLiteral(")"),
            QStringLiteral("fond-de-caisse"), QStringLiteral("0"));
    dialog->content()->addWidget(amount);
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("ouvrir-caisse-annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Ouvrir"), true);
    ok->setObjectName(QStringLiteral("ouvrir-caisse-valider"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    // Shared by the button and the Return key. The dereference relies on validate() having just
    // run montantDeCaisse on the same text; without that check an invalid entry would dereference
    // an empty optional. An invalid amount leaves the dialog open.
    auto submit = [dialog, amount] {
        if (!amount->validate())
            return;
        Navigator::of(dialog)->close(dialog, *montantDeCaisse(amount->text()));
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, submit);
    QObject::connect(amount->edit(), &QLineEdit::returnPressed, dialog, submit);
    auto asking = attendreUnNombre(navigator, dialog, amount, true);
    co_return co_await std::move(asking);
}

// The dialog answers with a single QVariant, so amount and note travel in a map under "montant"
// and "note" and are unpacked into a ClotureSaisie here. The two keys must stay the same on both
// sides. Unlike the opening float, the counted amount starts blank, so no figure is suggested.
QCoro::Task<std::optional<ClotureSaisie>> demanderCloture(QWidget* context, QString currency)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto* dialog = new AppDialog(QStringLiteral("Clôturer la caisse"));
    dialog->setObjectName(QStringLiteral("cloturer-caisse-dialog"));
    dialog->setMaximumWidth(480);
    QLabel* intro = styledLabel(
        QStringLiteral("Comptez les espèces réellement présentes dans le tiroir, puis saisissez le total."),
        TextRole::bodyMedium);
    intro->setWordWrap(true);
    dialog->content()->addWidget(intro);
    TextFormField* amount
        = champMontant(QStringLiteral("Montant compté (") + deviseEcrite(currency) + QStringLiteral(")"),
            QStringLiteral("montant-compte"), QString());
    dialog->content()->addWidget(amount);
    dialog->content()->addWidget(
        styledLabel(QStringLiteral("Explication de l'écart — optionnelle"), TextRole::labelMedium));
    auto* note = new QPlainTextEdit;
    note->setObjectName(QStringLiteral("note-de-cloture"));
    note->setFixedHeight(72);
    dialog->content()->addWidget(note);
    QLabel* counter = styledLabel(QStringLiteral("0/500"), TextRole::bodySmall, AppColors::onSurfaceVariant);
    QLabel* example = styledLabel(QStringLiteral("Ex. : 2 000 FCFA avancés à Paul pour le transport."),
        TextRole::bodySmall, AppColors::onSurfaceVariant);
    dialog->content()->addWidget(example);
    dialog->content()->addWidget(counter, 0, Qt::AlignRight);
    QObject::connect(note, &QPlainTextEdit::textChanged, dialog, [note, counter] {
        // QPlainTextEdit has no maximum length of its own, so longer text is cut after the fact.
        // Pasting 620 characters keeps the first 500; setPlainText then emits textChanged again,
        // and that nested run finds 500, skips the cut and writes "500/500". The strict comparison
        // is what stops the recursion.
        if (note->toPlainText().size() > 500) {
            QString cut = note->toPlainText().left(500);
            note->setPlainText(cut);
            // setPlainText puts the cursor back at the start, so without this the next typed
            // character would land before the text.
            note->moveCursor(QTextCursor::End);
        }
        counter->setText(QString::number(note->toPlainText().size()) + QStringLiteral("/500"));
    });
    QPushButton* cancel = dialog->addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("cloturer-caisse-annuler"));
    QPushButton* ok = dialog->addButton(QStringLiteral("Clôturer"), true);
    ok->setObjectName(QStringLiteral("cloturer-caisse-valider"));
    QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    auto submit = [dialog, amount, note] {
        if (!amount->validate())
            return;
        // A note made of blanks is trimmed to nothing and its key left out, so the caller gets no
        // note rather than an empty one.
        const QString text = note->toPlainText().trimmed();
        QVariantMap result { { QStringLiteral("montant"), *montantDeCaisse(amount->text()) } };
        if (!text.isEmpty())
            result.insert(QStringLiteral("note"), text);
        Navigator::of(dialog)->close(dialog, result);
    };
    QObject::connect(ok, &QPushButton::clicked, dialog, submit);
    QObject::connect(amount->edit(), &QLineEdit::returnPressed, dialog, submit);
    // The dialog is shown and the field focused before the wait: code placed after the co_await
    // runs only once the dialog has been answered.
    auto asking = navigator->showDialog(dialog);
    amount->edit()->setFocus();
    // Cancel closes the dialog without a value, which arrives here as an invalid QVariant. A
    // confirmed amount of 0 still comes in a valid map, so it isn't mistaken for a cancel.
    const QVariant answer = co_await std::move(asking);
    if (!answer.isValid())
        co_return std::nullopt;
    const QVariantMap map = answer.toMap();
    ClotureSaisie saisie;
    saisie.countedCash = map.value(QStringLiteral("montant")).toDouble();
    if (map.contains(QStringLiteral("note")))
        saisie.note = map.value(QStringLiteral("note")).toString();
    co_return saisie;
}

// Builds the fixed parts (bar, body, action button), subscribes to sync ticks, then starts the
// first load in the background, as a constructor can't wait. The role and the signed-in person's
// name are read before that load, so the report it draws can use both.
CashSessionScreen::CashSessionScreen(ProviderContainer& container, QString shopId, QString currency, QWidget* parent)
    : QWidget(parent), m_container(container), m_shopId(std::move(shopId)), m_currency(std::move(currency))
{
    setObjectName(QStringLiteral("cash-session-screen"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Caisse du jour"));
    layout->addWidget(bar);
    QToolButton* history
        = bar->addAction(appIcon(AppIcon::history, AppColors::onSurface), QStringLiteral("Historique des caisses"));
    history->setObjectName(QStringLiteral("caisse-historique"));
    history->hide();
    connect(history, &QToolButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->push(new CashSessionHistoryScreen(m_container, m_shopId, m_currency));
    });
    m_refresh = bar->addAction(appIcon(AppIcon::refresh, AppColors::onSurface), QStringLiteral("Rafraîchir"));
    m_refresh->setObjectName(QStringLiteral("caisse-rafraichir"));
    connect(m_refresh, &QToolButton::clicked, this, [this] { load(); });
    m_body = corpsDEcran(layout);
    m_action = new LoadingFilledButton(QStringLiteral("Ouvrir la caisse"), {}, 20);
    m_action->setObjectName(QStringLiteral("caisse-action"));
    layout->addWidget(new FormActionBar(m_action));

    // The tick's values are ignored; its change alone triggers the reload.
    container.listen<int>(syncTickProvider, this, [this](const int&, const int&) { load(true); });
    // The coroutine below outlives this constructor, and so would outlive a closure held in it. It
    // therefore captures nothing and receives the screen and the button as parameters, which are
    // copied into its own frame. The QPointer turns null if the button is destroyed during the
    // wait.
    QPointer<QToolButton> historyGuard(history);
    // The role decides whether the history is offered; an unreadable role gets the employee's view.
    auto reading = [](CashSessionScreen* self, QPointer<QToolButton> history) -> QCoro::Task<> {
        const ScreenGuard guard(self);
        auto readingRights = lireLesDroits(self->m_container.read(sessionStoreProvider));
        const Droits droits = co_await guard(readingRights);
        self->m_employee = !droits.proprietaireOuGerant();
        if (history)
            history->setVisible(!self->m_employee);
        // Who opened or closed the till reads by name where it is known: the signed-in person's at once, the
        // shop's sellers' once the server has named them.
        auto own = signedInPersonName(self->m_container);
        const QHash<QString, QString> names = co_await guard(own);
        self->m_names.insert(names);
        // Not awaited, so a slow answer about the sellers doesn't delay the till; the names are
        // merged in and drawn when they arrive.
        self->learnSellerNames();
        auto loading = self->load();
        co_await guard(loading);
    };
    // QCoro tasks start running as soon as they are called, so m_body, m_refresh and m_action,
    // which render() uses, must already be set at this point.
    reading(this, historyGuard);
    render();
}

// Merges the sellers' names into those already known; for a key present in both, the newly read
// name wins. With no names there is nothing to redraw.
QCoro::Task<> CashSessionScreen::learnSellerNames()
{
    const ScreenGuard guard(this);
    auto asking = shopSellerNames(m_container, m_shopId);
    const QHash<QString, QString> names = co_await guard(asking);
    if (names.isEmpty())
        co_return;
    m_names.insert(names);
    // Names appear only in the report, so without a session a redraw would change nothing.
    if (m_session)
        render();
}

// Works in stages: the till open on this device is drawn first, then the server's answer replaces
// or completes it, and showNoOpenTill() takes over when neither gives one. Failed reads are caught
// on the way, so a server failure still ends with the flags cleared, a last render() and loaded().
QCoro::Task<> CashSessionScreen::load(bool silencieux)
{
    const ScreenGuard guard(this);
    CashSessionRepository& repo = m_container.read(cashSessionRepositoryProvider);
    // Kept here: the screen may be gone between two reads.
    const QString shopId = m_shopId;
    if (!silencieux) {
        m_loading = true;
        render();
    }
    std::optional<CashSession> local;
    // A failed local read counts as no local till, and the server is then asked.
    try {
        auto reading = repo.localOpenSession(shopId);
        local = co_await guard(reading);
    } catch (const std::exception&) {
    }
    std::optional<CashSession> openedElsewhere;
    // No till open on this device: shown whatever the server answers, never the one shown before.
    bool noOpenTill = false;
    if (local) {
        // An open till replaces the closed one kept in view. Otherwise the old closing report
        // could come back once this new till is gone.
        m_justClosed.reset();
        m_session = local;
        m_refreshing = true;
        render();
    } else {
        try {
            auto reading = repo.fetchCurrent(shopId, false);
            const std::optional<CashSession> current = co_await guard(reading);
            // The device is read a second time because a till may have appeared there while the
            // server was answering. It is drawn early only if the server also reports a current
            // one.
            auto readingAgain = repo.localOpenSession(shopId);
            openedElsewhere = co_await guard(readingAgain);
            noOpenTill = !current;
            if (current && openedElsewhere) {
                m_justClosed.reset();
                m_session = openedElsewhere;
                m_loading = false;
                m_refreshing = true;
                render();
            }
        } catch (const std::exception&) {
        }
    }
    // Skipped when the server has just answered that there is no current till. If that first
    // request failed, noOpenTill is still false and the server gets a second try here.
    if (!noOpenTill) {
        try {
            auto reading = repo.fetchCurrent(shopId, true);
            const std::optional<CashSession> server = co_await guard(reading);
            // The server's version wins over the local one. If the server has none but the device
            // has an open till, the local one stays with its report marked unavailable, as not yet
            // sent.
            std::optional<CashSession> shown = server ? server : local;
            bool unavailable = !server && local;
            if (server) {
                // The server may still hold as open a till already closed on this device. For
                // example, a close recorded offline leaves the server's session open while the
                // local row with the same identifier is closed: the local row is shown, with its
                // report marked as not yet sent. Without this check the till would seem to reopen.
                auto readingRow = repo.localSession(server->clientSessionId);
                const std::optional<CashSession> row = co_await guard(readingRow);
                if (row && !row->isOpen()) {
                    shown = row;
                    unavailable = true;
                }
            }
            noOpenTill = !shown;
            m_session = shown;
            m_unavailable = unavailable;
            m_cause = CauseRapportIndisponible::pasEncoreEnvoyee;
        } catch (const StateError&) {
            // The local till stays on screen and only the reason for the missing report changes:
            // StateError is shown as being offline, other exceptions as a server that didn't
            // answer.
            if (local) {
                m_unavailable = true;
                m_cause = CauseRapportIndisponible::horsLigne;
            }
            // A failed request proves nothing about the till, so the screen falls back to the
            // closed drawer only if neither local read found one.
            noOpenTill = !local && !openedElsewhere;
        } catch (const std::exception&) {
            if (local) {
                m_unavailable = true;
                m_cause = CauseRapportIndisponible::serveurSansReponse;
            }
            noOpenTill = !local && !openedElsewhere;
        }
    }
    if (noOpenTill) {
        auto showing = showNoOpenTill();
        co_await guard(showing);
    }
    // Both flags are cleared after showNoOpenTill() has finished, so the last render() shows the
    // settled state, and loaded() comes after it.
    m_loading = false;
    m_refreshing = false;
    render();
    emit loaded();
}

// Changes the members without drawing; load() renders afterwards. It leaves the session empty,
// hence the closed drawer, unless m_justClosed names a till whose local row can be read.
QCoro::Task<> CashSessionScreen::showNoOpenTill()
{
    const ScreenGuard guard(this);
    m_session.reset();
    m_unavailable = false;
    if (!m_justClosed)
        co_return;
    // The till closed on this screen stays shown with its closing report, as the server worked it out once
    // its close has reached it.
    CashSessionRepository& repo = m_container.read(cashSessionRepositoryProvider);
    const QString clientSessionId = *m_justClosed;
    const QString shopId = m_shopId;
    std::optional<CashSession> closed;
    try {
        auto reading = repo.localSession(clientSessionId);
        closed = co_await guard(reading);
    } catch (const std::exception&) {
    }
    if (!closed)
        co_return;
    std::optional<CashSession> report;
    CauseRapportIndisponible cause = CauseRapportIndisponible::pasEncoreEnvoyee;
    try {
        auto listing = repo.fetchSessions(shopId);
        const QList<CashSession> sessions = co_await guard(listing);
        // The session must match the identifier and be closed on the server too. While the server
        // still lists it as open, its figures aren't the closing ones, so the local row is kept
        // and the cause stays "not yet sent".
        for (const CashSession& session : sessions)
            if (session.clientSessionId == clientSessionId && !session.isOpen())
                report = session;
    } catch (const StateError&) {
        cause = CauseRapportIndisponible::horsLigne;
    } catch (const std::exception&) {
        cause = CauseRapportIndisponible::serveurSansReponse;
    }
    // Falls back to the local row, so the closed till stays in view even when the server can't be
    // reached; only its report is then marked unavailable.
    m_session = report ? report : closed;
    m_unavailable = !report;
    m_cause = cause;
}

// The load runs whether or not the sending succeeded. It is a full load, not a silent one, so the
// refresh button is disabled meanwhile.
QCoro::Task<> CashSessionScreen::sendThenLoad()
{
    const ScreenGuard guard(this);
    try {
        auto sending = m_container.read(cashSessionRepositoryProvider).flushPending();
        co_await guard(sending);
    } catch (const std::exception&) {
        // The operation is recorded and stays queued: the coordinator sends it later.
        qDebug().noquote() << QStringLiteral("Caisse : envoi reporté (") + texteDeJournal(std::current_exception())
                + QLatin1Char(')');
    }
    auto loading = load();
    co_await guard(loading);
}

// Cancelling returns before record(), so nothing is written and actionFinished() isn't emitted.
QCoro::Task<> CashSessionScreen::open()
{
    const ScreenGuard guard(this);
    auto asking = demanderFondDeCaisse(this, m_currency);
    const std::optional<double> amount = co_await guard(asking);
    if (!amount)
        co_return;
    CashSessionRepository& repo = m_container.read(cashSessionRepositoryProvider);
    const QString currency = m_currency;
    const QString shopId = m_shopId;
    auto recording = record([&repo, currency, shopId, amount] { return repo.openSession(currency, shopId, *amount); },
        QStringLiteral("Caisse ouverte."));
    co_await guard(recording);
}

// This name hides QWidget::close(): called on a CashSessionScreen, it closes the till and not the
// widget. It does nothing without an open till, and cancelling the dialog ends it as in open().
QCoro::Task<> CashSessionScreen::close()
{
    if (!m_session || !m_session->isOpen())
        co_return;
    const ScreenGuard guard(this);
    // Taken before the dialog opens, because a sync tick may replace or clear m_session while the
    // user is counting. The close then applies to the till the user started from.
    const QString clientSessionId = m_session->clientSessionId;
    auto asking = demanderCloture(this, m_currency);
    const std::optional<ClotureSaisie> saisie = co_await guard(asking);
    if (!saisie)
        co_return;
    CashSessionRepository& repo = m_container.read(cashSessionRepositoryProvider);
    const QString shopId = m_shopId;
    auto recording
        = record([&repo, clientSessionId, saisie,
                     shopId] { return repo.closeSession(clientSessionId, saisie->note, shopId, saisie->countedCash); },
            QStringLiteral("Caisse clôturée."));
    co_await guard(recording);
}

// Common path of open() and close(), which pass the write as a function so that it starts only
// once the screen is marked busy. A failed write shows a message and leaves the session as it was;
// actionFinished() is emitted in both cases.
QCoro::Task<> CashSessionScreen::record(std::function<QCoro::Task<CashSession>()> recording, QString done)
{
    const ScreenGuard guard(this);
    m_busy = true;
    render();
    std::optional<CashSession> recorded;
    try {
        auto writing = recording();
        recorded = co_await guard(writing);
    } catch (const StateError& error) {
        message(error.message());
    } catch (const std::exception&) {
        message(QStringLiteral("Opération impossible."));
    }
    if (recorded) {
        // Recorded: the till shows its new state at once, whatever becomes of its sending; a till closed here
        // stays in view with its closing report.
        m_justClosed = recorded->isOpen() ? std::nullopt : std::optional<QString>(recorded->clientSessionId);
        // The state is set from what was just recorded and drawn before sending, with the report
        // marked as not yet sent. The load that follows corrects both once the server has
        // answered.
        m_session = recorded;
        m_unavailable = true;
        m_cause = CauseRapportIndisponible::pasEncoreEnvoyee;
        m_loading = false;
        render();
        message(done);
        auto following = sendThenLoad();
        co_await guard(following);
    }
    // Cleared after the sending and the reload, so the action button shows as loading through the
    // whole sequence and not just during the write.
    m_busy = false;
    render();
    emit actionFinished();
}

// The snack bar in view is dismissed first, so the new text replaces it. Without a navigator the
// message is dropped.
void CashSessionScreen::message(const QString& text)
{
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->hideCurrentSnackBar();
        navigator->showSnackBar({ text, {}, {}, 4000, false });
    }
}

// Rebuilds the body in one of three forms: a busy indicator, the closed drawer or the report. It
// can be called at any moment once the constructor has set up the fixed parts.
void CashSessionScreen::render()
{
    // The old content leaves the layout at once but is deleted later, from the event loop, so an
    // event handler of that widget still running can finish.
    if (m_content) {
        m_body->removeWidget(m_content);
        m_content->deleteLater();
    }
    // The indicator appears only when there is no session to show; a reload with a till in view
    // keeps the report on screen.
    if (m_loading && !m_session) {
        m_content = new QWidget;
        auto* center = new QVBoxLayout(m_content);
        center->addWidget(new BusyIndicator(32, AppColors::primary), 0, Qt::AlignCenter);
    } else if (!m_session) {
        m_content = new QWidget;
        m_content->setObjectName(QStringLiteral("caisse-fermee"));
        auto* column = new QVBoxLayout(m_content);
        column->setContentsMargins(32, 32, 32, 32);
        column->addStretch();
        auto* icon = new QLabel;
        icon->setFixedSize(72, 72);
        icon->setAlignment(Qt::AlignCenter);
        icon->setStyleSheet(QStringLiteral("background: #EAE9E2; border-radius: 36px;"));
        icon->setPixmap(appIcon(AppIcon::pointOfSale, AppColors::onSurfaceVariant, 36).pixmap(36, 36));
        column->addWidget(icon, 0, Qt::AlignCenter);
        QLabel* title = styledLabel(QStringLiteral("Aucune caisse ouverte"), TextRole::titleLarge);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel* text = styledLabel(QStringLiteral("Ouvrez la caisse en début de journée avec le fond de caisse présent "
                                                  "dans le tiroir. Vous pourrez ensuite le comparer à ce qui devrait y "
                                                  "être le soir."),
            TextRole::bodyMedium, AppColors::onSurfaceVariant);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch();
    } else {
        auto* report
            = new CashSessionReport(*m_session, m_currency, m_unavailable, m_cause, m_refreshing, m_employee, m_names);
        // Redrawn at every sync tick: the report stays where the user scrolled to.
        m_position.suivre(report);
        m_content = report;
    }
    m_body->addWidget(m_content);
    m_refresh->setEnabled(!m_loading);
    // A closed till kept in view also counts as "to open": its report is shown while the button
    // already offers to open the next one. The label and the action are both derived from this
    // value, so they can't disagree.
    const bool opens = !m_session || !m_session->isOpen();
    m_action->setLabel(opens ? QStringLiteral("Ouvrir la caisse") : QStringLiteral("Clôturer la caisse"));
    // The two lambdas have different types, so each is wrapped in std::function to give the
    // conditional a common type.
    m_action->setAction(opens ? std::function<void()>([this] { open(); }) : std::function<void()>([this] { close(); }));
    m_action->setLoading(m_busy);
}

#include "moc_cash_session_screen.cpp"
