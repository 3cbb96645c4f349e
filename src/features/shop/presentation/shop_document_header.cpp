/*
 * Builds a centred column of shop details whose text is fixed at construction, and fills an
 * optional logo slot later. The first show event starts one asynchronous request, and showLogo()
 * redraws the slot from m_loading and m_logo before and after it. The slot exists only when
 * m_shop.hasLogo is true; showEvent() tests the same flag, which is why loadLogo() and showLogo()
 * use the slot's pointers without checking them.
 */
#include "features/shop/presentation/shop_document_header.h"

#include "core/formatting/date_format.h"
#include "design/app_theme.h"
#include "features/shop/presentation/logo_de_boutique.h"
#include "shared/widgets/document_barcode.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int logoSide = 56;

// Returns the label it was given, so that creating, styling and adding it fit in one expression.
QLabel* centred(QLabel* label, const QString& name)
{
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

ShopDocumentHeader::ShopDocumentHeader(
    ProviderContainer& container, Shop shop, QDateTime dateTime, std::optional<QString> number, QWidget* parent)
    : QWidget(parent), m_container(container), m_shop(std::move(shop))
{
    setObjectName(QStringLiteral("shop-document-header"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    if (m_shop.hasLogo) {
        m_logoSlot = new QWidget;
        m_logoSlot->setObjectName(QStringLiteral("document-logo-zone"));
        m_logoLayout = new QVBoxLayout(m_logoSlot);
        m_logoLayout->setContentsMargins(0, 0, 0, 4);
        layout->addWidget(m_logoSlot);
    }
    layout->addWidget(centred(styledLabel(m_shop.name, TextRole::titleLarge), QStringLiteral("document-shop-name")));
    const std::pair<std::optional<QString>, const char*> details[] = {
        { m_shop.registerNumber, "document-register-number" },
        { m_shop.openingHours, "document-opening-hours" },
        { m_shop.taxId, "document-tax-id" },
    };
    // An absent value and an empty one are treated alike: neither leaves a blank row.
    for (const auto& [value, name] : details)
        if (value && !value->isEmpty())
            layout->addWidget(centred(
                styledLabel(*value, TextRole::bodyMedium, AppColors::onSurfaceVariant), QString::fromLatin1(name)));
    layout->addWidget(centred(styledLabel(formatDateTime(dateTime), TextRole::bodyMedium, AppColors::onSurfaceVariant),
        QStringLiteral("document-date")));
    if (number && !number->isEmpty()) {
        layout->addSpacing(6);
        layout->addWidget(new DocumentBarcode(number));
    }
}

void ShopDocumentHeader::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come back each time the widget is shown again; the flag is set before the
    // request starts, so there is only one.
    if (m_shop.hasLogo && !m_logoRequested) {
        m_logoRequested = true;
        loadLogo();
    }
}

QCoro::Task<> ShopDocumentHeader::loadLogo()
{
    const ScreenGuard guard(this);
    m_loading = true;
    showLogo();
    auto reading = chargerLogo(m_container, m_shop);
    const std::optional<QByteArray> bytes = co_await guard(reading);
    m_logo = bytes;
    // Must be cleared before the second showLogo(), which tests it first and would otherwise draw
    // the spinner again.
    m_loading = false;
    showLogo();
    emit logoAttemptEnded();
}

void ShopDocumentHeader::showLogo()
{
    // Deleting a layout item does not delete its widget, so both are deleted here.
    while (QLayoutItem* item = m_logoLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_loading) {
        auto* busy = new BusyIndicator(24, AppColors::primary);
        busy->setObjectName(QStringLiteral("document-logo-chargement"));
        m_logoLayout->addWidget(busy, 0, Qt::AlignHCenter);
    } else if (m_logo) {
        auto* picture = new QLabel;
        picture->setObjectName(QStringLiteral("document-logo"));
        picture->setFixedSize(logoSide, logoSide);
        picture->setPixmap(logoArrondi(*m_logo, logoSide, 6, devicePixelRatioF()));
        m_logoLayout->addWidget(picture, 0, Qt::AlignHCenter);
    }
    // After a request that gave no logo the layout is empty; hiding the slot also takes away its
    // bottom margin of 4.
    m_logoSlot->setVisible(m_loading || m_logoLayout->count() > 0);
}

#include "moc_shop_document_header.cpp"
