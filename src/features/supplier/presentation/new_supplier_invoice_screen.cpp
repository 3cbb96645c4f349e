/*
 * Builds the invoice form and sends it to the supplier repository. The constructor first keeps the
 * orders that may be invoiced, and that list decides whether the form shows an order field or an
 * explanation, and whether the button works. Choosing an order may fill in the amount, while the
 * optional due date goes through a calendar dialog and setDueDate. Sending checks the fields, then
 * the order, and calls the repository once at a time.
 */
#include "features/supplier/presentation/new_supplier_invoice_screen.h"

#include "core/formatting/date_format.h"
#include "core/formatting/money_format.h"
#include "core/network/offline_guard.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/catalog/domain/quantite_en_colis.h"
#include "features/supplier/data/supplier_providers.h"
#include "features/supplier/presentation/supplier_ui.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/dropdown_form_field.h"
#include "shared/widgets/fin_d_envoi.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/text_form_field.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

NewSupplierInvoiceScreen::NewSupplierInvoiceScreen(
    ProviderContainer& container, Shop shop, Supplier supplier, QList<SupplierOrder> orders, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_shop(std::move(shop)),
      m_supplier(std::move(supplier)),
      m_form(new Form)
{
    setObjectName(QStringLiteral("new-supplier-invoice-screen"));
    // Must run before the widgets are built, since the order field and the button's disabled state
    // both depend on m_eligible.
    for (const SupplierOrder& order : orders)
        if (order.status == SupplierOrder::envoyee || order.status == SupplierOrder::recue)
            m_eligible << order;

    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Nouvelle facture — ") + m_supplier.name));

    auto* fields = new QVBoxLayout(m_form);
    fields->setContentsMargins(24, 16, 24, 16);
    fields->setSpacing(16);
    m_amount = new TextFormField(QStringLiteral("Montant (") + deviseEcrite(m_shop.currency) + QLatin1Char(')'));
    m_amount->setObjectName(QStringLiteral("montant-facture"));
    m_amount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Text that cannot be read as a number and values of zero or less get the same message.
    m_amount->setValidator([](const QString& text) {
        const std::optional<double> amount = lireNombreSaisi(text);
        return amount && *amount > 0 ? QString() : QStringLiteral("Entrez un montant valide.");
    });
    fields->addWidget(m_amount);
    if (m_eligible.isEmpty()) {
        auto* none = supplier_ui::petitTexte(
            QStringLiteral(
                "Aucune commande passée ou reçue n'est disponible pour ce fournisseur. Une facture doit être "
                "liée à une commande envoyée ou reçue — créez d'abord une commande et marquez-la « envoyée » "
                "avant de créer une facture."),
            AppColors::error);
        none->setObjectName(QStringLiteral("aucune-commande-eligible"));
        fields->addWidget(none);
    } else {
        m_order = new DropdownFormField(QStringLiteral("Commande liée (obligatoire)"));
        m_order->setObjectName(QStringLiteral("commande-liee"));
        m_order->setRequired(true);
        m_order->setHint(QStringLiteral("Choisissez la commande de cette facture"));
        QList<DropdownFormField::Choice> choices;
        // The choice's value is the order's reference, which onOrderSelected compares and submit()
        // sends; the date and status are only for display.
        for (const SupplierOrder& order : m_eligible)
            choices << DropdownFormField::Choice { order.reference(),
                QStringLiteral("Commande du ") + formatDate(order.createdAt) + QStringLiteral(" (") + order.status
                    + QLatin1Char(')') };
        m_order->setChoices(choices);
        connect(m_order, &DropdownFormField::chosen, this, [this](const QString& value) { onOrderSelected(value); });
        fields->addWidget(m_order);
    }
    // One calendar on the row: the button that picks the day.
    auto* dueRow = new QHBoxLayout;
    m_dueLabel = new QLabel;
    m_dueLabel->setObjectName(QStringLiteral("echeance-facture"));
    dueRow->addWidget(m_dueLabel, 1);
    auto* pick = new QToolButton;
    pick->setObjectName(QStringLiteral("choisir-echeance"));
    pick->setIcon(appIcon(AppIcon::calendar, AppColors::primary));
    connect(pick, &QToolButton::clicked, this, [this] { pickDueDate(); });
    dueRow->addWidget(pick);
    m_clearDue = new QToolButton;
    m_clearDue->setObjectName(QStringLiteral("effacer-echeance"));
    m_clearDue->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    connect(m_clearDue, &QToolButton::clicked, this, [this] { setDueDate(std::nullopt); });
    dueRow->addWidget(m_clearDue);
    fields->addLayout(dueRow);
    fields->addStretch();
    renderDueDate();

    auto* scroll = ColonneDeFormulaire::defilante(m_form);
    layout->addWidget(scroll, 1);
    m_button = new LoadingFilledButton(
        QStringLiteral("Créer la facture"), [this] { submit(); }, 20);
    m_button->setObjectName(QStringLiteral("creer-facture"));
    // The form stays visible without eligible orders, but cannot be sent; submit() tests the same
    // condition again.
    m_button->setDisabledFlag(m_eligible.isEmpty());
    m_actions = new FormActionBar(m_button);
    layout->addWidget(m_actions);
}

void NewSupplierInvoiceScreen::onOrderSelected(const std::optional<QString>& reference)
{
    m_selected = reference;
    // When the choice came from the field itself the values already agree and nothing is set. The
    // test matters for calls made from code, where the field must follow, and m_order is null if
    // no order is eligible.
    if (m_order && m_order->value() != reference)
        m_order->setValue(reference);
    // An amount already present is kept, even one filled in by an earlier choice: after a first
    // order puts in 15000, switching to a second leaves 15000 until the field is emptied.
    if (!reference || !m_amount->text().trimmed().isEmpty())
        return;
    // A missing or partial total is not proposed, as it would understate the invoice; the amount
    // then stays blank for the user to type.
    for (const SupplierOrder& order : m_eligible)
        if (order.reference() == *reference && order.orderedTotal && !order.orderedTotalIsPartial) {
            m_amount->setText(formatAmountForInput(*order.orderedTotal));
            return;
        }
}

void NewSupplierInvoiceScreen::setDueDate(const std::optional<QDate>& date)
{
    m_dueDate = date;
    renderDueDate();
}

void NewSupplierInvoiceScreen::renderDueDate()
{
    m_dueLabel->setText(m_dueDate ? QStringLiteral("Échéance : ") + formatDate(*m_dueDate)
                                  : QStringLiteral("Date d'échéance — optionnelle"));
    // The clearing button shows only while there is a date to clear.
    m_clearDue->setVisible(bool(m_dueDate));
}

QCoro::Task<> NewSupplierInvoiceScreen::pickDueDate()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    const ScreenGuard guard(this);
    auto* dialog = new AppDialog(QStringLiteral("Date d'échéance"));
    dialog->setObjectName(QStringLiteral("dialogue-echeance"));
    auto* calendar = new QCalendarWidget;
    calendar->setObjectName(QStringLiteral("calendrier-echeance"));
    calendar->setMinimumDate(premiereEcheance);
    calendar->setMaximumDate(derniereEcheance);
    // Opens on the date already chosen, or on today when there is none.
    calendar->setSelectedDate(m_dueDate.value_or(QDate::currentDate()));
    dialog->content()->addWidget(calendar);
    QPushButton* no = dialog->addButton(QStringLiteral("Annuler"));
    QPushButton* yes = dialog->addButton(QStringLiteral("OK"), true);
    yes->setObjectName(QStringLiteral("confirmer-echeance"));
    // Closes without a value, which the check on the answer below treats as no change; an existing
    // due date survives a cancelled dialog.
    connect(no, &QPushButton::clicked, dialog, [dialog] { Navigator::of(dialog)->close(dialog); });
    connect(yes, &QPushButton::clicked, dialog,
        [dialog, calendar] { Navigator::of(dialog)->close(dialog, calendar->selectedDate()); });
    auto asking = navigator->showDialog(dialog);
    const QVariant answer = co_await guard(asking);
    // The answer is a QVariant that holds a date only after "OK", so both its type and its
    // validity are tested before the date is replaced.
    if (answer.canConvert<QDate>() && answer.toDate().isValid())
        setDueDate(answer.toDate());
}

QCoro::Task<> NewSupplierInvoiceScreen::submit()
{
    // The order of the tests matters: the fields are not validated, nor their errors shown, while
    // a request is running or when no order can be invoiced.
    if (m_submitting || m_eligible.isEmpty() || !validerEtMontrer(m_form))
        co_return;
    // The order is checked here as well as by its required field, because m_selected, not the
    // field, is what gets sent.
    if (!m_selected) {
        m_actions->setErrorMessage(QStringLiteral("Sélectionnez la commande passée ou reçue liée à cette facture."));
        co_return;
    }
    const ScreenGuard guard(this);
    m_submitting = true;
    supplier_ui::envoiCommence(m_button, m_actions);
    std::optional<QDateTime> due;
    // The day becomes local midnight, which fits BandeauEtatFacture, where due dates are converted
    // to local time and compared by day.
    if (m_dueDate)
        due = QDateTime(*m_dueDate, QTime(0, 0));
    std::optional<SupplierInvoice> saved;
    std::exception_ptr failure;
    try {
        // The fallback of 0 only unwraps the optional: the amount's validator has already refused
        // text that does not give a number above zero.
        auto creating = m_container.read(supplierRepositoryProvider)
                            .createInvoice(m_shop.id, m_supplier.reference(),
                                lireNombreSaisi(m_amount->text()).value_or(0), m_shop.currency, m_selected, due);
        saved = co_await guard(creating);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    m_submitting = false;
    // Called for both outcomes: failure is null after a success, and saved is still empty after a
    // caught exception. The flag is lowered first so that a failed attempt can be sent again.
    finDEnvoi(m_button, m_actions, failure,
        QStringLiteral("Impossible de créer la facture. Vérifiez votre connexion et réessayez."));
    emit enregistrementTermine();
    fermerAvecLaFiche(this, saved);
}

#include "moc_new_supplier_invoice_screen.cpp"
