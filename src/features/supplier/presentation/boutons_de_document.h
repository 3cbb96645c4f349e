#pragma once

#include "core/pdf/polices_facture.h"
#include "core/providers/provider_container.h"
#include "features/invoice/domain/facture_pdf.h"
#include "features/printing/domain/escpos_generator.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QDateTime>
#include <QWidget>
#include <functional>

// What the three document buttons of an order or an invoice need to know of it.
struct DocumentFournisseur
{
    QString prefixeDeFichier; // "commande-" or "facture-"
    QString prefixeDeSujet; // "Commande — " or "Facture — "
    QString echecPdf; // the debug line's start when the PDF fails
    QDateTime createdAt;
    std::function<QByteArray(const IdentiteFacturation&, const PolicesDocument&)> pdf;
    std::function<QString()> texte;
    std::function<QByteArray(bool accents, PaperSize paper)> ticket;
};

// "Imprimer", "Envoyer par message" and "Partager en PDF" under a supplier order or invoice.
class BoutonsDeDocument : public QWidget
{
    Q_OBJECT
public:
    BoutonsDeDocument(ProviderContainer& container, Shop shop, QString supplierName, DocumentFournisseur document,
        QWidget* parent = nullptr);

    // "commande-Ets A_B-1767225600000.pdf": the characters a Windows file name cannot hold become "_".
    static QString nomDeFichier(const QString& prefix, const QString& supplierName, const QDateTime& createdAt);

signals:
    void impressionTerminee();
    void partageTermine();
    void pdfTermine();

private:
    QCoro::Task<> imprimer();
    QCoro::Task<> partager();
    QCoro::Task<> partagerPdf();
    void annoncer(const QString& text);

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_supplierName;
    DocumentFournisseur m_document;
};
