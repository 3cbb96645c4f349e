#pragma once

#include "core/providers/provider_container.h"
#include "features/dashboard/domain/demande_ouverture_bilan.h"
#include "features/dashboard/domain/evening_summary.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QHash>
#include <QVariant>
#include <QWidget>
#include <optional>
#include <variant>

class Navigator;
class QComboBox;
class QCheckBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;
class LoadingFilledButton;

// "Bilan du soir": the latest summary of each shop, or the one of a given day, each drawn as it arrives;
// shared as text; its settings for a single shop.
class EveningSummaryScreen : public QWidget
{
    Q_OBJECT
public:
    EveningSummaryScreen(ProviderContainer& container, QList<Shop> shops, std::optional<QString> date = std::nullopt,
        QWidget* parent = nullptr);

    QCoro::Task<> charger();
    QCoro::Task<> partager();
    // The summaries on show, in the order of the shops.
    QList<EveningSummary> bilans() const;

    // "Mardi 4 mars"; a text that is not a date is given back as it is.
    static QString libelleDuJour(const QString& date);
    // "21 h 05" in local time.
    static QString libelleHeure(const QDateTime& instant);
    // "Riz, Sucre et 3 autres".
    static QString phraseStockBas(const QStringList& names, qint64 count);

signals:
    void chargementTermine();

private:
    using Etat = std::variant<BilanLu, QString>;
    void render();
    QWidget* section(const Shop& shop);
    QWidget* carte(const EveningSummary& summary, bool depuisLaCopie, const Shop& shop);

    ProviderContainer& m_container;
    QList<Shop> m_shops;
    std::optional<QString> m_date;
    QHash<QString, Etat> m_etats;
    QToolButton* m_share;
    QToolButton* m_settings = nullptr;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};

// The owner's settings of a shop's evening summary, read and written online.
class EveningSummarySettingsScreen : public QWidget
{
    Q_OBJECT
public:
    EveningSummarySettingsScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    QCoro::Task<> charger();
    QCoro::Task<> enregistrer();
    // From the lowest to the highest hour allowed, with the current one when outside.
    static QList<int> heuresProposees(const EveningSummarySettings& settings, int current);

signals:
    void chargementTermine();
    void enregistrementTermine();

private:
    void render();

    ProviderContainer& m_container;
    Shop m_shop;
    std::optional<EveningSummarySettings> m_settings;
    std::optional<QString> m_loadError;
    bool m_enabled = true;
    int m_hour = 22;
    QString m_cash, m_stock;
    bool m_saving = false;
    std::optional<QString> m_saveError;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
};

// The shops a pushed summary concerns: for an owner only, the named shop or every open one, looked for
// again on the server when the device knows none.
QCoro::Task<QList<Shop>> boutiquesDuBilan(ProviderContainer& container, DemandeOuvertureBilan demande);
// Pushes the summary screen for those shops and the day; nothing when there is none.
QCoro::Task<> ouvrirBilanDemande(ProviderContainer& container, DemandeOuvertureBilan demande, Navigator* navigator);
// The root view's hook for a request posted by a push.
void ouvrirBilanDuSoir(ProviderContainer& container, Navigator* navigator, QVariant request);

// "Bilan du soir" in the menu and the warm-up of the latest summary for owners.
void enregistrerLeBilanDuSoir(ProviderContainer& container);
