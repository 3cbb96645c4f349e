#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>

class BusinessSectorField;
class CurrencyField;
class Form;
class FormActionBar;
class LoadingFilledButton;
class TextFormField;
class TimeZoneField;

// "Nouvelle boutique": adds a shop to the organisation on the server. Closes with the created Shop.
class CreateShopScreen : public QWidget
{
    Q_OBJECT
public:
    CreateShopScreen(ProviderContainer& container, QString organizationId, QWidget* parent = nullptr);

    bool isCreating() const { return m_creating; }

signals:
    // A creation attempt ended, whatever its outcome.
    void creationTerminee();

private:
    QCoro::Task<> submit();

    ProviderContainer& m_container;
    QString m_organizationId;
    Form* m_form;
    TextFormField* m_name;
    CurrencyField* m_currency;
    BusinessSectorField* m_sector;
    TimeZoneField* m_timeZone;
    LoadingFilledButton* m_create;
    FormActionBar* m_actions;
    bool m_creating = false;
};
