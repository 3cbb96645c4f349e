/*
 * Lays out a centred greeting and covers it with a particle overlay that plays once, on first
 * display. The constructor builds the text column, then the six emitters, then the overlay, which
 * shares one controller with the screen. The overlay is outside the layout, so the show and resize
 * handlers keep it the size of the screen. The button hands over to the shop navigation.
 */
#include "features/auth/presentation/welcome_screen.h"

#include "core/providers/core_providers.h"
#include "design/app_theme.h"
#include "features/auth/presentation/auth_navigation.h"
#include "shared/widgets/boite_bornee.h"
#include "shared/widgets/particle_burst.h"
#include "shared/widgets/particle_burst_controller.h"
#include "shared/widgets/styled_label.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtMath>

namespace {

// Length of the burst in milliseconds, given to the controller.
constexpr int dureeMs = 3000;

} // namespace

// Each emitter differs from the others by its direction alone. The offsets are 18 degrees apart:
// an aim of -60 degrees gives -78, -60 and -42.
QList<ParticleEmitter> WelcomeScreen::emitters(QPointF anchor, double aim)
{
    QList<ParticleEmitter> list;
    for (const double offset : { -M_PI / 10, 0.0, M_PI / 10 }) {
        ParticleEmitter emitter;
        emitter.anchor = anchor;
        emitter.direction = aim + offset;
        emitter.minBlastForce = 10;
        emitter.maxBlastForce = 20;
        emitter.numberOfParticles = 10;
        emitter.emissionFrequency = 0.02;
        emitter.gravity = 0.3;
        emitter.particleDrag = 0.05;
        emitter.minimumSize = QSizeF(20, 10);
        emitter.maximumSize = QSizeF(30, 15);
        emitter.colors = { AppColors::primary, AppColors::offline, AppColors::filterBlue, AppColors::tertiary };
        emitter.pauseEmissionOnLowFrameRate = true;
        list.append(emitter);
    }
    return list;
}

WelcomeScreen::WelcomeScreen(
    ProviderContainer& container, const QString& shopName, const QString& firstName, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_controller(new ParticleBurstController(dureeMs, clockOf(container), false, this))
{
    setObjectName(QStringLiteral("welcomeScreen"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    // This stretch and the one after the button share the spare height, which keeps the column
    // vertically centred.
    column->addStretch();
    auto* emoji = new QLabel(QStringLiteral("🎉"));
    emoji->setObjectName(QStringLiteral("welcomeEmoji"));
    QFont large = emoji->font();
    large.setPixelSize(64);
    emoji->setFont(large);
    emoji->setAlignment(Qt::AlignCenter);
    column->addWidget(emoji);
    auto* headline
        = styledLabel(QStringLiteral("Bienvenue, ") + firstName + QStringLiteral(" !"), TextRole::headlineMedium);
    headline->setObjectName(QStringLiteral("welcomeHeadline"));
    headline->setAlignment(Qt::AlignCenter);
    column->addWidget(headline);
    auto* born
        = styledLabel(QStringLiteral("Votre boutique « ") + shopName + QStringLiteral(" » vient de voir le jour."),
            TextRole::bodyLarge, AppColors::neutralGrey);
    born->setAlignment(Qt::AlignCenter);
    column->addWidget(born);
    auto* ready = styledLabel(QStringLiteral("Ventes, stock, clients, dépenses : tout est prêt, même sans connexion. À "
                                             "vous de jouer !"),
        TextRole::bodyMedium, AppColors::neutralGrey);
    ready->setAlignment(Qt::AlignCenter);
    column->addWidget(ready);
    column->addSpacing(8);
    auto* start = new QPushButton(QStringLiteral("C'est parti !"));
    start->setObjectName(QStringLiteral("welcomeStart"));
    // Passing the screen as context ends the connection when the screen is destroyed, so the
    // lambda cannot run with a dangling pointer.
    connect(start, &QPushButton::clicked, this, [this] { ouvrirLesBoutiques(m_container, this); });
    column->addWidget(start);
    column->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BoiteBornee(content, 400, Qt::AlignHCenter));

    // Screen y grows downwards, so negative angles point up. The left corner aims at -60 degrees
    // and the right one at -120, its mirror image, so both bursts lean towards the middle.
    QList<ParticleEmitter> all = emitters(QPointF(0, 1), -M_PI / 3);
    all += emitters(QPointF(1, 1), -2 * M_PI / 3);
    // The overlay is a direct child that no layout manages; its geometry has to be set by hand,
    // and raising it draws it above the text.
    m_burst = new ParticleBurst(all, *m_controller, clockOf(container), this);
    m_burst->raise();
}

void WelcomeScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The size known at construction need not be the displayed one, so the overlay is fitted here
    // before the burst starts.
    m_burst->setGeometry(rect());
    m_burst->raise();
    // A widget can receive several show events, for instance when it is hidden and shown again;
    // the flag keeps the burst to the first.
    if (!m_started) {
        m_started = true;
        m_controller->play();
    }
}

void WelcomeScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Without this the overlay would keep its former size, and the corners it fires from would
    // drift away from the screen's.
    m_burst->setGeometry(rect());
}

#include "moc_welcome_screen.cpp"
