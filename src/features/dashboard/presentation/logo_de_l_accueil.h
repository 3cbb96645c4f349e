#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QByteArray>
#include <QCoroTask>
#include <QLabel>
#include <functional>
#include <optional>

// The logo in the home's title bar: the shop's logo once read, its icon meanwhile. The owner taps it to
// choose a picture, sent to the server; `remplace` receives the shop the server answers with.
class LogoDeLAccueil : public QLabel
{
    Q_OBJECT
public:
    LogoDeLAccueil(ProviderContainer& container, std::function<std::optional<Shop>()> boutique,
        std::function<void(const Shop&)> remplace, QWidget* parent = nullptr);

    // Only the owner may change the logo.
    void setModifiable(bool modifiable);
    QCoro::Task<> charger();
    QCoro::Task<> choisirEtEnvoyer();
    // Draws the logo or the icon again (after a change of shop).
    void rafraichir();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ProviderContainer& m_container;
    std::function<std::optional<Shop>()> m_boutique;
    std::function<void(const Shop&)> m_remplace;
    std::optional<QByteArray> m_octets;
    bool m_modifiable = false;
};
