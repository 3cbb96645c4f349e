#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/fournisseur_autre_boutique.h"
#include "features/supplier/domain/supplier.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QWidget>
#include <optional>

class AppBar;
class ClockTimer;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// "Fournisseurs": the suppliers of one shop, from the device first and then the server, with the copy of
// a supplier of another shop of the organisation.
class SupplierListScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int delaiRechercheAilleursMs = 450;

    SupplierListScreen(ProviderContainer& container, Shop shop, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }
    QList<Supplier> shownSuppliers() const { return m_shown; }
    QList<FournisseurAutreBoutique> autresResultats() const { return m_others; }
    QLineEdit* searchField() const { return m_search; }

signals:
    void chargementTermine();
    void filtreApplique();
    void rechercheAilleursTerminee();
    void copieTerminee();

private:
    QCoro::Task<> load();
    QCoro::Task<> applyLocalFilter();
    QCoro::Task<> toggleDeactivatedView();
    void planifierRechercheAilleurs();
    QCoro::Task<> rechercherAilleurs(QString term, int generation);
    QCoro::Task<> ajouterDepuisAilleurs(FournisseurAutreBoutique other);
    QCoro::Task<> onTapSupplier(Supplier supplier);
    QCoro::Task<> openNewSupplier();

    void render();
    QWidget* buildList();
    QWidget* buildCard(const Supplier& supplier);
    QWidget* fournisseursAilleurs();

    ProviderContainer& m_container;
    Shop m_shop;
    AppBar* m_bar;
    QToolButton* m_refresh;
    QToolButton* m_toggle;
    QLineEdit* m_search;
    QVBoxLayout* m_bodyLayout;
    QWidget* m_body = nullptr;
    QPushButton* m_fab;
    ClockTimer* m_searchTimer;
    QString m_pendingTerm;
    QList<Supplier> m_shown;
    bool m_loading = true;
    std::optional<QString> m_message;
    bool m_deactivatedView = false;
    QList<FournisseurAutreBoutique> m_others;
    int m_generation = 0;
    QSet<QString> m_additions;
};
