#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/domain/customer.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>
#include <optional>

class AppBar;
class ClockTimer;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The customers of one shop: as the shop's customer file (from the main menu) or as a picker that closes
// with the chosen, created or copied Customer. Reads the device first, then the server.
class CustomerListScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int delaiRechercheAilleursMs = 450;

    CustomerListScreen(ProviderContainer& container, Shop shop, bool picker = false, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    bool isDeactivatedView() const { return m_deactivatedView; }
    QList<Customer> shownCustomers() const { return m_shown; }
    QList<ClientAutreBoutique> autresResultats() const { return m_others; }
    QLineEdit* searchField() const { return m_search; }

signals:
    void chargementTermine();
    void filtreApplique();
    void rechercheAilleursTerminee();
    void copieTerminee();

private:
    QCoro::Task<> load();
    QCoro::Task<> applyLocalFilter();
    void planifierRechercheAilleurs();
    QCoro::Task<> rechercherAilleurs(QString term, int generation);
    QCoro::Task<> toggleDeactivatedView();
    QCoro::Task<> onTapCustomer(Customer customer);
    QCoro::Task<> openNewCustomer();
    QCoro::Task<> ajouterDepuisAilleurs(ClientAutreBoutique other);
    void showSnackBar(const QString& text);
    void closeWith(const Customer& customer);

    void render();
    QWidget* buildList();
    QWidget* buildCard(const Customer& customer);
    QWidget* balanceLabel(const Customer& customer) const;
    QWidget* resumeArdoises() const;
    QWidget* clientsAilleurs();

    ProviderContainer& m_container;
    Shop m_shop;
    bool m_picker;
    AppBar* m_bar;
    QToolButton* m_refresh;
    QToolButton* m_toggle = nullptr;
    QLineEdit* m_search;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
    ClockTimer* m_searchTimer;
    QString m_pendingTerm;
    QList<Customer> m_shown;
    bool m_loading = true;
    std::optional<QString> m_message;
    bool m_deactivatedView = false;
    QList<ClientAutreBoutique> m_others;
    int m_generation = 0;
    QSet<QString> m_copies;
};
