/*
 * Declares the screen that lists the shop's receiving accounts and keeps the last list read, with
 * a flag telling whether it came without the server.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "features/mobile_payment/domain/mobile_payment_account.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// "Paiement mobile": the shop's receiving account at each operator, each card opening its form.
class MobilePaymentSettingsScreen : public QWidget
{
    Q_OBJECT
public:
    MobilePaymentSettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    bool isOffline() const { return m_offline; }

signals:
    void loaded();

private:
    QCoro::Task<> load();
    QCoro::Task<> openForm(QString operatorCode);
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    // Unset until the first read ends, which shows the waiting bar; empty means that no account is
    // known.
    std::optional<QList<MobilePaymentAccount>> m_accounts;
    bool m_offline = false;
    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
};
