#pragma once

#include "features/shop/presentation/shop_settings_screen.h"

class TextFormField;

// "En-tête et pied du ticket de caisse": what the shop prints at the head and foot of its receipts.
class ShopReceiptSettingsScreen : public ShopSettingsScreen
{
    Q_OBJECT
public:
    ShopReceiptSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

protected:
    void submit() override;
    bool formulaireModifie() const override;

private:
    TextFormField* m_registerNumber;
    TextFormField* m_openingHours;
    TextFormField* m_taxId;
    TextFormField* m_footerMessage;
};
