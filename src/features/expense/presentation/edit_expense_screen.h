/*
 * Holds what an expense's edit form needs between opening and saving: the shop and expense id for
 * the request, the fields and the button.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>
#include <optional>

class Form;
class LoadingFilledButton;
struct ChampsDeDepense;

// "Modifier la dépense": changes an expense on the server at once; closes with true once saved.
class EditExpenseScreen : public QWidget
{
    Q_OBJECT
public:
    EditExpenseScreen(ProviderContainer& container, Shop shop, QString expenseId, QString category, double amount,
        std::optional<QString> paymentMethod, std::optional<QString> note, QWidget* parent = nullptr);
    ~EditExpenseScreen() override;

    ChampsDeDepense& champs() const { return *m_champs; }
    QCoro::Task<> enregistrer();

signals:
    // Sent once a request has ended, saved or failed, if the screen is still open; a form that
    // fails validation sends nothing.
    void enregistrementTermine();

private:
    ProviderContainer& m_container;
    Shop m_shop;
    QString m_expenseId;
    Form* m_form;
    std::unique_ptr<ChampsDeDepense> m_champs;
    LoadingFilledButton* m_save;
};
