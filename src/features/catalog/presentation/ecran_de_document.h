#pragma once

#include "core/providers/provider_container.h"
#include "features/catalog/presentation/proposer_document.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class QVBoxLayout;

// A screen that makes a PDF of the shop's catalogue (labels, shelf signs): its bar, the catalogue read once
// from the device, the body drawn again at each change and the offer of the finished PDF.
class EcranDeDocument : public QWidget
{
    Q_OBJECT

signals:
    void charge();
    void pdfPropose();

protected:
    EcranDeDocument(ProviderContainer& container, Shop shop, std::optional<RoutinesDocument> routines,
        const QString& objectName, const QString& title, QWidget* parent);

    // The screen calls it at the end of its constructor: first drawing, then the catalogue's reading.
    void demarrer();
    // Keeps what the screen lists from the catalogue read.
    virtual void recevoir(const CatalogueLocal& local) = 0;
    virtual void redessiner() = 0;

    // The body's sentence while there is no list: the failed read, the loading, or `vide` once read empty;
    // none when there is a list to draw.
    QWidget* corpsSansListe(bool lu, bool rienALister, const QString& vide) const;
    // Puts `contenu` in the place of the current body.
    void remplacerContenu(QWidget* contenu);
    // The PDF is ready: the body drawn again, then the sheet offering it.
    QCoro::Task<> proposer(DocumentAProposer document, QByteArray pdf);

    ProviderContainer& m_container;
    Shop m_shop;
    RoutinesDocument m_routines;
    bool m_echec = false;
    bool m_creation = false;
    QVBoxLayout* m_racine;

private:
    QCoro::Task<> charger();

    QVBoxLayout* m_corps;
    QWidget* m_contenu = nullptr;
};
