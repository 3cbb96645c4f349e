#pragma once

#include "core/providers/provider_container.h"
#include "features/expense/domain/recurring_expense.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

class QPushButton;
class QToolButton;
class QVBoxLayout;
class RecurringExpenseRepository;

// "Dépenses récurrentes": the shop's monthly rules, to add, edit, pause, resume and delete (online only).
class RecurringExpensesScreen : public QWidget
{
    Q_OBJECT
public:
    RecurringExpensesScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QCoro::Task<> charger();
    QCoro::Task<> mettreEnPause(RecurringExpense rule, bool active);
    QCoro::Task<> supprimer(RecurringExpense rule);
    QCoro::Task<> ouvrirFormulaire(std::optional<RecurringExpense> rule);
    bool isLoading() const { return m_loading; }

    // The first subtitle line of a rule's card: its day and payment method.
    static QString ligneDuJour(const RecurringExpense& rule);

signals:
    void chargementTermine();
    void actionTerminee();

private:
    QCoro::Task<> agir(std::function<QCoro::Task<>(RecurringExpenseRepository&)> action, QString success);
    void render();
    QWidget* carte(const RecurringExpense& rule);

    ProviderContainer& m_container;
    Shop m_shop;
    QList<RecurringExpense> m_rules;
    bool m_loading = true;
    std::optional<QString> m_error;
    QToolButton* m_refresh;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
};
