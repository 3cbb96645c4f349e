/*
 * Declares the reception screen, whose fields, kept by product id, are shared by typing, scanning
 * and saving.
 */
#pragma once

#include "core/providers/provider_container.h"
#include "core/scan/detecteur_de_douchette.h"
#include "features/catalog/domain/index_des_codes.h"
#include "features/shop/domain/shop.h"
#include "features/supplier/domain/supplier_order.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>
#include <memory>
#include <optional>

class ClockTimer;
class Form;
class FormActionBar;
class LoadingFilledButton;
class QLabel;
class QLineEdit;
class TextFormField;

// "Réceptionner la livraison": what arrived for the lines still to receive, typed or counted by scanning;
// damaged items stay to be received. Closes with true once a reception is recorded.
class ReceiveOrderScreen : public QWidget
{
    Q_OBJECT
public:
    // Quiet time in milliseconds after the last change before a detected scan is validated without
    // Return.
    static constexpr int delaiDuScanMs = 150;

    ReceiveOrderScreen(ProviderContainer& container, Shop shop, SupplierOrder order, QWidget* parent = nullptr);

    const QList<SupplierOrderLine>& lignes() const { return m_lignes; }
    // Null when the product has no line still to receive; the same holds for damagedField().
    TextFormField* receivedField(const QString& productId) const { return m_received.value(productId); }
    TextFormField* damagedField(const QString& productId) const { return m_damaged.value(productId); }
    QLineEdit* scanField() const { return m_scan; }
    // False until the catalogue is read, and still false if that reading failed.
    bool indexPret() const { return bool(m_index); }

signals:
    void catalogueLu();
    // Emitted after success and after failure, but not if the screen closed during the save.
    void enregistrementTermine();

private:
    QCoro::Task<> lireLeCatalogue();
    QWidget* carteLigne(const SupplierOrderLine& line);
    void surTexteChange(const QString& text);
    void valider(const QString& code);
    QString traiterCode(const QString& code);
    QCoro::Task<> enregistrer();

    ProviderContainer& m_container;
    Shop m_shop;
    SupplierOrder m_order;
    // Lines with a remainder when the screen opened; fixed afterwards.
    QList<SupplierOrderLine> m_lignes;
    QHash<QString, TextFormField*> m_received;
    QHash<QString, TextFormField*> m_damaged;
    QLineEdit* m_scan;
    QLabel* m_feedback;
    DetecteurDeDouchette m_detecteur;
    ClockTimer* m_pendingScan;
    std::unique_ptr<IndexDesCodes> m_index;
    // Products scanned at least once, whose field now holds a count and no longer the prefilled
    // remainder.
    QSet<QString> m_countedByScan;
    bool m_saving = false;
    Form* m_form;
    LoadingFilledButton* m_button;
    FormActionBar* m_actions;
};
