#pragma once

#include "core/async/latest_request.h"
#include "core/providers/provider_container.h"

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QWidget>
#include <optional>

// A product's small square picture in lists: its photo when it has one, else a placeholder in the
// product's own colour.
class ProductThumbnail : public QWidget
{
    Q_OBJECT
public:
    ProductThumbnail(ProviderContainer& container, QString shopId, QString productId, bool hasPhoto, int size = 40,
        QWidget* parent = nullptr);

    // Reused for another product: the placeholder shows until the new photo arrives. A change of shop alone
    // loads nothing again.
    void setProduct(QString shopId, QString productId, bool hasPhoto);
    bool showsPhoto() const { return !m_image.isNull(); }

signals:
    void photoLoaded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<> load();

    ProviderContainer& m_container;
    QString m_shopId;
    QString m_productId;
    bool m_hasPhoto;
    int m_size;
    bool m_loadAsked = false;
    // The photo of the product shown now; one read for another arrives too late to be drawn.
    LatestRequest m_photoRequest;
    QImage m_image;
};
