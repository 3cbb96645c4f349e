/*
 * Dialogs that ask for a stock movement and give back a SaisieDeMouvement. The base class builds
 * the scrolling form, the two buttons and the shared fields; each derived dialog adds its fields
 * in its constructor and gathers them in result(). montrerDialogueDeMouvement() hands the dialog a
 * shared slot, which save() fills before closing with true. The quantity can be typed at retail or
 * in whole packs; m_mode holds that choice, and result() converts what was typed with it.
 */
#include "features/inventory/presentation/stock_movement_dialogs.h"

#include "core/formatting/money_format.h"
#include "core/validation/nombre_saisi.h"
#include "design/app_theme.h"
#include "design/app_typography.h"
#include "features/catalog/domain/quantite_en_colis.h"
#include "features/catalog/domain/units_of_measure.h"
#include "features/inventory/domain/stock_movement.h"
#include "shared/widgets/form.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/serial_number_collector.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace mode = quantite_en_colis;

namespace {

QLabel* petitTexte(const QString& text, const QColor& color = AppColors::onSurfaceVariant)
{
    auto* label = wrappingLabel(text);
    label->setFont(AppTypography::font(TextRole::bodySmall));
    setTextColor(label, color);
    return label;
}

} // namespace

ChampModeDeSaisie::ChampModeDeSaisie(const Product& product, const QString& mode, const QString& label)
    : DropdownFormField(label)
{
    setObjectName(QStringLiteral("mode-de-saisie"));
    // A unit without a retail label falls back to its ordinary label, so both choices can be
    // worded.
    const QString retail = retailUnitLabelFor(product.unitOfMeasure).value_or(unitLabelFor(product.unitOfMeasure));
    setChoices({ { mode::auDetail, retail + QStringLiteral(" (au détail)") },
        { mode::parColis,
            unitLabelFor(product.unitOfMeasure) + QStringLiteral(" entier (= ")
                + formatQuantity(product.packagingSize.value_or(0)) + QLatin1Char(' ') + retail + QLatin1Char(')') } });
    setValue(mode);
}

// Gives nullptr when typing by pack makes no sense for the product, so callers must test the
// result. The callback is tied to the field and is dropped with it.
ChampModeDeSaisie* ChampModeDeSaisie::pour(
    const Product& product, const QString& mode, std::function<void(const QString&)> onChosen, const QString& label)
{
    if (!mode::choixApplicable(product.packagingSize, product.unitOfMeasure))
        return nullptr;
    auto* field = new ChampModeDeSaisie(product, mode, label);
    connect(field, &DropdownFormField::chosen, field, std::move(onChosen));
    return field;
}

// Starts in retail mode, which also stays the mode of a dialog that never calls addQuantity().
DialogueDeMouvement::DialogueDeMouvement(const QString& title, Product product)
    : AppDialog(title), m_product(std::move(product)), m_mode(mode::auDetail), m_form(new Form)
{
    setObjectName(QStringLiteral("dialogue-mouvement"));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_fields = new QVBoxLayout(m_form);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(12);
    scroll->setWidget(m_form);
    scroll->setMinimumWidth(360);
    content()->addWidget(scroll);

    QPushButton* cancel = addButton(QStringLiteral("Annuler"));
    cancel->setObjectName(QStringLiteral("annuler-mouvement"));
    // Closes without a value, which the waiting caller reads as a cancellation.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (Navigator* navigator = Navigator::of(this))
            navigator->close(this);
    });
    QPushButton* save = addButton(QStringLiteral("Enregistrer"), true);
    save->setObjectName(QStringLiteral("enregistrer-mouvement"));
    // The button variable hides the method of the same name, hence the explicit this->.
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
}

void DialogueDeMouvement::addWidget(QWidget* widget)
{
    m_fields->addWidget(widget);
}

// Adds the mode choice when the product allows one, then the quantity and its help. Dialogs whose
// result() reads a typed quantity must call this first, since it creates m_quantity.
void DialogueDeMouvement::addQuantity(const QString& label, bool allowZero, std::optional<double> maxQuantity)
{
    m_modeField = ChampModeDeSaisie::pour(m_product, m_mode, [this](const QString& chosen) {
        // The mode is stored first because the help and the onModeChanged() hook both read it.
        m_mode = chosen;
        refreshDecimalHelp();
        onModeChanged();
    });
    if (m_modeField)
        addWidget(m_modeField);
    m_quantity = new TextFormField(label);
    m_quantity->setObjectName(QStringLiteral("quantite-mouvement"));
    // Reads m_mode when it runs, not when it is set, so the same validator follows a later change
    // of mode. An empty string means the text is accepted.
    m_quantity->setValidator([this, allowZero, maxQuantity](const QString& text) {
        return mode::erreurDeQuantite(
            m_mode, m_product.packagingSize, text, m_product.unitOfMeasure, allowZero, maxQuantity)
            .value_or(QString());
    });
    addWidget(m_quantity);
    m_decimalHelp = petitTexte(QStringLiteral("Quantité décimale acceptée, ex. 2,5"));
    m_decimalHelp->setObjectName(QStringLiteral("aide-quantite-decimale"));
    addWidget(m_decimalHelp);
    refreshDecimalHelp();
    // The quantity takes the focus once the dialog is shown.
    QTimer::singleShot(0, m_quantity->edit(), [edit = m_quantity->edit()] { edit->setFocus(); });
}

// In pack mode the help shows even for a product that takes no decimals at retail.
void DialogueDeMouvement::refreshDecimalHelp()
{
    if (m_decimalHelp)
        m_decimalHelp->setVisible(effectiveQuantityAllowsDecimal(m_product.packagingSize, m_product.unitOfMeasure)
            || m_mode == mode::parColis);
}

TextFormField* DialogueDeMouvement::addNote()
{
    auto* field = new TextFormField(QStringLiteral("Note — optionnelle"));
    field->setObjectName(QStringLiteral("note-mouvement"));
    addWidget(field);
    return field;
}

// A note made of spaces counts as no note.
std::optional<QString> DialogueDeMouvement::note(const TextFormField* field) const
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// save() validates the form before result() gets here, so the fallback to 0 merely covers text
// that cannot be read as a number.
double DialogueDeMouvement::typedRetailQuantity() const
{
    return mode::quantiteAuDetail(
        m_mode, m_product.packagingSize, m_product.unitOfMeasure, lireNombreSaisi(m_quantity->text()).value_or(0));
}

// Rewrites the field in the unit of the mode, replacing what it held. With a stock of 30 and packs
// of 12 it writes 30 at retail and 30 / 12 = 2.5 in packs. A missing or zero pack size writes the
// stock undivided, which avoids a division by zero.
void DialogueDeMouvement::ecrireLeStockDansLeMode()
{
    const double stock = m_product.stockOnHand();
    const bool parColis = m_mode == mode::parColis && m_product.packagingSize && *m_product.packagingSize > 0;
    m_quantity->setText(formatQuantity(parColis ? stock / *m_product.packagingSize : stock));
}

// The dialog stays open when a field is invalid or when result() gives nothing, so the user can
// correct the entry.
void DialogueDeMouvement::save()
{
    if (!validerEtMontrer(m_form))
        return;
    const std::optional<SaisieDeMouvement> answer = result();
    if (!answer)
        return;
    // Filled before the closing, because the waiting coroutine reads the slot as soon as the
    // dialog has closed.
    if (m_answer)
        *m_answer = answer;
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, true);
}

// Takes charge of the dialog: without a navigator to show it, it is deleted here. The answer lives
// in a shared pointer so that it can be read after the dialog is gone.
QCoro::Task<std::optional<SaisieDeMouvement>> montrerDialogueDeMouvement(QWidget* context, DialogueDeMouvement* dialog)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        delete dialog;
        co_return std::nullopt;
    }
    auto answer = std::make_shared<std::optional<SaisieDeMouvement>>();
    dialog->m_answer = answer;
    auto showing = navigator->showDialog(dialog);
    const QVariant closed = co_await std::move(showing);
    if (!closed.toBool())
        co_return std::nullopt;
    co_return *answer;
}

// Asks either for serial numbers or for a quantity, not both; result() follows the same split by
// testing m_collector. With the collector there is no mode choice, so the price stays per unit.
QuantityAndNoteDialog::QuantityAndNoteDialog(const QString& title, const QString& label, Product product,
    bool withUnitCost, bool collectSerialNumbers, QSet<QString> refusedSerialNumbers, std::optional<double> maxQuantity)
    : DialogueDeMouvement(title, std::move(product))
{
    if (collectSerialNumbers) {
        m_collector = new SerialNumberCollector(
            {}, [this](const QStringList& list) { m_collector->setSerialNumbers(list); },
            std::move(refusedSerialNumbers));
        addWidget(m_collector);
    } else {
        addQuantity(label, false, maxQuantity);
    }
    if (withUnitCost) {
        m_unitCost = new TextFormField(QStringLiteral("Prix d'achat — optionnel"));
        m_unitCost->setObjectName(QStringLiteral("prix-achat"));
        // Empty is accepted since the price is optional, and so is 0; a negative or unreadable
        // price is refused.
        m_unitCost->setValidator([](const QString& text) {
            if (text.trimmed().isEmpty())
                return QString();
            const std::optional<double> price = lireNombreSaisi(text);
            return price && *price >= 0 ? QString() : QStringLiteral("Entrez un prix valide.");
        });
        addWidget(m_unitCost);
        m_unitCostHelp = petitTexte(QString());
        addWidget(m_unitCostHelp);
        // addQuantity() calls this hook on a choice of mode and not at the start, so the first
        // help text is set here.
        onModeChanged();
    }
    m_note = addNote();
}

void QuantityAndNoteDialog::onModeChanged()
{
    if (!m_unitCostHelp)
        return;
    m_unitCostHelp->setText(m_mode == mode::parColis ? QStringLiteral("Prix payé pour un ")
                + unitLabelFor(m_product.unitOfMeasure).toLower() + QStringLiteral(" entier")
                                                     : QStringLiteral("Prix payé pour une unité"));
}

// With serial numbers, the quantity is their count: three scanned devices give 3. An empty scan
// shows a message and returns nothing, which keeps the dialog open.
std::optional<SaisieDeMouvement> QuantityAndNoteDialog::result()
{
    SaisieDeMouvement answer;
    if (m_collector) {
        if (m_collector->serialNumbers().isEmpty()) {
            if (Navigator* navigator = Navigator::of(this)) {
                navigator->hideCurrentSnackBar();
                navigator->showSnackBar(
                    { QStringLiteral("Scannez au moins un appareil pour enregistrer la réception."), {}, {}, 4000 });
            }
            return std::nullopt;
        }
        answer.serialNumbers = m_collector->serialNumbers();
        answer.quantity = double(answer.serialNumbers.size());
    } else {
        answer.quantity = typedRetailQuantity();
    }
    if (m_unitCost) {
        // The price was typed for a whole pack or for one unit, as the help text says, so it is
        // converted with the same mode as the quantity. Left empty, it leaves unitCost unset.
        if (const std::optional<double> price = lireNombreSaisi(m_unitCost->text()))
            answer.unitCost = mode::prixAuDetail(m_mode, m_product.packagingSize, m_product.unitOfMeasure, *price);
    }
    answer.note = note(m_note);
    return answer;
}

LossDialog::LossDialog(Product product) : DialogueDeMouvement(QStringLiteral("Perte de stock"), std::move(product))
{
    // Zero is refused and the stock on hand is the upper limit. It is read from m_product, as the
    // parameter has been moved from.
    addQuantity(QStringLiteral("Quantité perdue"), false, m_product.stockOnHand());
    m_reason = new DropdownFormField(QStringLiteral("Raison"));
    m_reason->setObjectName(QStringLiteral("raison-perte"));
    QList<DropdownFormField::Choice> choices;
    for (const LibelleDeCode& reason : raisonsDePerte())
        choices.append({ reason.first, reason.second });
    m_reason->setChoices(choices);
    // The first reason is selected from the start, so a loss has one even if the user does not
    // touch the list. This needs raisonsDePerte() not to be empty.
    m_reason->setValue(raisonsDePerte().constFirst().first);
    addWidget(m_reason);
}

std::optional<SaisieDeMouvement> LossDialog::result()
{
    SaisieDeMouvement answer;
    answer.quantity = typedRetailQuantity();
    answer.reason = m_reason->value().value_or(raisonsDePerte().constFirst().first);
    return answer;
}

AdjustmentDialog::AdjustmentDialog(Product product)
    : DialogueDeMouvement(QStringLiteral("Ajustement de stock"), std::move(product))
{
    auto* system = petitTexte(QStringLiteral("Stock système actuel : ") + formatQuantity(m_product.stockOnHand()));
    system->setObjectName(QStringLiteral("stock-systeme"));
    addWidget(system);
    // Zero is a valid count, and there is no upper limit because the shelf may hold more than the
    // system knows.
    addQuantity(QStringLiteral("Quantité réellement comptée"), true, std::nullopt);
    m_quantity->setText(formatQuantity(m_product.stockOnHand()));
    m_note = addNote();
}

// The same figure would mean another stock in the other unit, so the field goes back to the system
// stock, written in the new mode.
void AdjustmentDialog::onModeChanged()
{
    ecrireLeStockDansLeMode();
}

// The quantity is the total counted, in retail units, and not the difference from the system
// stock.
std::optional<SaisieDeMouvement> AdjustmentDialog::result()
{
    SaisieDeMouvement answer;
    answer.quantity = typedRetailQuantity();
    answer.note = note(m_note);
    return answer;
}

#include "moc_stock_movement_dialogs.cpp"
