#pragma once

#include "core/providers/provider_container.h"
#include "features/shop/domain/shop.h"

#include <QCoroTask>
#include <QImage>
#include <QWidget>

class QStackedLayout;
class QLabel;

// A picture the user zooms with the wheel (or a pinch) and pans by dragging; a double click fits it again.
class VisionneuseDePhoto : public QWidget
{
    Q_OBJECT
public:
    explicit VisionneuseDePhoto(QWidget* parent = nullptr);

    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }
    // 1 fits the picture in the view.
    double zoom() const { return m_zoom; }
    void zoomer(double factor, QPointF around);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    double fitScale() const;
    void clampOffset();

    QImage m_image;
    double m_zoom = 1;
    QPointF m_offset; // of the picture's centre from the view's centre
    QPointF m_lastDrag;
};

// "Photo du reçu": the receipt photo stored on the server, on black.
class ReceiptPhotoScreen : public QWidget
{
    Q_OBJECT
public:
    ReceiptPhotoScreen(ProviderContainer& container, Shop shop, QString expenseId, QWidget* parent = nullptr);

    bool isLoading() const { return m_loading; }

signals:
    void chargementTermine();

private:
    QCoro::Task<> charger();

    ProviderContainer& m_container;
    Shop m_shop;
    QString m_expenseId;
    bool m_loading = true;
    QStackedLayout* m_stack;
    QLabel* m_error;
    VisionneuseDePhoto* m_viewer;
};
