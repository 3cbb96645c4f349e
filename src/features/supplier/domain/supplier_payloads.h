#pragma once

#include "core/sync/declared_payload.h"
#include "features/supplier/domain/reception_payload.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// What the suppliers' queued operations hold, each declared once. A record made on this device is named by
// the id the device gave it; a change, by the record's reference (the server's id, or the device's while the
// creation has not reached the server).

struct SupplierCreatedPayload
{
    QString clientSupplierId;
    QString name;
    QString phone;
    std::optional<QString> address; // written null when none
    std::optional<QString> notes; // written null when none

    static SupplierCreatedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct SupplierUpdatedPayload
{
    QString supplierId;
    QString name;
    QString phone;
    std::optional<QString> address;
    std::optional<QString> notes;

    static SupplierUpdatedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes at the supplier's own address.
    QJsonObject sentBody() const;
};

// A supplier set aside or brought back.
struct SupplierReferencePayload
{
    QString supplierId;

    static SupplierReferencePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// An order's lines as the order screen typed them, sent as they are.
struct SupplierOrderCreatedPayload
{
    QString clientOrderId;
    QString supplierId;
    QList<QJsonObject> lines;
    std::optional<QString> note;

    static SupplierOrderCreatedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct SupplierOrderUpdatedPayload
{
    QString orderId;
    QList<QJsonObject> lines;
    std::optional<QString> note;

    static SupplierOrderUpdatedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes at the order's own address.
    QJsonObject sentBody() const;
};

// An order sent, received, closed or cancelled.
struct SupplierOrderReferencePayload
{
    QString orderId;

    static SupplierOrderReferencePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// An invoice, in the shop's own currency.
struct SupplierInvoiceCreatedPayload
{
    QString clientInvoiceId;
    QString supplierId;
    std::optional<QString> orderId; // written null when none
    std::optional<double> amount;
    std::optional<QString> dueDate; // "yyyy-MM-dd", left out when none

    static SupplierInvoiceCreatedPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

// An invoice cancelled.
struct SupplierInvoiceReferencePayload
{
    QString invoiceId;

    static SupplierInvoiceReferencePayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

struct SupplierPaymentPayload
{
    QString invoiceId;
    QString clientPaymentId;
    QString method;
    std::optional<double> amount;

    static SupplierPaymentPayload fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    // What the server takes at the invoice's own address.
    QJsonObject sentBody() const;
};

inline constexpr DeclaredPayload<SupplierCreatedPayload> supplierCreatedPayload("SUPPLIER_CREATED");
inline constexpr DeclaredPayload<SupplierUpdatedPayload> supplierUpdatedPayload("SUPPLIER_UPDATED");
inline constexpr DeclaredPayload<SupplierReferencePayload> supplierDeactivatedPayload("SUPPLIER_DEACTIVATED");
inline constexpr DeclaredPayload<SupplierReferencePayload> supplierReactivatedPayload("SUPPLIER_REACTIVATED");
inline constexpr DeclaredPayload<SupplierOrderCreatedPayload> supplierOrderCreatedPayload("SUPPLIER_ORDER_CREATED");
inline constexpr DeclaredPayload<SupplierOrderUpdatedPayload> supplierOrderUpdatedPayload("SUPPLIER_ORDER_UPDATED");
inline constexpr DeclaredPayload<SupplierOrderReferencePayload> supplierOrderSentPayload("SUPPLIER_ORDER_SENT");
inline constexpr DeclaredPayload<SupplierOrderReferencePayload> supplierOrderReceivedPayload("SUPPLIER_ORDER_RECEIVED");
inline constexpr DeclaredPayload<SupplierOrderReferencePayload> supplierOrderClosedPayload("SUPPLIER_ORDER_CLOSED");
inline constexpr DeclaredPayload<SupplierOrderReferencePayload> supplierOrderCancelledPayload(
    "SUPPLIER_ORDER_CANCELLED");
inline constexpr DeclaredPayload<SupplierInvoiceCreatedPayload> supplierInvoiceCreatedPayload(
    "SUPPLIER_INVOICE_CREATED");
inline constexpr DeclaredPayload<SupplierInvoiceReferencePayload> supplierInvoiceCancelledPayload(
    "SUPPLIER_INVOICE_CANCELLED");
inline constexpr DeclaredPayload<SupplierPaymentPayload> supplierPaymentRecordedPayload("SUPPLIER_PAYMENT_RECORDED");

// The records a supplier operation names, read through its type's declaration: the supplier, the order and
// the invoice, each by the device's id when the operation makes it, else by its reference. All empty for an
// operation of another type or one that does not read.
struct SupplierRecordsNamed
{
    QString clientSupplierId;
    QString supplierId;
    QString clientOrderId;
    QString orderId;
    QString clientInvoiceId;
    QString invoiceId;
    QStringList products; // a reception's
};
SupplierRecordsNamed supplierRecordsNamed(const PendingOperation& operation);
