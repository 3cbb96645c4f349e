#pragma once

#include "core/providers/provider_container.h"
#include "features/mobile_payment/domain/mobile_payment_account.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <optional>

class QLabel;
class QVBoxLayout;

// "Payer par …": what the seller turns towards a paying customer — the amount, the number to pay to, the
// name the operator shows, the merchant code and the QR image. Works offline from the device's copy.
class MontrerPaiementScreen : public QWidget
{
    Q_OBJECT
public:
    MontrerPaiementScreen(ProviderContainer& container, QString shopId, QString operatorCode, double amount,
        QString currency, QWidget* parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    const std::optional<MobilePaymentAccount>& account() const { return m_account; }

signals:
    void loaded();

private:
    // Whether the server's own list was read (a failed refresh keeps what is shown).
    enum class Source { appareil, serveur };

    QCoro::Task<> load();
    QCoro::Task<> apply(QList<MobilePaymentAccount> accounts, Source source);
    void copyPhone();
    void render();

    ProviderContainer& m_container;
    QString m_shopId;
    QString m_operator;
    double m_amount;
    QString m_currency;

    std::optional<MobilePaymentAccount> m_account;
    std::optional<QByteArray> m_qr;
    bool m_loaded = false;
    bool m_offline = false;

    QVBoxLayout* m_body;
    QWidget* m_content = nullptr;
};
