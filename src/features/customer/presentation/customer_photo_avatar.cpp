/*
 * Draws a customer's picture as a disc and lets a tap or a key replace it. The constructor asks
 * for the stored photo only if the customer has one; pickAndUpload() lets the user choose another
 * and sends it. When they obtain an image, both fill m_photo and m_pixmap, renew the accessible
 * name and cause a repaint. paintEvent() chooses between photo, initials, veil and badge from
 * m_photo, m_pixmap and m_uploading alone.
 */
#include "features/customer/presentation/customer_photo_avatar.h"
#include "shared/widgets/carte.h"

#include "core/network/offline_guard.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/customer/data/customer_providers.h"
#include "shared/sharing/pick_image.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// The first grapheme, so that a letter with its accents or an emoji stays whole.
QString premierGrapheme(const QString& word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = finder.toNextBoundary();
    // toNextBoundary() gives -1 when it finds none, and one character is then taken. For an E
    // followed by a combining accent it gives 2, so both code units are kept.
    return word.left(end > 0 ? end : 1);
}

} // namespace

CustomerPhotoAvatar::CustomerPhotoAvatar(
    ProviderContainer& container, QString shopId, Customer customer, QWidget* parent)
    : QWidget(parent), m_container(container), m_shopId(std::move(shopId)), m_customer(std::move(customer))
{
    setObjectName(QStringLiteral("customer-photo-avatar"));
    setFixedSize(2 * radius, 2 * radius);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_indicator = new BusyIndicator(24, Qt::white, this);
    // The indicator is 24 wide, so 32 - 12 = 20 puts its middle on the centre of the 64-pixel
    // disc.
    m_indicator->move(radius - 12, radius - 12);
    m_indicator->hide();
    setAccessibleName(accessibleLabel());
    if (m_customer.hasPhoto)
        load();
}

QString CustomerPhotoAvatar::initiales(const QString& name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    // "  awa ndiaye fall" gives "AN"; a single word gives one letter.
    QString letters = premierGrapheme(words.at(0));
    if (words.size() > 1)
        letters += premierGrapheme(words.at(1));
    return letters.toUpper();
}

QString CustomerPhotoAvatar::accessibleLabel() const
{
    // The wording follows m_photo, so the accessible name must be set again after a change of that
    // field.
    return (m_photo ? QStringLiteral("Changer la photo de ") : QStringLiteral("Ajouter une photo de "))
        + m_customer.name;
}

QCoro::Task<> CustomerPhotoAvatar::load()
{
    const ScreenGuard guard(this);
    auto reading = m_container.read(customerRepositoryProvider).customerPhoto(m_customer.id, m_shopId);
    const std::optional<QByteArray> bytes = co_await guard(reading);
    if (bytes) {
        m_photo = bytes;
        m_pixmap.loadFromData(*bytes);
        setAccessibleName(accessibleLabel());
        update();
    }
    // Sent even when no bytes came back, so a listener learns that the read is over.
    emit chargementTermine();
}

void CustomerPhotoAvatar::setUploading(bool uploading)
{
    m_uploading = uploading;
    m_indicator->setVisible(uploading);
    update();
}

QCoro::Task<> CustomerPhotoAvatar::pickAndUpload()
{
    if (m_uploading)
        co_return;
    const ScreenGuard guard(this);
    const auto message
        = [self = QPointer<CustomerPhotoAvatar>(this)](const QString& text, std::chrono::milliseconds duration) {
              if (Navigator* navigator = self ? Navigator::of(self) : nullptr)
                  navigator->showSnackBar({ text, {}, {}, int(duration.count()) });
          };
    auto picking = pickImageFromUser(this);
    const std::optional<PickedImage> picked = co_await guard(picking);
    // A cancelled choice ends here, before the busy state and without envoiTermine.
    if (!picked)
        co_return;
    setUploading(true);
    // The failure is kept for later, so success and error both reach the reset of the busy state
    // and envoiTermine below.
    std::exception_ptr failure;
    try {
        auto sending = m_container.read(customerRepositoryProvider)
                           .uploadCustomerPhoto(picked->bytes,
                               picked->contentType.value_or(QStringLiteral("image/jpeg")), m_customer.id, m_shopId);
        co_await guard(sending);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure)
        message(serverMessageOr(failure, QStringLiteral("Impossible d'envoyer la photo. Réessayez.")),
            std::chrono::milliseconds(4000));
    else {
        // The picture changes only once the upload has succeeded; after a failure the former photo
        // or the initials remain.
        m_photo = picked->bytes;
        m_pixmap.loadFromData(picked->bytes);
        setAccessibleName(accessibleLabel());
    }
    setUploading(false);
    emit envoiTermine();
}

void CustomerPhotoAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 2 * radius, 2 * radius);
    QPainterPath clip;
    clip.addEllipse(circle);
    // Bytes that could not be decoded leave a null pixmap, and the initials are drawn instead.
    if (m_photo && !m_pixmap.isNull()) {
        painter.save();
        painter.setClipPath(clip);
        // The image covers the whole square and is centred, the surplus being cut by the clip:
        // 1200 x 800 becomes 96 x 64, drawn from x = (64 - 96) / 2 = -16.
        const QPixmap scaled = m_pixmap.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled);
        // Lifts the clip, since the badge reaches into the corner outside the disc.
        painter.restore();
    } else {
        painter.fillPath(clip, AppColors::primaryContainer);
        QFont font = painter.font();
        font.setPixelSize(20);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(AppColors::onPrimaryContainer);
        painter.drawText(circle, Qt::AlignCenter, initiales(m_customer.name));
    }
    if (m_uploading)
        painter.fillPath(clip, QColor(0, 0, 0, 90));
    if (badgeShown()) {
        const QRectF badge(2 * radius - 22, 2 * radius - 22, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::primary);
        painter.drawEllipse(badge);
        appIcon(AppIcon::personAdd, Qt::white, 12).paint(&painter, badge.adjusted(5, 5, -5, -5).toRect());
    }
}

void CustomerPhotoAvatar::mouseReleaseEvent(QMouseEvent* event)
{
    if (estUnTape(this, event) && !m_uploading)
        pickAndUpload();
}

void CustomerPhotoAvatar::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && !m_uploading) {
        pickAndUpload();
        return;
    }
    // During an upload Space and Return also come here and get the default handling.
    QWidget::keyPressEvent(event);
}

#include "moc_customer_photo_avatar.cpp"
