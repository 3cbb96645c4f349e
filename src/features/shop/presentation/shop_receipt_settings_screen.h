#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>

class FormActionBar;
class LoadingFilledButton;
class TextFormField;

// "En-tête et pied du ticket de caisse": what the shop prints at the head and foot of its receipts.
// Closes with the Shop the server returned; closing without saving gives nothing.
class ShopReceiptSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    ShopReceiptSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    bool isSaving() const { return m_saving; }

signals:
    // A save attempt ended, whatever its outcome.
    void enregistrementTermine();

private:
    QCoro::Task<> submit();

    ProviderContainer& m_container;
    Shop m_shop;
    TextFormField* m_registerNumber;
    TextFormField* m_openingHours;
    TextFormField* m_taxId;
    TextFormField* m_footerMessage;
    LoadingFilledButton* m_save;
    FormActionBar* m_actions;
    bool m_saving = false;
};
