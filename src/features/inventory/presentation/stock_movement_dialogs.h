#pragma once

#include "features/catalog/domain/product.h"
#include "shared/widgets/app_dialog.h"
#include "shared/widgets/dropdown_form_field.h"

#include <QCoroTask>
#include <QSet>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class Form;
class QLabel;
class SerialNumberCollector;
class TextFormField;

// "Saisir la quantité en": the retail sub-unit or whole packagings. Null when the product's unit cannot be
// split for retail or it has no packaging size.
class ChampModeDeSaisie : public DropdownFormField
{
    Q_OBJECT
public:
    static ChampModeDeSaisie* pour(const Product& product, const QString& mode,
        std::function<void(const QString&)> onChosen, const QString& label = QStringLiteral("Saisir la quantité en"));

private:
    ChampModeDeSaisie(const Product& product, const QString& mode, const QString& label);
};

// What a stock dialog closes with; quantities and prices already in retail units.
struct SaisieDeMouvement
{
    double quantity = 0;
    std::optional<QString> note;
    std::optional<double> unitCost;
    QStringList serialNumbers;
    QString reason; // a loss's reason code
};

// The base of the stock dialogs: a form in a scrolling area, "Annuler" and "Enregistrer", and the quantity
// typed in the retail sub-unit or in whole packagings.
class DialogueDeMouvement : public AppDialog
{
    Q_OBJECT
public:
    TextFormField* quantityField() const { return m_quantity; }
    ChampModeDeSaisie* modeField() const { return m_modeField; }
    QString mode() const { return m_mode; }

protected:
    DialogueDeMouvement(const QString& title, Product product);
    void addWidget(QWidget* widget);
    // The mode field when it applies, the quantity field and its decimal help line.
    void addQuantity(const QString& label, bool allowZero, std::optional<double> maxQuantity);
    TextFormField* addNote();
    std::optional<QString> note(const TextFormField* field) const;
    double typedRetailQuantity() const;
    // The quantity field set to the stock on hand, in whole packagings in mode "PACKAGE".
    void ecrireLeStockDansLeMode();
    virtual void onModeChanged() { }
    // The answer, or none to stay open.
    virtual std::optional<SaisieDeMouvement> result() = 0;

    Product m_product;
    QString m_mode;
    Form* m_form;
    TextFormField* m_quantity = nullptr;
    ChampModeDeSaisie* m_modeField = nullptr;

private:
    friend QCoro::Task<std::optional<SaisieDeMouvement>> montrerDialogueDeMouvement(QWidget*, DialogueDeMouvement*);
    void save();
    void refreshDecimalHelp();

    std::shared_ptr<std::optional<SaisieDeMouvement>> m_answer;
    QVBoxLayout* m_fields;
    QLabel* m_decimalHelp = nullptr;
};

// An entry ("Quantité reçue", purchase price, serial numbers when the product tracks them) or an exit.
class QuantityAndNoteDialog : public DialogueDeMouvement
{
    Q_OBJECT
public:
    QuantityAndNoteDialog(const QString& title, const QString& label, Product product, bool withUnitCost,
        bool collectSerialNumbers, QSet<QString> refusedSerialNumbers, std::optional<double> maxQuantity);
    SerialNumberCollector* collector() const { return m_collector; }

protected:
    std::optional<SaisieDeMouvement> result() override;
    void onModeChanged() override;

private:
    TextFormField* m_unitCost = nullptr;
    QLabel* m_unitCostHelp = nullptr;
    TextFormField* m_note;
    SerialNumberCollector* m_collector = nullptr;
};

// "Perte de stock": the quantity lost and its reason.
class LossDialog : public DialogueDeMouvement
{
    Q_OBJECT
public:
    explicit LossDialog(Product product);

protected:
    std::optional<SaisieDeMouvement> result() override;

private:
    DropdownFormField* m_reason;
};

// "Ajustement de stock": the quantity really counted, zero allowed.
class AdjustmentDialog : public DialogueDeMouvement
{
    Q_OBJECT
public:
    explicit AdjustmentDialog(Product product);

protected:
    std::optional<SaisieDeMouvement> result() override;
    void onModeChanged() override;

private:
    TextFormField* m_note;
};

// Shows `dialog` over `context`; the answer, or none when cancelled or dismissed.
QCoro::Task<std::optional<SaisieDeMouvement>> montrerDialogueDeMouvement(QWidget* context, DialogueDeMouvement* dialog);
