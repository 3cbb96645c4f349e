/*
 * Lets the user search for, choose, forget and test a receipt printer, and set how tickets are
 * written. The constructor builds the fixed frame, then starts two reads and a search that run
 * side by side. Their results land in the members, and render rebuilds the middle of the screen
 * from those members, so a change to the state shows only after a call to it. A successful save is
 * followed by a new read of the repository, so the screen shows what is stored. Opened for a
 * print, it closes itself once a chosen printer has been saved and read back.
 */
#include "features/printing/presentation/printer_settings_screen.h"

#include "core/providers/core_providers.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/printing/data/printing_providers.h"
#include "features/printing/domain/receipt_escpos.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/carte.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include "shared/widgets/screen_guard.h"
#include "shared/widgets/typed_changes.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* titre(const QString& text)
{
    return styledLabel(text, TextRole::titleMedium);
}

// Help texts run to several sentences: without word wrap a label asks for the width of its longest
// line and would push the column wider than the screen.
QLabel* aide(const QString& text, const QColor& color = AppColors::onSurfaceVariant)
{
    QLabel* label = styledLabel(text, TextRole::bodySmall, color);
    label->setWordWrap(true);
    return label;
}

} // namespace

PrinterSettingsScreen::PrinterSettingsScreen(ProviderContainer& container, bool forAPrint, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_repository(container.read(printerRepositoryProvider)),
      m_forAPrint(forAPrint)
{
    setObjectName(QStringLiteral("printer-settings-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Imprimante de ticket")));
    auto* column = new QWidget;
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(24, 16, 24, 16);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* bounded = new ColonneDeFormulaire(column);
    bounded->setMaximumWidth(560);
    scroll->setWidget(bounded);
    layout->addWidget(scroll, 1);
    // The button and its bar are made once, outside the part that render rebuilds. They stay below
    // the scroll area, and render only updates their visibility and loading state.
    m_useNetwork = new LoadingFilledButton(
        QStringLiteral("Utiliser cette imprimante réseau"), [this] { saveNetworkPrinter(); }, 20);
    m_useNetwork->setObjectName(QStringLiteral("imprimante-reseau-utiliser"));
    m_actionBar = new FormActionBar(m_useNetwork);
    layout->addWidget(m_actionBar);

    // Connected before the search starts, so that an early result is not missed. Each signal
    // replaces the whole list; a list with printers also withdraws the nothing-found hint, while
    // an empty one leaves the hint as it was.
    connect(&m_repository, &PrinterRepository::discoveredPrinters, this, [this](const QList<ScannedPrinter>& found) {
        m_found = found;
        if (!found.isEmpty())
            m_nothingFound = false;
        render();
    });
    // Draws the screen once from the initial state, so that there is something to see while the
    // reads below are waiting.
    render();
    // These three tasks are started without being awaited: each runs up to its first wait, and
    // they may finish in any order. That is why each of them calls render for itself instead of
    // counting on another.
    loadRemembered();
    chargerReglages();
    lancerRecherche();
}

PrinterSettingsScreen::~PrinterSettingsScreen()
{
    // A destructor is noexcept by default, so an exception that left it would end the program. The
    // search is stopped on a best-effort basis.
    try {
        m_repository.stopScan();
    } catch (...) {
    }
}

QString PrinterSettingsScreen::messageDeRecherche(const QString& error)
{
    // The text is matched in lower case, so "PoweredOff" and "poweredoff" are the same. The tests
    // run in order and the first match wins: a text with both "permission" and "unavailable" gets
    // the permission advice. An unknown text is shown as it came, after a French introduction.
    const QString lowered = error.toLower();
    if (lowered.contains(QStringLiteral("bluetooth is turned off")) || lowered.contains(QStringLiteral("poweredoff")))
        return QStringLiteral("Le Bluetooth est éteint. Activez-le sur le téléphone, puis relancez la recherche.");
    if (lowered.contains(QStringLiteral("permission")))
        return QStringLiteral("L'application n'a pas l'autorisation de chercher des appareils Bluetooth. Autorisez-la "
                              "dans les réglages du téléphone, puis relancez la recherche.");
    if (lowered.contains(QStringLiteral("unsupported")) || lowered.contains(QStringLiteral("unavailable")))
        return QStringLiteral("Ce téléphone ne permet pas la recherche Bluetooth. Vous pouvez utiliser une imprimante "
                              "réseau (Wi-Fi) ci-dessous.");
    return QStringLiteral("La recherche n'a pas pu démarrer : ") + error;
}

QCoro::Task<> PrinterSettingsScreen::lancerRecherche()
{
    const ScreenGuard guard(this);
    // The timer of an earlier search goes first: if it fired later, it would declare the new
    // search fruitless too soon.
    delete m_searchTimer;
    m_searchError.reset();
    m_searching = true;
    m_nothingFound = false;
    m_searchTimer = clockOf(m_container).createTimer(this);
    m_searchTimer->setSingleShot(true);
    connect(m_searchTimer, &ClockTimer::timeout, this, [this] {
        // The timeout does not stop the search. It only turns on the hint and the button to search
        // again, and a printer found later still replaces them.
        if (m_found.isEmpty()) {
            m_nothingFound = true;
            render();
        }
    });
    m_searchTimer->start(nothingFoundAfterMs);
    render();
    std::optional<QString> failure;
    try {
        auto starting = m_repository.startScan();
        co_await guard(starting);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
        // The message of an AppError is preferred because it is already a QString; what() is only
        // the fallback for other exceptions, read as UTF-8.
        if (const auto* app = dynamic_cast<const AppError*>(&error))
            failure = app->message();
    }
    // On success nothing more is set: the search stays marked as running, and the printers arrive
    // through the signal connected in the constructor.
    if (!failure)
        co_return;
    // Without this the timeout could still come and set the nothing-found flag for a search that
    // never started. The pointer is then cleared because the next search deletes it again, which
    // is harmless on null.
    delete m_searchTimer;
    m_searchTimer = nullptr;
    m_searchError = messageDeRecherche(*failure);
    m_searching = false;
    render();
}

QCoro::Task<> PrinterSettingsScreen::loadRemembered()
{
    const ScreenGuard guard(this);
    std::optional<PrinterDevice> printer;
    try {
        auto reading = m_repository.rememberedPrinter();
        printer = co_await guard(reading);
    } catch (const std::exception&) {
    }
    // A failed read leaves the local value empty, so the screen shows no printer instead of one
    // that could not be confirmed.
    m_remembered = printer;
    m_loading = false;
    // Only the first read fills in the network form. Later reads follow each save or removal, and
    // would otherwise overwrite an address being typed. A stored network printer without a port
    // gets 9100.
    if (!m_firstReadDone) {
        m_firstReadDone = true;
        if (printer && printer->connectionType == PrinterConnectionType::network) {
            m_networkShown = true;
            m_ip = printer->ip.value_or(QString());
            m_port = QString::number(printer->port.value_or(9100));
        }
    }
    render();
    emit changed();
}

QCoro::Task<> PrinterSettingsScreen::chargerReglages()
{
    const ScreenGuard guard(this);
    auto reading = m_repository.ticketSettings();
    const TicketSettings settings = co_await guard(reading);
    // The settings are replaced as a whole and the controls rebuilt from them, so a switch whose
    // save failed goes back to its stored position.
    m_settings = settings;
    render();
    emit changed();
}

// The printer is taken by value: the copy lives in the coroutine, while the render calls made
// during the wait remove the button whose click handler held the original.
QCoro::Task<> PrinterSettingsScreen::selectDiscovered(ScannedPrinter printer)
{
    const ScreenGuard guard(this);
    try {
        auto saving = m_repository.rememberBleOrUsbPrinter(printer);
        co_await guard(saving);
    } catch (const std::exception&) {
        message(QStringLiteral("Impossible d'enregistrer cette imprimante. Réessayez."));
        co_return;
    }
    // This read must end before closeForThePrint, which looks at m_remembered to know whether
    // there is a printer to print on.
    auto rereading = loadRemembered();
    co_await guard(rereading);
    m_networkShown = false;
    render();
    // A printer without a name is announced by its address.
    const QString name = printer.name && !printer.name->isEmpty() ? *printer.name : printer.address.value_or(QString());
    message(QStringLiteral("Imprimante « ") + name + QStringLiteral(" » enregistrée."));
    closeForThePrint();
}

// Does nothing when the screen was opened from the settings, or when the read after the save found
// no printer. The true passed here is the answer imprimerTicket waits for before it goes on with
// the print.
void PrinterSettingsScreen::closeForThePrint()
{
    if (!m_forAPrint || !m_remembered)
        return;
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, true);
}

QCoro::Task<> PrinterSettingsScreen::saveNetworkPrinter()
{
    // The save waits, and the button could be pressed again meanwhile: a second call ends here
    // until m_saving is cleared.
    if (m_saving)
        co_return;
    const ScreenGuard guard(this);
    const QString ip = m_ip.trimmed();
    // toInt reports through ok whether the text is a number at all: "abc" and an empty port fail
    // there, while "70000" converts and is refused by the range test. The address is only checked
    // for being non-empty.
    bool ok = false;
    const int port = m_port.trimmed().toInt(&ok);
    // A TCP port is 1 to 65535: anything else can never reach a printer.
    if (ip.isEmpty() || !ok || port < 1 || port > 65535) {
        message(QStringLiteral("Adresse IP ou port invalide."));
        co_return;
    }
    m_saving = true;
    render();
    bool failed = false;
    try {
        auto saving = m_repository.rememberNetworkPrinter(ip, port);
        co_await guard(saving);
    } catch (const std::exception&) {
        failed = true;
    }
    if (!failed) {
        // Done only after a successful save, and before closeForThePrint can close the screen; a
        // failed save leaves the typed changes as they are.
        TypedChanges::forget(this);
        auto rereading = loadRemembered();
        co_await guard(rereading);
    }
    // Cleared before render, which copies this flag to the button. The button thus shows its
    // loading state through the save and the read after it.
    m_saving = false;
    render();
    if (failed)
        message(QStringLiteral("Impossible d'enregistrer l'imprimante réseau. Réessayez."));
    else
        closeForThePrint();
}

QCoro::Task<> PrinterSettingsScreen::forget()
{
    const ScreenGuard guard(this);
    try {
        auto forgetting = m_repository.forgetPrinter();
        co_await guard(forgetting);
    } catch (const std::exception&) {
    }
    // Read again whether or not the removal worked: a printer that is still stored appears again,
    // which is the only sign of a failure here.
    auto rereading = loadRemembered();
    co_await guard(rereading);
}

QCoro::Task<> PrinterSettingsScreen::imprimerEssai()
{
    const ScreenGuard guard(this);
    // The bytes are made before the first wait, from the settings the screen shows now, so a
    // change of width or accents during the print cannot mix into this ticket.
    const QByteArray bytes = formatTestTicketEscPos(m_settings.accents, paperSizeFor(m_settings.paperMm));
    PrintResult result;
    try {
        auto printing = m_repository.printBytes(bytes);
        result = co_await guard(printing);
    } catch (const std::exception&) {
    }
    message(result.sent() ? QStringLiteral("Ticket d’essai envoyé. Regardez le papier.")
                          : result.failureMessage(QStringLiteral("Impossible de joindre l’imprimante.")));
}

QCoro::Task<> PrinterSettingsScreen::testerTiroir()
{
    const ScreenGuard guard(this);
    PrintResult result;
    try {
        auto kicking = m_repository.openDrawer();
        result = co_await guard(kicking);
    } catch (const std::exception&) {
    }
    // A sent command proves only that the printer took it, not that the drawer opened, hence the
    // advice about the cable in the success text.
    message(result.sent()
            ? QStringLiteral("Commande envoyée. Le tiroir devrait s’ouvrir : sinon, vérifiez le câble entre le "
                             "tiroir et l’imprimante.")
            : result.failureMessage(QStringLiteral("Impossible de joindre l’imprimante.")));
}

QCoro::Task<> PrinterSettingsScreen::choisirLargeur(int paperMm)
{
    const ScreenGuard guard(this);
    try {
        auto saving = m_repository.savePaperWidth(paperMm);
        co_await guard(saving);
    } catch (const std::exception&) {
        // The settings are read again below: the controls show what is stored.
    }
    // Needed even when the width did not change: a click on the checked button unchecks it, and
    // the rebuild after this read checks it again.
    auto rereading = chargerReglages();
    co_await guard(rereading);
}

QCoro::Task<> PrinterSettingsScreen::basculerTiroir(bool open)
{
    const ScreenGuard guard(this);
    try {
        auto saving = m_repository.saveOpenDrawer(open);
        co_await guard(saving);
    } catch (const std::exception&) {
        // The settings are read again below: the controls show what is stored.
    }
    auto rereading = chargerReglages();
    co_await guard(rereading);
}

QCoro::Task<> PrinterSettingsScreen::basculerAccents(bool accents)
{
    const ScreenGuard guard(this);
    try {
        auto saving = m_repository.saveAccents(accents);
        co_await guard(saving);
    } catch (const std::exception&) {
        // The settings are read again below: the controls show what is stored.
    }
    auto rereading = chargerReglages();
    co_await guard(rereading);
}

void PrinterSettingsScreen::message(const QString& text)
{
    // A new message replaces the one shown: repeated taps never queue a backlog of snack bars.
    if (Navigator* navigator = Navigator::of(this)) {
        navigator->hideCurrentSnackBar();
        navigator->showSnackBar({ text, {}, {}, 4000, false });
    }
}

void PrinterSettingsScreen::render()
{
    // render may be running inside the click of a button that belongs to this content, so the old
    // widget is taken out of the layout now but destroyed later by the event loop. Deleting it at
    // once would free the button in the middle of its own signal.
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget;
    auto* items = new QVBoxLayout(m_content);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(12);

    // The remembered printer.
    items->addWidget(titre(QStringLiteral("Imprimante actuelle")));
    if (m_loading) {
        items->addWidget(new BusyIndicator(24, AppColors::primary), 0, Qt::AlignLeft);
    } else if (!m_remembered) {
        items->addWidget(
            aide(QStringLiteral("Aucune imprimante enregistrée pour le moment — choisissez-en une ci-dessous.")));
    } else {
        auto* card = new Carte;
        card->setObjectName(QStringLiteral("imprimante-actuelle"));
        auto* row = new QHBoxLayout;
        card->body()->addLayout(row);
        auto* icon = new QLabel;
        icon->setPixmap(appIcon(AppIcon::printer, AppColors::primary, 24).pixmap(24, 24));
        row->addWidget(icon);
        auto* lines = new QVBoxLayout;
        const bool network = m_remembered->connectionType == PrinterConnectionType::network;
        // A printer without a name is shown by the word for its type, so the card has a title in
        // either case.
        const QString name
            = m_remembered->name && !m_remembered->name->isEmpty() ? *m_remembered->name : m_remembered->typeWord();
        lines->addWidget(styledLabel(name, TextRole::titleSmall));
        lines->addWidget(styledLabel(network ? m_remembered->ip.value_or(QString()) + QStringLiteral(":")
                    + (m_remembered->port ? QString::number(*m_remembered->port) : QString())
                                             : m_remembered->typeWord(),
            TextRole::bodySmall, AppColors::onSurfaceVariant));
        row->addLayout(lines, 1);
        auto* forgetButton = new QPushButton(QStringLiteral("Oublier"));
        forgetButton->setObjectName(QStringLiteral("imprimante-oublier"));
        connect(forgetButton, &QPushButton::clicked, this, [this] { forget(); });
        row->addWidget(forgetButton);
        items->addWidget(card);
    }

    // The search.
    items->addWidget(titre(QStringLiteral("Imprimantes détectées (Bluetooth/USB)")));
    // Once a printer is found the list takes this whole section, and an earlier error or hint is
    // no longer shown. While it is empty, the search line stays next to the nothing-found hint,
    // since the search is still on; an error replaces both.
    if (m_found.isEmpty()) {
        if (!m_searchError) {
            auto* row = new QHBoxLayout;
            if (m_searching)
                row->addWidget(new BusyIndicator(16, AppColors::primary));
            row->addWidget(aide(QStringLiteral("Recherche en cours…")), 1);
            items->addLayout(row);
        } else {
            QLabel* error = aide(*m_searchError, AppColors::error);
            error->setObjectName(QStringLiteral("recherche-erreur"));
            items->addWidget(error);
        }
        if (m_nothingFound && !m_searchError)
            items->addWidget(aide(QStringLiteral(
                "Toujours rien. Vérifiez que l'imprimante est allumée, proche du téléphone, et qu'elle n'est pas déjà "
                "connectée à un autre appareil. Android limite aussi les recherches répétées : attendez une trentaine "
                "de secondes avant de relancer.")));
        if (m_searchError || m_nothingFound) {
            auto* again = new QPushButton(QStringLiteral("Relancer la recherche"));
            again->setObjectName(QStringLiteral("recherche-relancer"));
            connect(again, &QPushButton::clicked, this, [this] { lancerRecherche(); });
            items->addWidget(again, 0, Qt::AlignLeft);
        }
    } else {
        for (const ScannedPrinter& printer : std::as_const(m_found)) {
            auto* row = new QHBoxLayout;
            auto* icon = new QLabel;
            icon->setPixmap(appIcon(AppIcon::printer, AppColors::onSurfaceVariant, 20).pixmap(20, 20));
            row->addWidget(icon);
            auto* lines = new QVBoxLayout;
            const QString name = printer.name && !printer.name->isEmpty()
                ? *printer.name
                : (printer.address && !printer.address->isEmpty() ? *printer.address
                                                                  : QStringLiteral("Appareil inconnu"));
            lines->addWidget(styledLabel(name, TextRole::bodyMedium));
            lines->addWidget(
                styledLabel(printer.connectionType == ScannedPrinter::Type::usb ? QStringLiteral("USB")
                                                                                : QStringLiteral("Bluetooth"),
                    TextRole::bodySmall, AppColors::onSurfaceVariant));
            row->addLayout(lines, 1);
            auto* use = new QPushButton(QStringLiteral("Utiliser"));
            use->setObjectName(QStringLiteral("imprimante-utiliser"));
            // The handler keeps its own copy of the printer, because the next search result
            // replaces m_found and a reference into the list would then dangle.
            connect(use, &QPushButton::clicked, this, [this, printer] { selectDiscovered(printer); });
            row->addWidget(use);
            items->addLayout(row);
        }
    }

    // The network printer.
    if (!m_networkShown) {
        auto* show = new QPushButton(QStringLiteral("Mon imprimante est en Wi-Fi (réseau)"));
        show->setObjectName(QStringLiteral("imprimante-reseau-afficher"));
        connect(show, &QPushButton::clicked, this, [this] {
            // The same flag shows the form here and the action bar at the end of render, so the
            // save button appears together with its fields.
            m_networkShown = true;
            render();
        });
        items->addWidget(show, 0, Qt::AlignLeft);
    } else {
        items->addWidget(titre(QStringLiteral("Imprimante réseau (Wi-Fi)")));
        auto* ip = new TextFormField(QStringLiteral("Adresse IP"));
        ip->setObjectName(QStringLiteral("imprimante-ip"));
        // The text comes from the member and goes back to it on each key press. The field itself
        // is lost at every render, so what was typed survives only there.
        ip->setText(m_ip);
        ip->edit()->setPlaceholderText(QStringLiteral("Ex. 192.168.0.100"));
        connect(ip->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_ip = text; });
        items->addWidget(ip);
        auto* port = new TextFormField(QStringLiteral("Port"));
        port->setObjectName(QStringLiteral("imprimante-port"));
        port->setText(m_port);
        port->edit()->setPlaceholderText(QStringLiteral("9100"));
        connect(port->edit(), &QLineEdit::textChanged, this, [this](const QString& text) { m_port = text; });
        connect(ip->edit(), &QLineEdit::returnPressed, port, [port] { port->edit()->setFocus(); });
        items->addWidget(port);
    }

    // The ticket settings, once a printer is chosen.
    if (m_remembered) {
        auto* ticket = new QWidget;
        ticket->setObjectName(QStringLiteral("reglages-ticket"));
        auto* t = new QVBoxLayout(ticket);
        t->setContentsMargins(0, 0, 0, 0);
        t->addWidget(titre(QStringLiteral("Ticket")));
        t->addWidget(styledLabel(QStringLiteral("Largeur du papier"), TextRole::labelLarge));
        auto* widths = new QHBoxLayout;
        for (int mm : { 58, 80 }) {
            auto* segment = new QPushButton(QString::number(mm) + QStringLiteral(" mm"));
            segment->setObjectName(QStringLiteral("papier-") + QString::number(mm));
            // The theme paints a checked outlined button filled: the chosen width stands out.
            segment->setProperty("variant", QStringLiteral("outlined"));
            segment->setCheckable(true);
            segment->setChecked(m_settings.paperMm == mm);
            // clicked comes only from the user, unlike toggled: setting the checked state in code
            // never starts a save.
            connect(segment, &QPushButton::clicked, this, [this, mm] { choisirLargeur(mm); });
            TypedChanges::savedAtOnce(segment);
            widths->addWidget(segment);
        }
        widths->addStretch();
        t->addLayout(widths);
        t->addWidget(aide(QStringLiteral("Mesurez le rouleau : un ticket coupé sur le côté vient souvent d’un mauvais "
                                         "choix.")));
        auto* drawer = new QCheckBox(QStringLiteral("Ouvrir le tiroir-caisse"));
        drawer->setObjectName(QStringLiteral("ouvrir-tiroir"));
        // Set before the signal is connected, and this order matters: toggled also fires for
        // changes made in code. Connected first, a stored "on" would save itself during render,
        // and that save leads to another read and another render.
        drawer->setChecked(m_settings.openDrawer);
        connect(drawer, &QCheckBox::toggled, this, [this](bool on) { basculerTiroir(on); });
        TypedChanges::savedAtOnce(drawer);
        t->addWidget(drawer);
        t->addWidget(
            aide(QStringLiteral("À chaque vente payée en espèces. Le tiroir se branche sur l’imprimante (câble "
                                "RJ11), pas sur le téléphone.")));
        auto* accents = new QCheckBox(QStringLiteral("Accents sur le ticket"));
        accents->setObjectName(QStringLiteral("accents"));
        // Same order as for the drawer: state first, connection after, so that drawing the box
        // does not save it.
        accents->setChecked(m_settings.accents);
        connect(accents, &QCheckBox::toggled, this, [this](bool on) { basculerAccents(on); });
        TypedChanges::savedAtOnce(accents);
        t->addWidget(accents);
        t->addWidget(aide(QStringLiteral("Écrit é, è, à, ç au lieu de e, e, a, c. À garder seulement si le ticket "
                                         "d’essai les imprime correctement : certaines imprimantes les affichent en "
                                         "symboles.")));
        auto* buttons = new QHBoxLayout;
        auto* test = new QPushButton(QStringLiteral("Imprimer un ticket d’essai"));
        test->setObjectName(QStringLiteral("ticket-essai"));
        connect(test, &QPushButton::clicked, this, [this] { imprimerEssai(); });
        buttons->addWidget(test);
        auto* drawerTest = new QPushButton(QStringLiteral("Tester le tiroir"));
        drawerTest->setObjectName(QStringLiteral("tester-tiroir"));
        connect(drawerTest, &QPushButton::clicked, this, [this] { testerTiroir(); });
        buttons->addWidget(drawerTest);
        buttons->addStretch();
        t->addLayout(buttons);
        items->addWidget(ticket);
    }
    // The stretch takes the spare height, so a short content stays at the top instead of being
    // spread over the screen.
    items->addStretch();
    m_column->addWidget(m_content);
    // The action bar is outside the rebuilt content, so its state has to be brought up to date by
    // hand at each render.
    m_actionBar->setVisible(m_networkShown);
    m_useNetwork->setLoading(m_saving);
}

#include "moc_printer_settings_screen.cpp"
