#pragma once

#include "core/providers/provider_container.h"
#include "features/customer/domain/customer.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPixmap>
#include <QWidget>
#include <optional>

class BusyIndicator;

// The round picture at the top of a customer's file: the photo, else the initials. A tap chooses a picture
// and sends it at once as the new photo.
class CustomerPhotoAvatar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int radius = 32;

    CustomerPhotoAvatar(ProviderContainer& container, QString shopId, Customer customer, QWidget* parent = nullptr);

    // The first letters of the first two words of the name, in upper case; "?" without any word.
    static QString initiales(const QString& name);

    bool hasPhoto() const { return m_photo.has_value(); }
    bool isUploading() const { return m_uploading; }
    bool badgeShown() const { return !m_photo && !m_uploading; }
    QString accessibleLabel() const;

signals:
    void chargementTermine();
    void envoiTermine();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<> load();
    QCoro::Task<> pickAndUpload();
    void setUploading(bool uploading);

    ProviderContainer& m_container;
    QString m_shopId;
    Customer m_customer;
    std::optional<QByteArray> m_photo;
    QPixmap m_pixmap;
    bool m_uploading = false;
    BusyIndicator* m_indicator;
};
