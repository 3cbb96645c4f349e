/*
 * Draws the shop's logo, or a storefront icon when there is none to show, and lets a permitted
 * user replace it with a tap. rafraichir() alone picks the image, from the shop m_boutique returns
 * and the bytes held in m_octets. charger() and choisirEtEnvoyer() are coroutines that fill those
 * bytes and then redraw, each holding a ScreenGuard on this label while it waits.
 */
#include "features/dashboard/presentation/logo_de_l_accueil.h"
#include "shared/widgets/carte.h"

#include "core/network/offline_guard.h"
#include "core/sharing/picked_image.h"
#include "design/app_icons.h"
#include "design/app_theme.h"
#include "features/shop/data/shop_providers.h"
#include "features/shop/data/shop_repository.h"
#include "features/shop/presentation/logo_de_boutique.h"
#include "shared/sharing/pick_image.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/screen_guard.h"

#include <QMouseEvent>

LogoDeLAccueil::LogoDeLAccueil(ProviderContainer& container, std::function<std::optional<Shop>()> boutique,
    std::function<void(const Shop&)> remplace, QWidget* parent)
    : QLabel(parent), m_container(container), m_boutique(std::move(boutique)), m_remplace(std::move(remplace))
{
    setObjectName(QStringLiteral("logo-boutique"));
    setFixedSize(32, 32);
    setAlignment(Qt::AlignCenter);
    rafraichir();
}

void LogoDeLAccueil::setModifiable(bool modifiable)
{
    m_modifiable = modifiable;
    setCursor(modifiable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void LogoDeLAccueil::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_modifiable && estUnTape(this, event))
        choisirEtEnvoyer();
}

// The icon stays until both conditions hold: the shop says it has a logo and its bytes are here. A
// shop with hasLogo set is therefore drawn with the icon until charger() has finished.
void LogoDeLAccueil::rafraichir()
{
    const std::optional<Shop> current = m_boutique();
    if (current && current->hasLogo && m_octets) {
        setPixmap(logoArrondi(*m_octets, 32, 6, devicePixelRatioF()));
        setProperty("montreLeLogo", true);
    } else {
        setPixmap(appIcon(AppIcon::storefront, AppColors::onSurface, 22).pixmap(22, 22));
        setProperty("montreLeLogo", false);
    }
}

QCoro::Task<> LogoDeLAccueil::charger()
{
    const ScreenGuard guard(this);
    const std::optional<Shop> current = m_boutique();
    if (!current || !current->hasLogo)
        co_return;
    auto reading = chargerLogo(m_container, *current);
    const std::optional<QByteArray> bytes = co_await guard(reading);
    // A read that yields nothing leaves the earlier bytes in place, so a logo already shown does
    // not fall back to the icon.
    if (bytes)
        m_octets = bytes;
    rafraichir();
}

QCoro::Task<> LogoDeLAccueil::choisirEtEnvoyer()
{
    const ScreenGuard guard(this);
    const std::optional<Shop> current = m_boutique();
    // Checked again because this method is public and can be started without going through the tap
    // handler.
    if (!m_modifiable || !current)
        co_return;
    auto asking = askPicturePath(this);
    const QString path = co_await guard(asking);
    if (path.isEmpty())
        co_return;
    // Refused by its name first: the reduction would re-encode a GIF as a JPEG and let it through.
    if (!isUploadableImageType(imageContentTypeForPath(path))) {
        sayPictureRefused(this, refusDeLImage());
        co_return;
    }
    auto reading = readChosenPicture(path, 1024, 80);
    const ChosenPicture chosen = co_await guard(reading);
    if (!chosen.picture) {
        sayPictureRefused(this, chosen.refusal);
        co_return;
    }
    const PickedImage& picked = *chosen.picture;
    std::exception_ptr failure;
    std::optional<Shop> updated;
    try {
        auto sending = m_container.read(shopRepositoryProvider)
                           .uploadShopLogo(current->organizationId, current->id, picked.bytes, *picked.contentType);
        updated = co_await guard(sending);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // Stays empty when the upload throws, which leads to the message below. The bytes are stored
    // before m_remplace runs, so a redraw started from that callback already has the new picture.
    if (updated) {
        m_octets = picked.bytes;
        m_remplace(*updated);
        rafraichir();
        co_return;
    }
    if (Navigator* n = Navigator::of(this))
        n->showSnackBar(
            { serverMessageOr(failure, QStringLiteral("Impossible d'envoyer le logo — réessayez plus tard.")), {}, {},
                4000, true });
}

#include "moc_logo_de_l_accueil.cpp"
