#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <optional>

class BusyIndicator;
class QLabel;
class QVBoxLayout;

// The top of a shop's document on screen, as its printed form begins: the logo, the name, the receipt
// details, the date and the number as a barcode. Loads the logo itself, once.
class ShopDocumentHeader : public QWidget
{
    Q_OBJECT
public:
    ShopDocumentHeader(ProviderContainer& container, Shop shop, QDateTime dateTime,
        std::optional<QString> number = std::nullopt, QWidget* parent = nullptr);

    bool isLoadingLogo() const { return m_loading; }
    const std::optional<QByteArray>& logo() const { return m_logo; }

signals:
    // The logo request ended, with or without a logo.
    void logoAttemptEnded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> loadLogo();
    void showLogo();

    ProviderContainer& m_container;
    Shop m_shop;
    bool m_logoRequested = false;
    bool m_loading = false;
    std::optional<QByteArray> m_logo;
    QWidget* m_logoSlot = nullptr;
    QVBoxLayout* m_logoLayout = nullptr;
};
