#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "shared/widgets/question_avant_de_quitter.h"

#include <QCoroTask>
#include <QWidget>
#include <exception>
#include <functional>

class FormActionBar;
class LoadingFilledButton;
class QVBoxLayout;
class ShopRepository;

// A screen that changes one shop's settings: a titled form column over "Enregistrer". It closes with the
// Shop the server returned; closing without saving gives nothing, and asks first when a setting was changed.
class ShopSettingsScreen : public QWidget, public QuestionAvantDeQuitter
{
    Q_OBJECT
public:
    bool isSaving() const { return m_saving; }

signals:
    // A save attempt ended, whatever its outcome.
    void enregistrementTermine();

protected:
    ShopSettingsScreen(ProviderContainer& container, Shop shop, const QString& objectName, const QString& title,
        QWidget* parent = nullptr);

    // The column the subclass fills.
    QVBoxLayout* form() const { return m_form; }
    const Shop& shop() const { return m_shop; }
    // Sends the change unless one is under way; on failure shows `failureText` of the error above the button.
    QCoro::Task<> save(
        std::function<QCoro::Task<Shop>(ShopRepository&)> send, std::function<QString(std::exception_ptr)> failureText);
    virtual void submit() = 0;
    // A value differs from the shop's.
    virtual bool formulaireModifie() const = 0;
    bool aDesModifications() const override { return !m_saving && formulaireModifie(); }

private:
    ProviderContainer& m_container;
    Shop m_shop;
    QVBoxLayout* m_form;
    LoadingFilledButton* m_save;
    FormActionBar* m_actions;
    bool m_saving = false;
};
