#pragma once

#include "core/providers/provider_container.h"
#include "features/mobile_payment/domain/mobile_payment_account.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QWidget>
#include <optional>

class Form;
class LoadingFilledButton;
class QLabel;
class QPushButton;
class TextFormField;

// The shop's receiving account at one operator: number, name shown to the payer, merchant code and QR
// image. Nothing reaches the server before "Enregistrer". Closes with true when something was saved or removed.
class MobilePaymentAccountFormScreen : public QWidget
{
    Q_OBJECT
public:
    MobilePaymentAccountFormScreen(ProviderContainer& container, Shop shop, QString operatorCode,
        std::optional<MobilePaymentAccount> account, QWidget* parent = nullptr);

    QString errorText() const;
    // A newly chosen picture, as a test or the chooser hands it in.
    void choisirImage(QByteArray bytes, QString contentType);

signals:
    void storedQrRead();
    // A save or a removal ended, well or not.
    void enregistrementTermine();

private:
    QCoro::Task<> readStoredQr();
    QCoro::Task<> pickImage();
    void removeQr();
    QCoro::Task<> save();
    QCoro::Task<> removeAccount();
    void setBusy(bool busy);
    // Closes with true after success; otherwise shows the prefixed failure and lets the user try again.
    void terminer(const std::exception_ptr& failure, const QString& prefix, const QString& fallback);
    void renderQr();

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_operator;
    std::optional<MobilePaymentAccount> m_account;
    std::optional<QByteArray> m_storedQr;
    std::optional<QByteArray> m_newQr;
    QString m_newQrType = QStringLiteral("image/jpeg");
    bool m_removeQr = false;
    bool m_busy = false;

    Form* m_form;
    TextFormField* m_phone;
    TextFormField* m_holder;
    TextFormField* m_merchant;
    QLabel* m_preview;
    QLabel* m_qrText;
    QPushButton* m_choose;
    QPushButton* m_removeQrButton;
    QPushButton* m_removeAccount = nullptr;
    QLabel* m_error;
    LoadingFilledButton* m_save;
};
