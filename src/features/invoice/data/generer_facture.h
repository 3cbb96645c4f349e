#pragma once

#include "core/pdf/polices_facture.h"
#include "core/time/clock.h"
#include "features/invoice/data/invoice_settings_repository.h"
#include "features/invoice/domain/facture_pdf.h"

#include <QCoroTask>
#include <optional>

class CustomerRepository;
class MobilePaymentRepository;
class ShopRepository;

// How long a fresh read may take before the device's copy is used instead.
inline constexpr int delaiDeRelectureMs = 8000;

// The addressee drawn from the sale's customer: address and tax number from the server, else from the
// customer kept on the device; empty when none. Never fails.
QCoro::Task<ClientFacture> clientDeLaVente(
    FactureVente sale, QString shopId, CustomerRepository* customers, Clock& clock = Clock::system());

// The shop's mentions and pictures for its documents (no VAT, no payment lines). Never fails.
QCoro::Task<IdentiteFacturation> identiteDeLaBoutique(
    InvoiceSettingsRepository& settings, Shop shop, ShopRepository* shops, Clock& clock = Clock::system());

// The invoice PDF of a recorded sale, with the settings, pictures, accounts and addressee of the server or,
// failing that, of the device. Fails only when the fonts or the layout fail.
QCoro::Task<QByteArray> genererFacture(FactureVente sale, Shop shop, const PolicesDocument& fonts,
    QHash<QString, QString> references, std::optional<QByteArray> logo, std::optional<ClientFacture> client,
    InvoiceSettingsRepository& settings, MobilePaymentRepository& accounts, CustomerRepository* customers,
    Clock& clock = Clock::system());
