/*
 * Collects how one sale is paid and closes with a PaymentRecord. Handlers change the state (the
 * rows, the cash field, the customer, the due date), then call refresh(), which works out from it
 * all that is shown and whether confirming is possible. In split mode the last row is not typed
 * but computed, so a change to the rows or their amounts has to run recomputeBalanceRow() before
 * refresh(). The customer, pending credit, date and voice steps are coroutines that come back
 * through refresh() when their answer arrives.
 */
#include "features/sales/presentation/payment_screen.h"

#include "core/formatting/money_format.h"
#include "core/formatting/montant_en_lettres.h"
#include "core/formatting/phone_formatter.h"
#include "core/providers/core_providers.h"
#include "core/validation/nombre_saisi.h"
#include "core/voice/voice_announcer.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/presentation/customer_list_screen.h"
#include "features/mobile_payment/presentation/montrer_paiement_screen.h"
#include "features/sales/domain/payment_balance.h"
#include "features/sales/domain/payment_method_labels.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/choix_d_heure.h"
#include "shared/widgets/colonne_de_formulaire.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The change line's colour and weight, set on the label itself: this runs at every key typed in the amounts.
void showChange(QLabel* label, const QColor& color, bool bold)
{
    setTextColor(label, color);
    QFont font = AppTypography::font(TextRole::titleLarge);
    font.setBold(bold);
    label->setFont(font);
}

// These are codes, not labels: they are compared with the combo box's item data and copied
// unchanged into the recorded payment.
const QString especes = QStringLiteral("CASH");
const QString credit = QStringLiteral("CREDIT");

// Decides both whether a row shows its reference block and whether confirm() records the
// reference. Text left in a row that was later switched to cash is therefore not recorded.
bool hasReferenceField(const QString& method)
{
    return method == QLatin1String("MOBILE_MONEY") || method == QLatin1String("ORANGE_MONEY")
        || method == QLatin1String("CARD");
}

// Called for methods that have a reference field, so whatever is not a card gets the telephone
// text.
QString helpOf(const QString& method)
{
    if (method == QLatin1String("CARD"))
        return QStringLiteral("Passez la carte au terminal, attendez l'accord, puis confirmez ici.");
    return QStringLiteral("Le client paie depuis son téléphone. Attendez le SMS de confirmation avant de valider.");
}

// A method without a case of its own gets the till icon, so a code added to the label table still
// shows one.
AppIcon iconOf(const QString& method)
{
    if (method == especes)
        return AppIcon::banknotes;
    if (method == QLatin1String("MOBILE_MONEY") || method == QLatin1String("ORANGE_MONEY"))
        return AppIcon::phone;
    if (method == QLatin1String("CARD"))
        return AppIcon::wallet;
    if (method == credit)
        return AppIcon::receiptLong;
    return AppIcon::pointOfSale;
}

QString jourMoisAn(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// One payment line. The screen owns the struct, while row.widget owns, as Qt parent, the widgets
// the other pointers lead to. The handlers connected in buildRow() hold the struct's address, so
// m_rows stores pointers: the address stays the same when the list grows or shifts.
struct PaymentScreen::Row
{
    // The code selected in methodBox, kept in step by its handler. The calculations read this copy
    // and not the combo box.
    QString method;
    QWidget* widget = nullptr;
    QComboBox* methodBox = nullptr;
    QLineEdit* amount = nullptr;
    QLabel* balanceNote = nullptr;
    QLabel* invalid = nullptr;
    QToolButton* remove = nullptr;
    QWidget* referenceBlock = nullptr;
    QLabel* help = nullptr;
    QPushButton* showCustomer = nullptr;
    QLabel* referenceLabel = nullptr;
    QLineEdit* reference = nullptr;
    QLabel* referenceNote = nullptr;
};

// A negative total is taken as 0. The announcer may be null: the voice button is then not created,
// hence the test on it in refresh().
PaymentScreen::PaymentScreen(ProviderContainer& container, Shop shop, double total, PendingCreditLookup pendingCredit,
    VoiceAnnouncer* announcer, QWidget* parent)
    : QWidget(parent),
      QuestionAvantDeQuitter(this,
          { QStringLiteral("Abandonner ce paiement ?"),
              QStringLiteral("Ce que vous avez saisi ici sera perdu. Le panier reste au comptoir."),
              QStringLiteral("Continuer"), QStringLiteral("Abandonner"), QStringLiteral("abandonner-paiement") }),
      m_container(container),
      m_shop(std::move(shop)),
      m_total(std::max(total, 0.0)),
      m_pendingLookup(std::move(pendingCredit)),
      m_announcer(announcer)
{
    setObjectName(QStringLiteral("paiement"));
    auto* layout = colonneDEcran(this);

    auto* bar = new AppBar(QStringLiteral("Paiement"));
    // Leaving by the arrow goes through quitter(), as the Retour button does, so both ways out
    // behave alike.
    bar->setBackAction([this] { quitter(); });
    if (m_announcer) {
        m_voiceButton = bar->addAction(appIcon(AppIcon::bell, AppColors::onSurface), QString());
        m_voiceButton->setObjectName(QStringLiteral("voiceAnnouncementToggle"));
        connect(m_voiceButton, &QToolButton::clicked, this, [this] { toggleVoice(); });
    }
    layout->addWidget(bar);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("paiement-total"));
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->addWidget(
        styledLabel(QStringLiteral("Total à encaisser"), TextRole::labelLarge, AppColors::onSurfaceVariant));
    QLabel* totalLabel = styledLabel(formatMoneyForDocument(m_total, m_shop.currency), TextRole::headlineMedium);
    totalLabel->setObjectName(QStringLiteral("paiement-total-montant"));
    QFont bold = totalLabel->font();
    bold.setBold(true);
    totalLabel->setFont(bold);
    headerLayout->addWidget(totalLabel);
    column->addWidget(header);

    m_splitSwitch = new QCheckBox(QStringLiteral("Paiement mixte (plusieurs modes de paiement)"));
    m_splitSwitch->setObjectName(QStringLiteral("paiement-mixte"));
    connect(m_splitSwitch, &QCheckBox::toggled, this, [this](bool on) { toggleSplit(on); });
    column->addWidget(m_splitSwitch);

    auto* rowsBox = new QWidget;
    m_rowsLayout = new QVBoxLayout(rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(12);
    column->addWidget(rowsBox);

    m_addRow
        = new QPushButton(appIcon(AppIcon::add, AppColors::primary), QStringLiteral("Ajouter un mode de paiement"));
    m_addRow->setObjectName(QStringLiteral("ajouter-mode"));
    m_addRow->setProperty("variant", QStringLiteral("outlined"));
    connect(m_addRow, &QPushButton::clicked, this, [this] {
        // The new row goes last and so becomes the computed one, while the row that was last can
        // now be typed in and keeps its amount. For a total of 10000 held as 4000 and 6000, the
        // third row starts at 0 and grows as the others are lowered.
        addRow(especes, QStringLiteral("0"));
        recomputeBalanceRow();
        refresh();
    });
    column->addWidget(m_addRow, 0, Qt::AlignLeft);

    column->addWidget(buildCashSection());
    column->addWidget(buildCustomerSection());
    column->addStretch(1);

    layout->addWidget(ColonneDeFormulaire::defilante(content), 1);
    layout->addWidget(new ColonneDeFormulaire(buildBottom()));

    // Rows and refresh() come last because refresh() writes to widgets made by the three build
    // functions above. The first row holds the whole total in cash, so a plain cash sale needs no
    // typing.
    addRow(especes, formatAmountForInput(m_total));
    refresh();
    loadVoice();
}

// The Row structs are outside Qt's ownership and have to be deleted by hand. Their widgets are
// children of the screen and go with it.
PaymentScreen::~PaymentScreen()
{
    qDeleteAll(m_rows);
}

QWidget* PaymentScreen::buildCashSection()
{
    m_cashSection = new QWidget;
    m_cashSection->setObjectName(QStringLiteral("section-especes"));
    auto* layout = new QVBoxLayout(m_cashSection);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(styledLabel(QStringLiteral("Espèces reçues"), TextRole::titleSmall));
    layout->addWidget(
        styledLabel(QStringLiteral("Montant reçu (") + deviseEcrite(m_shop.currency) + QStringLiteral(") — optionnel"),
            TextRole::labelMedium));
    auto* line = new QHBoxLayout;
    m_cash = new QLineEdit;
    m_cash->setObjectName(QStringLiteral("especes-recues"));
    m_cash->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textChanged and not textEdited: the quick amounts and the clear button set the text from
    // code, and the change line has to follow them too.
    connect(m_cash, &QLineEdit::textChanged, this, [this] { refresh(); });
    line->addWidget(m_cash, 1);
    m_clearCash = new QToolButton;
    m_clearCash->setObjectName(QStringLiteral("effacer-especes"));
    m_clearCash->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    m_clearCash->setToolTip(QStringLiteral("Effacer"));
    connect(m_clearCash, &QToolButton::clicked, m_cash, &QLineEdit::clear);
    line->addWidget(m_clearCash);
    layout->addLayout(line);
    layout->addWidget(styledLabel(QStringLiteral("Ce que le client vous tend, pour calculer la monnaie."),
        TextRole::bodySmall, AppColors::onSurfaceVariant));
    auto* quick = new QHBoxLayout;
    quick->setSpacing(8);
    // Chips: the five fit the column's width whole.
    for (const double amount : { 500.0, 1000.0, 2000.0, 5000.0, 10000.0 }) {
        auto* button = new QPushButton(formatAmountWhole(amount));
        button->setObjectName(QStringLiteral("rapide-") + QString::number(static_cast<int>(amount)));
        button->setProperty("variant", QStringLiteral("chip"));
        connect(button, &QPushButton::clicked, this, [this, amount] { addQuickAmount(amount); });
        quick->addWidget(button);
    }
    quick->addStretch(1);
    layout->addLayout(quick);
    return m_cashSection;
}

QWidget* PaymentScreen::buildCustomerSection()
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    m_customerHeading = styledLabel(QString(), TextRole::titleSmall);
    m_customerHeading->setObjectName(QStringLiteral("client-titre"));
    layout->addWidget(m_customerHeading);
    auto* line = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    m_customerName = styledLabel(QString(), TextRole::bodyLarge);
    m_customerName->setObjectName(QStringLiteral("client-nom"));
    m_customerPhone = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
    names->addWidget(m_customerName);
    names->addWidget(m_customerPhone);
    line->addLayout(names, 1);
    m_pickCustomer = new QPushButton;
    m_pickCustomer->setObjectName(QStringLiteral("client-choisir"));
    m_pickCustomer->setProperty("variant", QStringLiteral("outlined"));
    connect(m_pickCustomer, &QPushButton::clicked, this, [this] { pickCustomer(); });
    line->addWidget(m_pickCustomer);
    m_removeCustomer = new QToolButton;
    m_removeCustomer->setObjectName(QStringLiteral("client-retirer"));
    m_removeCustomer->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    m_removeCustomer->setToolTip(QStringLiteral("Retirer le client"));
    // With no customer left, refreshPendingCredit() finishes without waiting and sets the pending
    // credit to 0, so the debt of the one removed does not weigh on the next.
    connect(m_removeCustomer, &QToolButton::clicked, this, [this] {
        m_customer.reset();
        refreshPendingCredit();
        refresh();
    });
    line->addWidget(m_removeCustomer);
    layout->addLayout(line);

    m_dueLine = new QWidget;
    auto* due = new QHBoxLayout(m_dueLine);
    due->setContentsMargins(0, 0, 0, 0);
    m_dueText = styledLabel(QString(), TextRole::bodyMedium);
    m_dueText->setObjectName(QStringLiteral("echeance"));
    due->addWidget(m_dueText, 1);
    auto* calendar = new QToolButton;
    calendar->setObjectName(QStringLiteral("echeance-choisir"));
    calendar->setIcon(appIcon(AppIcon::calendar, AppColors::primary));
    calendar->setToolTip(QStringLiteral("Choisir la date d'échéance"));
    connect(calendar, &QToolButton::clicked, this, [this] { pickDueDate(); });
    due->addWidget(calendar);
    m_clearDue = new QToolButton;
    m_clearDue->setObjectName(QStringLiteral("echeance-effacer"));
    m_clearDue->setIcon(appIcon(AppIcon::close, AppColors::onSurfaceVariant));
    m_clearDue->setToolTip(QStringLiteral("Effacer"));
    connect(m_clearDue, &QToolButton::clicked, this, [this] {
        m_dueDate.reset();
        refresh();
    });
    due->addWidget(m_clearDue);
    layout->addWidget(m_dueLine);
    return section;
}

QWidget* PaymentScreen::buildBottom()
{
    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("paiement-bas"));
    auto* layout = new QVBoxLayout(bottom);
    layout->setContentsMargins(16, 8, 16, 16);
    m_remaining = styledLabel(QString(), TextRole::bodyLarge);
    m_remaining->setObjectName(QStringLiteral("reste-a-payer"));
    layout->addWidget(m_remaining);
    m_customerRequired = styledLabel(
        QStringLiteral("Un client est obligatoire pour un paiement à crédit."), TextRole::bodyMedium, AppColors::error);
    m_customerRequired->setObjectName(QStringLiteral("client-obligatoire"));
    layout->addWidget(m_customerRequired);

    m_warning = new QWidget;
    m_warning->setObjectName(QStringLiteral("limite-credit"));
    // Lets the style sheet paint the background of this plain widget. The selector below names the
    // widget, so the colour and the rounded corners do not spread to the labels inside.
    m_warning->setAttribute(Qt::WA_StyledBackground);
    m_warning->setStyleSheet(QStringLiteral("#limite-credit { background: %1; border-radius: 8px; }")
                                 .arg(AppColors::tertiaryContainer.name()));
    auto* warning = new QHBoxLayout(m_warning);
    auto* icon = new QLabel;
    icon->setPixmap(appIcon(AppIcon::warning, AppColors::warning).pixmap(24, 24));
    warning->addWidget(icon, 0, Qt::AlignTop);
    auto* warningTexts = new QVBoxLayout;
    QLabel* title
        = styledLabel(QStringLiteral("Limite de crédit dépassée"), TextRole::titleSmall, AppColors::warningDark);
    warningTexts->addWidget(title);
    m_warningText = styledLabel(QString(), TextRole::bodyMedium, AppColors::onTertiaryContainer);
    m_warningText->setWordWrap(true);
    m_warningText->setObjectName(QStringLiteral("limite-credit-texte"));
    warningTexts->addWidget(m_warningText);
    warningTexts->addWidget(styledLabel(QStringLiteral("Vous pouvez quand même enregistrer cette vente."),
        TextRole::bodySmall, AppColors::onTertiaryContainer));
    warning->addLayout(warningTexts, 1);
    layout->addWidget(m_warning);

    m_change = styledLabel(QString(), TextRole::titleLarge);
    m_change->setObjectName(QStringLiteral("monnaie"));
    layout->addWidget(m_change);

    auto* buttons = new QHBoxLayout;
    auto* back = new QPushButton(appIcon(AppIcon::arrowBack, AppColors::primary), QStringLiteral("Retour"));
    back->setObjectName(QStringLiteral("paiement-retour"));
    back->setProperty("variant", QStringLiteral("outlined"));
    connect(back, &QPushButton::clicked, this, [this] { quitter(); });
    buttons->addWidget(back);
    m_confirm = new QPushButton(QStringLiteral("Confirmer le paiement"));
    m_confirm->setObjectName(QStringLiteral("paiement-confirmer"));
    m_confirm->setProperty("filled", true);
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    buttons->addWidget(m_confirm, 1);
    layout->addLayout(buttons);
    return bottom;
}

// Places the amount and reference fields that addRow() has already created, and creates the rest.
// Object names, visibility and the texts that depend on the method are left to refresh(), which
// has to run before the row is shown properly.
QWidget* PaymentScreen::buildRow(Row& row)
{
    row.widget = new QWidget;
    auto* layout = new QVBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* line = new QHBoxLayout;
    auto* methodColumn = new QVBoxLayout;
    methodColumn->addWidget(styledLabel(QStringLiteral("Mode de paiement"), TextRole::labelMedium));
    row.methodBox = new QComboBox;
    // The code goes in as item data beside the label, and it is what the handler below reads back.
    for (const auto& [code, label] : salePaymentMethodLabels())
        row.methodBox->addItem(appIcon(iconOf(code), AppColors::primary), label, code);
    // Selected before the signal is connected further down, so building a row does not set off
    // refresh() while half its widgets are missing.
    row.methodBox->setCurrentIndex(row.methodBox->findData(row.method));
    methodColumn->addWidget(row.methodBox);
    line->addLayout(methodColumn, 1);
    auto* amountColumn = new QVBoxLayout;
    amountColumn->addWidget(styledLabel(
        QStringLiteral("Montant (") + deviseEcrite(m_shop.currency) + QStringLiteral(")"), TextRole::labelMedium));
    amountColumn->addWidget(row.amount);
    row.balanceNote
        = styledLabel(QStringLiteral("Calculé automatiquement"), TextRole::bodySmall, AppColors::onSurfaceVariant);
    amountColumn->addWidget(row.balanceNote);
    row.invalid = styledLabel(QStringLiteral("Montant invalide."), TextRole::bodySmall, AppColors::error);
    amountColumn->addWidget(row.invalid);
    line->addLayout(amountColumn, 1);
    row.remove = new QToolButton;
    row.remove->setIcon(appIcon(AppIcon::close, AppColors::error));
    row.remove->setToolTip(QStringLiteral("Retirer ce mode de paiement"));
    line->addWidget(row.remove, 0, Qt::AlignBottom);
    layout->addLayout(line);

    row.referenceBlock = new QWidget;
    auto* reference = new QVBoxLayout(row.referenceBlock);
    reference->setContentsMargins(0, 0, 0, 0);
    row.help = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
    row.help->setWordWrap(true);
    reference->addWidget(row.help);
    row.showCustomer
        = new QPushButton(appIcon(AppIcon::qrCode, AppColors::primary), QStringLiteral("Montrer au client"));
    reference->addWidget(row.showCustomer, 0, Qt::AlignLeft);
    row.referenceLabel = styledLabel(QString(), TextRole::labelMedium);
    reference->addWidget(row.referenceLabel);
    reference->addWidget(row.reference);
    row.referenceNote = styledLabel(QString(), TextRole::bodySmall, AppColors::onSurfaceVariant);
    reference->addWidget(row.referenceNote);
    layout->addWidget(row.referenceBlock);

    // Handlers keep the Row's address and look up its index when they run, as an index fixed now
    // would go stale: once row 0 of three is removed, row 2 has become row 1.
    Row* self = &row;
    connect(row.methodBox, &QComboBox::currentIndexChanged, this, [this, self] {
        self->method = self->methodBox->currentData().toString();
        refresh();
    });
    // textEdited answers typing and not setText(), so the amount written by recomputeBalanceRow()
    // does not come back here. The computed row is left out, or its own text would be overwritten.
    connect(row.amount, &QLineEdit::textEdited, this, [this, self] {
        if (!isBalanceRow(static_cast<int>(m_rows.indexOf(self))))
            recomputeBalanceRow();
        refresh();
    });
    connect(row.reference, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(row.showCustomer, &QPushButton::clicked, this, [this, self] { showToCustomer(*self); });
    connect(row.remove, &QToolButton::clicked, this, [this, self] {
        removeRow(static_cast<int>(m_rows.indexOf(self)));
        refresh();
    });
    return row.widget;
}

// Neither recomputes nor refreshes: the callers do so once their rows are all in place. The row
// joins m_rows at the end, which in split mode makes it the computed one.
void PaymentScreen::addRow(const QString& method, const QString& amount)
{
    auto* row = new Row;
    row->method = method;
    row->amount = new QLineEdit(amount);
    row->amount->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    row->reference = new QLineEdit;
    m_rows.append(row);
    m_rowsLayout->addWidget(buildRow(*row));
}

void PaymentScreen::removeRow(int index)
{
    // indexOf() gives -1 for a row that is no longer in the list, and this turns such a call into
    // nothing.
    if (index < 0 || index >= m_rows.size())
        return;
    Row* row = m_rows.takeAt(index);
    delete row->widget;
    delete row;
    // Another row may now be last and has to take up the difference. When a single row is left
    // nothing is computed: it keeps its amount and, still in split mode, can be typed in.
    recomputeBalanceRow();
}

void PaymentScreen::clearRows()
{
    for (Row* row : std::as_const(m_rows)) {
        delete row->widget;
        delete row;
    }
    m_rows.clear();
}

// Switching in either direction throws away the rows and what was typed in them. For a total of
// 8000, split mode starts with cash at 0 and mobile money at 8000; switching back leaves one cash
// row of 8000.
void PaymentScreen::toggleSplit(bool on)
{
    m_split = on;
    clearRows();
    if (on) {
        addRow(especes, QStringLiteral("0"));
        addRow(QStringLiteral("MOBILE_MONEY"), QStringLiteral("0"));
    } else {
        addRow(especes, formatAmountForInput(m_total));
    }
    // Fills the second row in split mode and returns at once otherwise.
    recomputeBalanceRow();
    refresh();
}

// Gives the last row whatever the others leave. With a total of 10000 and rows of 3000 and 2000 it
// gets 5000. With 12000 typed in another row it gets 0, and the 2000 too much shows in the
// remaining line.
void PaymentScreen::recomputeBalanceRow()
{
    // A lone row has no others to balance against; computing it would overwrite what the user
    // typed.
    if (!m_split || m_rows.size() < 2)
        return;
    double others = 0;
    for (int i = 0; i < m_rows.size() - 1; ++i)
        others += amountOf(*m_rows[i]);
    // What is left to pay, never less than nothing: the other rows count only what they validly hold.
    m_rows.last()->amount->setText(formatAmountForInput(std::max(m_total - others, 0.0)));
}

// Adds to what is already there, as notes are counted out: 1000 then 500 gives 1500. Text that
// cannot be read counts as 0 and is replaced. Setting the text triggers the refresh.
void PaymentScreen::addQuickAmount(double amount)
{
    m_cash->setText(formatAmountForInput(cashReceived().value_or(0) + amount));
}

// Keeps a wrong entry apart from a true zero: text that is not a number, or is below 0, gives
// nothing. The red note under the field depends on that difference.
std::optional<double> PaymentScreen::validAmountOf(const Row& row)
{
    const std::optional<double> amount = lireNombreSaisi(row.amount->text());
    if (!amount || *amount < 0)
        return std::nullopt;
    return amount;
}

// For the sums, where a wrong entry counts as 0. Use validAmountOf() where the error itself
// matters.
double PaymentScreen::amountOf(const Row& row) const
{
    return validAmountOf(row).value_or(0);
}

// The sum alone is not enough to allow confirming. With a total of 5000 and letters typed in the
// first of two rows, that row counts as 0 and the last one gets 5000: fully paid, yet one row is
// still wrong.
bool PaymentScreen::allAmountsValid() const
{
    return std::all_of(m_rows.cbegin(), m_rows.cend(), [](const Row* row) { return validAmountOf(*row).has_value(); });
}

double PaymentScreen::entered() const
{
    double sum = 0;
    for (const Row* row : m_rows)
        sum += amountOf(*row);
    return sum;
}

bool PaymentScreen::isFullyPaid() const
{
    return paysExactly(entered(), m_total);
}

// A credit row at 0 does not count, so picking the method asks for no customer until an amount
// goes with it.
bool PaymentScreen::hasCredit() const
{
    return std::any_of(
        m_rows.cbegin(), m_rows.cend(), [this](const Row* row) { return row->method == credit && amountOf(*row) > 0; });
}

double PaymentScreen::creditAmount() const
{
    double sum = 0;
    for (const Row* row : m_rows)
        if (row->method == credit)
            sum += amountOf(*row);
    return sum;
}

// Adds up the cash rows, since split mode does not stop two rows from both being cash.
double PaymentScreen::cashDue() const
{
    double sum = 0;
    for (const Row* row : m_rows)
        if (row->method == especes)
            sum += amountOf(*row);
    return sum;
}

// The cash field is optional: a wrong or negative entry is treated like an absent one. It hides
// the change line and does not hold back the confirmation.
std::optional<double> PaymentScreen::cashReceived() const
{
    const std::optional<double> received = lireNombreSaisi(m_cash->text());
    return received && *received >= 0 ? received : std::nullopt;
}

// Measured against the cash rows, not the total: with 4000 of a 10000 sale in cash and 5000 handed
// over, the change is 1000. A negative result is cash still missing. Without cash rows or a
// readable amount there is no result and the line is hidden.
std::optional<double> PaymentScreen::changeToGive() const
{
    const std::optional<double> received = cashReceived();
    const double due = cashDue();
    if (!received || due <= 0)
        return std::nullopt;
    return *received - due;
}

// The last row is computed once split mode has at least two rows. Locking its field, showing its
// note and skipping its own edits all rest on this test, which must agree with the early return in
// recomputeBalanceRow().
bool PaymentScreen::isBalanceRow(int index) const
{
    return m_split && m_rows.size() >= 2 && index == m_rows.size() - 1;
}

// The check takes in the pending credit as well as the customer's balance and the credit of this
// sale. It informs and does not block: canConfirm() does not consult it.
std::optional<CreditLimitCheck> PaymentScreen::creditWarning() const
{
    if (!m_customer)
        return std::nullopt;
    return checkCreditLimit(m_customer->creditLimit, m_customer->balance, creditAmount(), m_pendingCredit);
}

bool PaymentScreen::canConfirm() const
{
    return isFullyPaid() && allAmountsValid() && (!hasCredit() || m_customer);
}

// Rewrites what depends on the state in one pass, whatever has changed, so handlers need not know
// which widgets they affect. It must not change the amounts, as typing in a field leads here at
// each key.
void PaymentScreen::refresh()
{
    const QString currency = m_shop.currency;
    for (int i = 0; i < m_rows.size(); ++i) {
        Row& row = *m_rows[i];
        const bool balance = isBalanceRow(i);
        // Names carry the row's position, so they are given again at each pass: after a removal
        // the rows below move up by one.
        row.methodBox->setObjectName(QStringLiteral("mode-paiement-") + QString::number(i));
        row.amount->setObjectName(QStringLiteral("montant-") + QString::number(i));
        row.reference->setObjectName(QStringLiteral("reference-") + QString::number(i));
        row.remove->setObjectName(QStringLiteral("retirer-ligne-") + QString::number(i));
        // Outside split mode the single row stays locked on the total, and in split mode the
        // computed row is locked. The other rows can be typed in.
        row.amount->setEnabled(m_split && !balance);
        row.balanceNote->setVisible(balance);
        row.invalid->setVisible(!validAmountOf(row));
        row.remove->setVisible(m_split && m_rows.size() >= 2);
        const bool withReference = hasReferenceField(row.method);
        row.referenceBlock->setVisible(withReference);
        if (withReference) {
            const bool card = row.method == QLatin1String("CARD");
            row.help->setObjectName(QStringLiteral("aide-") + row.method);
            row.help->setText(helpOf(row.method));
            row.showCustomer->setObjectName(QStringLiteral("montrer-au-client-") + QString::number(i));
            // A card is passed at the terminal, so there is no payment screen to show the
            // customer.
            row.showCustomer->setVisible(!card);
            row.referenceLabel->setText(card ? QStringLiteral("N° d'autorisation du terminal — optionnel")
                                             : QStringLiteral("Référence de transaction — optionnelle"));
            row.referenceNote->setText(card ? QStringLiteral("Imprimé sur le reçu du terminal de carte.")
                                            : QStringLiteral("Dans le SMS de confirmation de l'opérateur."));
        }
    }
    m_addRow->setVisible(m_split);

    m_cashSection->setVisible(cashDue() > 0);
    m_clearCash->setVisible(!m_cash->text().isEmpty());

    const bool withCredit = hasCredit();
    m_customerHeading->setText(withCredit ? QStringLiteral("Client (obligatoire pour un paiement à crédit)")
                                          : QStringLiteral("Client — optionnel"));
    m_customerName->setText(m_customer ? m_customer->name : QStringLiteral("Aucun client choisi"));
    m_customerPhone->setVisible(m_customer.has_value());
    m_customerPhone->setText(m_customer ? formatPhoneForDisplay(m_customer->phone) : QString());
    m_pickCustomer->setText(m_customer ? QStringLiteral("Changer") : QStringLiteral("Choisir"));
    // A credit payment needs a customer, so one can be changed but not removed while a credit
    // amount stands.
    m_removeCustomer->setVisible(m_customer && !withCredit);
    m_dueLine->setVisible(withCredit);
    m_dueText->setText(m_dueDate ? QStringLiteral("Échéance : ") + jourMoisAn(*m_dueDate)
                                 : QStringLiteral("Date d'échéance — optionnelle"));
    m_clearDue->setVisible(m_dueDate.has_value());

    const bool paid = isFullyPaid();
    m_remaining->setVisible(m_split);
    if (paid) {
        m_remaining->setText(QStringLiteral("Montant complet."));
        setTextColor(m_remaining, AppTypography::textTheme(TextRole::bodyLarge).color);
    } else {
        // Positive when money is missing, negative when too much was entered. With 12000 for a
        // total of 10000 the difference is -2000, and the sign is turned round to show an excess
        // of 2000.
        const double difference = m_total - entered();
        m_remaining->setText(difference > 0
                ? QStringLiteral("Reste à payer : ") + formatMoneyForDocument(difference, currency)
                : QStringLiteral("Excédent : ") + formatMoneyForDocument(-difference, currency));
        setTextColor(m_remaining, AppColors::error);
    }
    // Waits until the amounts are complete. Before that the remaining line already says what is
    // missing, and two errors at once would hide which one to deal with first.
    m_customerRequired->setVisible(withCredit && paid && !m_customer);

    const std::optional<CreditLimitCheck> warning = creditWarning();
    m_warning->setVisible(warning.has_value());
    // For a projected balance of 120000 and a limit of 100000, the text ends on an excess of
    // 20000.
    if (warning)
        m_warningText->setText(QStringLiteral("Ce client devra ")
            + formatMoneyForDocument(warning->projectedBalance, currency) + QStringLiteral(", pour une limite de ")
            + formatMoneyForDocument(warning->limit, currency) + QStringLiteral(" — soit ")
            + formatMoneyForDocument(warning->projectedBalance - warning->limit, currency)
            + QStringLiteral(" de trop."));

    const std::optional<double> change = changeToGive();
    m_change->setVisible(change.has_value());
    if (change) {
        // The sign decides the wording. For 7500 due in cash, 10000 received gives 2500 to hand
        // back, while 5000 gives -2500, shown as 2500 missing.
        const CashBalance balance = cashBalanceOf(*change);
        if (balance == CashBalance::changeToGive) {
            m_change->setText(QStringLiteral("Monnaie à rendre : ") + formatMoneyForDocument(*change, currency));
            showChange(m_change, AppTypography::textTheme(TextRole::titleLarge).color, true);
        } else if (balance == CashBalance::exact) {
            m_change->setText(QStringLiteral("Appoint exact — aucune monnaie à rendre."));
            showChange(m_change, AppTypography::textTheme(TextRole::titleLarge).color, false);
        } else {
            m_change->setText(QStringLiteral("Montant reçu insuffisant : il manque ")
                + formatMoneyForDocument(-*change, currency) + QStringLiteral("."));
            showChange(m_change, AppColors::error, false);
        }
    }
    m_confirm->setEnabled(canConfirm());

    if (m_voiceButton) {
        m_voiceButton->setIcon(appIcon(m_voice ? AppIcon::bell : AppIcon::night, AppColors::onSurface));
        m_voiceButton->setToolTip(m_voice ? QStringLiteral("Couper l'annonce vocale")
                                          : QStringLiteral("Annoncer le total et la monnaie à voix haute"));
    }
}

void PaymentScreen::showToCustomer(const Row& row)
{
    // The customer sees the number and QR code; the payment screen keeps its state underneath.
    if (Navigator* navigator = Navigator::of(this))
        navigator->push(new MontrerPaiementScreen(m_container, m_shop.id, row.method, amountOf(row), m_shop.currency));
}

QCoro::Task<> PaymentScreen::pickCustomer()
{
    Navigator* navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // The customer list can stay open for long, and the lines after the wait use members of this
    // screen, so the waits here go through the guard.
    const ScreenGuard guard(this);
    auto picking = navigator->push(new CustomerListScreen(m_container, m_shop, true));
    const QVariant chosen = co_await guard(picking);
    if (!chosen.canConvert<Customer>())
        co_return;
    m_customer = chosen.value<Customer>();
    // Shows the name without waiting for the lookup below, which refreshes again once the pending
    // credit is known.
    refresh();
    auto refreshing = refreshPendingCredit();
    co_await guard(refreshing);
}

QCoro::Task<> PaymentScreen::refreshPendingCredit()
{
    if (!m_customer) {
        // Redraws when there was something to clear; otherwise the figures on screen already hold.
        if (m_pendingCredit != 0) {
            m_pendingCredit = 0;
            refresh();
        }
        co_return;
    }
    const ScreenGuard guard(this);
    // The id is copied because m_customer may be changed or removed while the lookup runs.
    const QString customerId = m_customer->id;
    auto lookup = m_pendingLookup(customerId);
    const double pending = co_await guard(lookup);
    // Drops an answer that comes too late. If A was replaced by B during the wait, A's pending
    // credit must not be counted against B's limit; B's own lookup brings the right figure.
    if (!m_customer || m_customer->id != customerId)
        co_return;
    m_pendingCredit = pending;
    refresh();
    emit customerReady();
}

QCoro::Task<> PaymentScreen::pickDueDate()
{
    const ScreenGuard guard(this);
    // Today comes from the container's clock and not from the system directly, so a clock replaced
    // there applies here too. It is both the earliest day on offer and the starting one when no
    // date is set.
    const QDate today = clockOf(m_container).now().date();
    auto picking = ChoixDuJour::choisir(this, m_dueDate.value_or(today), today, QDate(2100, 1, 1));
    const std::optional<QDate> day = co_await guard(picking);
    // Closing the calendar without a choice keeps the date already set.
    if (!day)
        co_return;
    m_dueDate = *day;
    refresh();
}

// Reads whether the voice is on and, if so, says the total as the screen opens. Without an
// announcer it finishes at once, still inside the constructor, and emits nothing.
QCoro::Task<> PaymentScreen::loadVoice()
{
    if (!m_announcer) {
        m_voiceLoaded = true;
        co_return;
    }
    const ScreenGuard guard(this);
    auto reading = m_announcer->isEnabled();
    const bool enabled = co_await guard(reading);
    m_voice = enabled;
    m_voiceLoaded = true;
    refresh();
    if (enabled)
        m_announcer->announce(VoiceAnnouncer::totalAnnouncement(m_shop.currency, m_total));
    emit voiceReady();
}

QCoro::Task<> PaymentScreen::toggleVoice()
{
    if (!m_announcer)
        co_return;
    const ScreenGuard guard(this);
    VoiceAnnouncer* announcer = m_announcer;
    const bool on = !m_voice;
    // A French voice is looked for when switching on. Switching off needs none, so it goes through
    // even on a device without one.
    if (on) {
        auto checking = announcer->frenchVoiceAvailable();
        const bool available = co_await guard(checking);
        if (!available) {
            if (Navigator* navigator = Navigator::of(this))
                navigator->showSnackBar(
                    { QStringLiteral("Aucune voix française sur cet appareil. Installez-la dans "
                                     "les réglages de l'appareil (synthèse vocale), puis réessayez."),
                        {}, {}, 4000 });
            emit voiceReady();
            co_return;
        }
    }
    // The setting is saved before m_voice changes, so a failed save leaves the icon and the
    // screen's behaviour as they were.
    auto saving = announcer->setEnabled(on);
    co_await guard(saving);
    m_voice = on;
    refresh();
    // Saying the total lets the user hear at once that the voice works. Switching off also cuts
    // short a sentence being spoken.
    if (on)
        announcer->announce(VoiceAnnouncer::totalAnnouncement(m_shop.currency, m_total));
    else
        announcer->stop();
    emit voiceReady();
}

void PaymentScreen::confirm()
{
    // Repeats the test that enables the button, so the record below is built on complete, valid
    // amounts however this is called.
    if (!canConfirm())
        return;
    PaymentRecord record;
    for (const Row* row : std::as_const(m_rows)) {
        const double amount = amountOf(*row);
        // Rows at 0 are not payments. Split mode left as it starts, cash 0 and mobile money 8000,
        // records the second one alone.
        if (amount <= 0)
            continue;
        SalePayment payment { amount, row->method, std::nullopt };
        const QString reference = row->reference->text().trimmed();
        // A blank reference stays absent and is not recorded as empty text.
        if (hasReferenceField(row->method) && !reference.isEmpty())
            payment.reference = reference;
        record.payments.append(payment);
    }
    record.cashReceived = cashReceived();
    record.changeGiven = changeToGive();
    record.customer = m_customer;
    // A date picked for credit stays in m_dueDate when the credit is taken away again, so it is
    // copied for a payment that does use credit.
    if (record.paysWith(credit))
        record.dueDate = m_dueDate;
    const std::optional<double> change = record.changeGiven;
    // Tests the amount as it would be spoken, so the voice stays silent when there is nothing to
    // hand back or when cash is missing.
    if (m_voice && m_announcer && change && montantParle(m_shop.currency, *change) > 0)
        m_announcer->announce(VoiceAnnouncer::changeAnnouncement(m_shop.currency, *change));
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, QVariant::fromValue(record));
}

// Tells whether leaving would lose something. Outside split mode the amount is locked, so a method
// other than cash or a reference is enough to look for in the row. Split mode counts as a change
// even before an amount is typed, while spaces alone do not.
bool PaymentScreen::aDesModifications() const
{
    if (m_split || m_customer || m_dueDate || !m_cash->text().trimmed().isEmpty())
        return true;
    return std::any_of(m_rows.cbegin(), m_rows.cend(),
        [](const Row* row) { return row->method != especes || !row->reference->text().trimmed().isEmpty(); });
}

#include "moc_payment_screen.cpp"
