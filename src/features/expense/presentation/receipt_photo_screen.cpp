/*
 * Fetches a receipt picture and lets the user look at it closely. The screen swaps a waiting bar,
 * an error text and the viewer in one stack as its load coroutine advances. The viewer keeps a
 * zoom and an offset: wheel, pinch and drag change them, the offset is then bounded, and painting
 * works out the picture's place from both.
 */
#include "features/expense/presentation/receipt_photo_screen.h"

#include "features/expense/data/expense_providers.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/barre_d_attente.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QWheelEvent>

VisionneuseDePhoto::VisionneuseDePhoto(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("visionneuse-photo"));
    setCursor(Qt::OpenHandCursor);
}

void VisionneuseDePhoto::setImage(const QImage& image)
{
    m_image = image;
    m_zoom = 1;
    m_offset = {};
    update();
}

// Scale at zoom 1, capped at 1 so that a small picture is not enlarged. A 4000 x 3000 picture in
// an 800 x 800 view gives min(0.2, 0.27) = 0.2. The early return avoids dividing by a null
// picture's zero size.
double VisionneuseDePhoto::fitScale() const
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    return qMin(1.0, qMin(double(width()) / m_image.width(), double(height()) / m_image.height()));
}

void VisionneuseDePhoto::clampOffset()
{
    const double scale = fitScale() * m_zoom;
    // The centre may move by half of what sticks out of the view: a 1600 x 1200 drawing in an 800
    // x 800 view gets 400 across and 200 down. Where the drawing fits, the spare is 0 and it stays
    // centred.
    const double spareX = qMax(0.0, (m_image.width() * scale - width()) / 2);
    const double spareY = qMax(0.0, (m_image.height() * scale - height()) / 2);
    m_offset.setX(qBound(-spareX, m_offset.x(), spareX));
    m_offset.setY(qBound(-spareY, m_offset.y(), spareY));
}

void VisionneuseDePhoto::zoomer(double factor, QPointF around)
{
    const double before = m_zoom;
    m_zoom = qBound(1.0, m_zoom * factor, 8.0);
    // Keep the point under the cursor where it is.
    const QPointF centre = QPointF(width(), height()) / 2 + m_offset;
    const QPointF fromCentre = around - centre;
    // Going from zoom 1 to 2 with the cursor 100 px right of the centre adds 100 - 200 = -100. The
    // ratio uses the bounded zoom, so at a limit it is 1 and nothing shifts.
    m_offset += fromCentre - fromCentre * (m_zoom / before);
    clampOffset();
    update();
}

void VisionneuseDePhoto::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double scale = fitScale() * m_zoom;
    const QSizeF size(m_image.width() * scale, m_image.height() * scale);
    const QPointF centre = QPointF(width(), height()) / 2 + m_offset;
    painter.drawImage(QRectF(centre - QPointF(size.width(), size.height()) / 2, size), m_image);
}

void VisionneuseDePhoto::wheelEvent(QWheelEvent* event)
{
    zoomer(event->angleDelta().y() > 0 ? 1.25 : 0.8, event->position());
    event->accept();
}

void VisionneuseDePhoto::mousePressEvent(QMouseEvent* event)
{
    // Without this, the first move would be measured from the end of the previous drag and the
    // picture would jump.
    m_lastDrag = event->position();
}

void VisionneuseDePhoto::mouseMoveEvent(QMouseEvent* event)
{
    m_offset += event->position() - m_lastDrag;
    m_lastDrag = event->position();
    clampOffset();
    update();
}

void VisionneuseDePhoto::mouseDoubleClickEvent(QMouseEvent*)
{
    m_zoom = 1;
    m_offset = {};
    update();
}

bool VisionneuseDePhoto::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // The gesture gives a change, not a factor: 0.1 becomes 1.1.
            zoomer(1 + gesture->value(), gesture->position());
            return true;
        }
    }
    // The base class hands paint, wheel and mouse events to the handlers above.
    return QWidget::event(event);
}

ReceiptPhotoScreen::ReceiptPhotoScreen(ProviderContainer& container, Shop shop, QString expenseId, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop)), m_expenseId(std::move(expenseId))
{
    setObjectName(QStringLiteral("receipt-photo-screen"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(QStringLiteral("Photo du reçu")));
    m_stack = new QStackedLayout;
    QWidget* busy = auCentre(barreDAttente(160));
    m_error = wrappingLabel();
    m_error->setObjectName(QStringLiteral("photo-erreur"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color: white;"));
    m_viewer = new VisionneuseDePhoto;
    // Must be added first: charger() selects it by index 0.
    m_stack->addWidget(busy);
    m_stack->addWidget(m_error);
    m_stack->addWidget(m_viewer);
    layout->addLayout(m_stack, 1);
    charger();
}

QCoro::Task<> ReceiptPhotoScreen::charger()
{
    const ScreenGuard guard(this);
    m_loading = true;
    m_stack->setCurrentIndex(0);
    QByteArray bytes;
    bool failed = false;
    try {
        auto fetching = m_container.read(expenseRepositoryProvider).getReceiptPhoto(m_shop.id, m_expenseId);
        bytes = co_await guard(fetching);
    } catch (const std::exception&) {
        failed = true;
    }
    QImage image;
    // Bytes that cannot be decoded, or none at all, end on the same error page as a failed
    // request.
    if (!failed && !image.loadFromData(bytes))
        failed = true;
    m_loading = false;
    if (failed) {
        m_error->setText(QStringLiteral("Impossible de charger la photo du reçu."));
        m_stack->setCurrentWidget(m_error);
    } else {
        m_viewer->setImage(image);
        m_stack->setCurrentWidget(m_viewer);
    }
    emit chargementTermine();
}

#include "moc_receipt_photo_screen.cpp"
