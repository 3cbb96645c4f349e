/*
 * Declares a form with two uses, chosen by the optional rule given to the constructor, whose
 * fields are read and written by one coroutine.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/expense/domain/recurring_expense.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class DropdownFormField;
class Form;
class FormActionBar;
class LoadingFilledButton;
class TextFormField;

// Creates a recurring expense or edits one; closes with true once saved.
class RecurringExpenseFormScreen : public QWidget
{
    Q_OBJECT
public:
    RecurringExpenseFormScreen(
        ProviderContainer& container, Shop shop, std::optional<RecurringExpense> rule, QWidget* parent = nullptr);

    QCoro::Task<> enregistrer();

signals:
    void enregistrementTermine();

private:
    ProviderContainer& m_container;
    Shop m_shop;
    // Empty when creating; otherwise its id selects the rule to update.
    std::optional<RecurringExpense> m_rule;
    Form* m_form;
    DropdownFormField* m_categorie;
    TextFormField* m_montant;
    DropdownFormField* m_jour;
    DropdownFormField* m_mode;
    TextFormField* m_note;
    FormActionBar* m_bar;
    LoadingFilledButton* m_save;
    // Blocks a second save while one is running, and stays true after a success.
    bool m_saving = false;
};
