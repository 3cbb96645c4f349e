/*
 * Lets the user draw a signature and turns the strokes into PNG bytes. CadreDeSignature reduces
 * mouse, pen and touch events to commencer, prolonger and lever, and keeps the strokes in the
 * frame's own coordinates, wherever the frame lies in the widget. When the user confirms,
 * SignaturePadScreen reads those strokes, awaits signatureEnPng, which measures the ink and has it
 * drawn on a worker, then closes with the result. Screen and picture share dessinerLesTraits, so
 * both use the same pen and curves. m_occupe covers the wait and, with the presence of strokes,
 * decides whether the buttons are active.
 */
#include "features/invoice/presentation/signature_pad_screen.h"

#include "design/app_theme.h"
#include "platform/errors/app_errors.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/screen_guard.h"
#include "shared/widgets/styled_label.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QDebug>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QToolButton>
#include <QTouchEvent>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace {

// In signing units, not pixels. The pen is 3 wide and reaches 1.5 beyond a point, so this margin
// keeps the whole line inside the cut picture.
constexpr double kMarge = 3;
constexpr double kLargeurMaximale = 1200;
constexpr double kEchelleMaximale = 3;
constexpr double kPetiteSignature = 24;

QColor gris(double opacite)
{
    QColor couleur(0x75, 0x75, 0x75);
    couleur.setAlphaF(float(opacite));
    return couleur;
}

// A size in pixels from a size in units: rounded up, at least 1. The tolerance keeps 806 × (1200 / 806)
// at 1200 pixels, not 1201.
int pixels(double unites)
{
    return std::max(1, int(std::ceil(unites - 1e-9)));
}

// Every stroke with its path and the pen. A one-point stroke is drawn as a point: QPainterPath drops a
// line from a point to itself, and the round cap then shows the dot.
void dessinerLesTraits(QPainter& peintre, const QList<TraitDeSignature>& traits)
{
    peintre.setPen(pinceauDeSignature());
    // drawPath also fills with the current brush; NoBrush keeps a curved stroke an outline.
    peintre.setBrush(Qt::NoBrush);
    for (const TraitDeSignature& trait : traits) {
        if (trait.size() == 1)
            peintre.drawPoint(trait.first());
        else if (!trait.isEmpty())
            peintre.drawPath(cheminDuTrait(trait));
    }
}

// The picture of the strokes, run on a worker (QImage and QPainter are safe off the UI thread); the image is
// released before the bytes are handed back.
QByteArray dessinerLaSignature(const QList<TraitDeSignature>& traits, QRectF boite, double echelle)
{
    QImage image(
        pixels(boite.width() * echelle), pixels(boite.height() * echelle), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is drawn.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved, so that all drawing is
        // finished.
        QPainter peintre(&image);
        peintre.setRenderHint(QPainter::Antialiasing);
        peintre.scale(echelle, echelle);
        // Point p lands at (p - topLeft) × echelle: with the box starting at x = 97 and a scale of
        // 3, ink at x = 100 falls on pixel 9. The pen is scaled as well, from 3 units to 9 pixels.
        peintre.translate(-boite.topLeft());
        dessinerLesTraits(peintre, traits);
    }
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    const bool ecrite = image.save(&tampon, "PNG");
    image = QImage();
    // An empty answer tells the failure: exceptions do not cross the worker cleanly.
    return ecrite ? octets : QByteArray();
}

} // namespace

QPen pinceauDeSignature()
{
    QPen pinceau(QColor(0x1B, 0x2A, 0x6B), 3);
    pinceau.setCapStyle(Qt::RoundCap);
    pinceau.setJoinStyle(Qt::RoundJoin);
    return pinceau;
}

QPainterPath cheminDuTrait(const TraitDeSignature& trait)
{
    QPainterPath chemin;
    if (trait.isEmpty())
        return chemin;
    chemin.moveTo(trait.first());
    if (trait.size() == 1) {
        chemin.lineTo(trait.first());
        return chemin;
    }
    // Each inner point is only a control point, and its curve ends halfway to the next one, so
    // neighbouring curves join without a corner. For (0,0), (10,0), (20,10) this gives one curve
    // with control (10,0) ending at (15,5), then the line below to (20,10). Two points skip the
    // loop and give a straight line.
    for (qsizetype i = 1; i + 1 < trait.size(); ++i)
        chemin.quadTo(trait.at(i), (trait.at(i) + trait.at(i + 1)) / 2);
    chemin.lineTo(trait.last());
    return chemin;
}

// The strokes are taken by value: the coroutine keeps its own copy while it is suspended, even if
// the frame's strokes change meanwhile.
QCoro::Task<std::optional<QByteArray>> signatureEnPng(QList<TraitDeSignature> traits)
{
    // False until the first point, which sets all four limits; starting from 0 would stretch the
    // box to the frame's corner.
    bool encre = false;
    double gauche = 0, haut = 0, droite = 0, bas = 0;
    for (const TraitDeSignature& trait : traits)
        for (const QPointF& point : trait) {
            gauche = encre ? std::min(gauche, point.x()) : point.x();
            haut = encre ? std::min(haut, point.y()) : point.y();
            droite = encre ? std::max(droite, point.x()) : point.x();
            bas = encre ? std::max(bas, point.y()) : point.y();
            encre = true;
        }
    if (!encre)
        co_return std::nullopt;
    // The margins make the box at least 6 × 6, so the division below is never by zero. A single
    // dot gives scale 3 and an 18 × 18 image; ink 800 wide gives 1200 / 806, about 1.49.
    const QRectF boite(QPointF(gauche - kMarge, haut - kMarge), QPointF(droite + kMarge, bas + kMarge));
    const double echelle = std::min(kLargeurMaximale / boite.width(), kEchelleMaximale);
    // Awaited from a local: g++ 12 destroys temporaries of a co_await expression twice.
    QFuture<QByteArray> dessin
        = QtConcurrent::run([traits, boite, echelle] { return dessinerLaSignature(traits, boite, echelle); });
    const QByteArray octets = co_await dessin;
    if (octets.isEmpty())
        throw StateError(QStringLiteral("L’image de la signature n’a pas pu être encodée."));
    co_return octets;
}

CadreDeSignature::CadreDeSignature(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cadre-signature"));
    // Without this attribute Qt delivers mouse events made from the touches, instead of the touch
    // events that event() sorts by finger.
    setAttribute(Qt::WA_AcceptTouchEvents);
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// One long side is enough: a line of 100 × 5 passes, a scribble of 20 × 20 does not. Without
// points both extents are 0 and the answer is true, so utiliser tests vide() first.
bool CadreDeSignature::tropPetite() const
{
    bool premier = true;
    double gauche = 0, haut = 0, droite = 0, bas = 0;
    for (const TraitDeSignature& trait : m_traits)
        for (const QPointF& point : trait) {
            gauche = premier ? point.x() : std::min(gauche, point.x());
            haut = premier ? point.y() : std::min(haut, point.y());
            droite = premier ? point.x() : std::max(droite, point.x());
            bas = premier ? point.y() : std::max(bas, point.y());
            premier = false;
        }
    return droite - gauche < kPetiteSignature && bas - haut < kPetiteSignature;
}

void CadreDeSignature::effacer()
{
    m_traits.clear();
    // Ends the stroke in progress: a finger still down adds nothing until it is lifted and pressed
    // again.
    m_pointeur.reset();
    rafraichir();
    emit traitsChanges();
}

void CadreDeSignature::adapterA(QSizeF nouvelle)
{
    const QSizeF precedente = m_taille;
    // A frame squeezed to nothing is not adapted to: a factor of 0 would flatten every stroke for good.
    if (nouvelle.width() <= 0 || nouvelle.height() <= 0)
        return;
    // Recorded before the rescaling, because dansLeCadre clamps to m_taille, and also when there
    // is no stroke yet, so the next resize starts from the right size.
    m_taille = nouvelle;
    if (precedente == nouvelle || precedente.width() <= 0 || precedente.height() <= 0 || m_traits.isEmpty())
        return;
    // The smaller ratio keeps the signature's proportions and fits both sides: from 400 × 200 to
    // 800 × 300 the factor is 1.5, not 2.
    const double facteur = std::min(nouvelle.width() / precedente.width(), nouvelle.height() / precedente.height());
    for (TraitDeSignature& trait : m_traits)
        for (QPointF& point : trait)
            point = dansLeCadre(point * facteur);
    // Not rafraichir(): scaling leaves the counts of strokes and points unchanged, so it would
    // skip the repaint.
    update();
}

void CadreDeSignature::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double largeur = width();
    // A widget of 360 × 600 gets a frame of 360 × 180 starting at y = 210; one of 800 × 300 is
    // filled entirely.
    const double hauteur = std::min<double>(height(), largeur / 2);
    m_pave = QRectF(0, (height() - hauteur) / 2, largeur, hauteur);
    adapterA(m_pave.size());
}

QPointF CadreDeSignature::dansLeCadre(QPointF position) const
{
    // std::clamp needs a lower bound no greater than the upper one, and a default QSizeF is -1 ×
    // -1, hence the floor at 0.
    return QPointF(std::clamp(position.x(), 0.0, std::max(0.0, m_taille.width())),
        std::clamp(position.y(), 0.0, std::max(0.0, m_taille.height())));
}

void CadreDeSignature::commencer(Pointeur pointeur, QPointF position)
{
    // The first pointer holds the frame until it is released, so a second finger cannot start a
    // stroke.
    if (m_pointeur || !m_pave.contains(position))
        return;
    m_pointeur = pointeur;
    // Stored relative to the frame: with the frame at y = 210, a press at (50, 260) becomes (50,
    // 50).
    m_traits.append(TraitDeSignature { dansLeCadre(position - m_pave.topLeft()) });
    rafraichir();
    emit traitsChanges();
}

void CadreDeSignature::prolonger(Pointeur pointeur, QPointF position)
{
    // An empty m_pointeur also differs from pointeur, so moves without a press, which mouse
    // tracking delivers, stop here.
    if (m_pointeur != pointeur || m_traits.isEmpty())
        return;
    // A pointer that leaves the frame goes on drawing along its edge. traitsChanges is not
    // emitted, as an added point does not change vide().
    m_traits.last().append(dansLeCadre(position - m_pave.topLeft()));
    rafraichir();
}

void CadreDeSignature::lever(Pointeur pointeur)
{
    if (m_pointeur == pointeur)
        m_pointeur.reset();
}

bool CadreDeSignature::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        auto* souris = static_cast<QMouseEvent*>(event);
        // The device and the id together tell pointers apart; -1 here and -2 for the pen keep
        // these two distinct even on one device.
        const Pointeur pointeur { souris->pointingDevice(), -1 };
        if (event->type() == QEvent::MouseButtonPress) {
            if (souris->button() == Qt::LeftButton)
                commencer(pointeur, souris->position());
        } else if (event->type() == QEvent::MouseMove) {
            prolonger(pointeur, souris->position());
        } else if (souris->button() == Qt::LeftButton) {
            lever(pointeur);
        }
        event->accept();
        return true;
    }
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease: {
        auto* stylet = static_cast<QTabletEvent*>(event);
        const Pointeur pointeur { stylet->pointingDevice(), -2 };
        if (event->type() == QEvent::TabletPress) {
            if (stylet->buttons() & Qt::LeftButton)
                commencer(pointeur, stylet->position());
        } else if (event->type() == QEvent::TabletMove) {
            prolonger(pointeur, stylet->position());
        } else {
            lever(pointeur);
        }
        // Qt sends an ignored tablet event again as a mouse event, so the same movement would be
        // handled a second time.
        event->accept();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* toucher = static_cast<QTouchEvent*>(event);
        for (const QEventPoint& point : toucher->points()) {
            const Pointeur pointeur { toucher->pointingDevice(), point.id() };
            // A cancelled touch frees the pointer but keeps the points already drawn.
            if (event->type() == QEvent::TouchCancel || point.state() == QEventPoint::Released)
                lever(pointeur);
            else if (point.state() == QEventPoint::Pressed)
                commencer(pointeur, point.position());
            else if (point.state() == QEventPoint::Updated)
                prolonger(pointeur, point.position());
        }
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}

void CadreDeSignature::rafraichir()
{
    qsizetype points = 0;
    for (const TraitDeSignature& trait : m_traits)
        points += trait.size();
    if (m_traitsPeints == m_traits.size() && m_pointsPeints == points)
        return;
    m_traitsPeints = m_traits.size();
    m_pointsPeints = points;
    update();
}

void CadreDeSignature::paintEvent(QPaintEvent*)
{
    ++m_peintures;
    if (m_pave.width() <= 0 || m_pave.height() <= 0)
        return;
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards, so the 1-wide border lies on whole pixels and inside the widget.
    const QRectF cadre = m_pave.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath forme;
    forme.addRoundedRect(cadre, 8, 8);
    peintre.fillPath(forme, Qt::white);
    peintre.save();
    peintre.setClipPath(forme);
    peintre.translate(m_pave.topLeft());
    const double largeur = m_pave.width();
    const double hauteur = m_pave.height();
    peintre.setPen(QPen(gris(0.35), 1));
    peintre.drawLine(QPointF(largeur * 0.08, hauteur * 0.72), QPointF(largeur * 0.92, hauteur * 0.72));
    if (m_traits.isEmpty()) {
        peintre.setPen(gris(0.7));
        peintre.setFont(AppTypography::font(TextRole::bodyLarge));
        const QString invite = QStringLiteral("Signez ici");
        const QSizeF texte = peintre.fontMetrics().size(Qt::TextSingleLine, invite);
        // Aligned at 0.55 between the top (-1) and the bottom (1), just under the guide line.
        const QRectF place(
            (largeur - texte.width()) / 2, (hauteur - texte.height()) * (1 + 0.55) / 2, texte.width(), texte.height());
        peintre.drawText(place, Qt::AlignCenter, invite);
    }
    dessinerLesTraits(peintre, m_traits);
    peintre.restore();
    // Drawn after restore(): the clip would cut the outer half of the border, and forme is in
    // widget coordinates.
    peintre.setPen(QPen(gris(0.5), 1));
    peintre.drawPath(forme);
}

SignaturePadScreen::SignaturePadScreen(QWidget* parent)
    : QWidget(parent),
      QuestionAvantDeQuitter(this,
          { QStringLiteral("Abandonner la signature ?"), QStringLiteral("Ce que vous avez tracé sera perdu."),
              QStringLiteral("Continuer à signer"), QStringLiteral("Abandonner"),
              QStringLiteral("abandonner-signature") })
{
    setObjectName(QStringLiteral("signer-a-l-ecran"));
    auto* layout = colonneDEcran(this);
    auto* bar = new AppBar(QStringLiteral("Signer à l’écran"));
    m_effacer = bar->addAction(QIcon(), QStringLiteral("Effacer"));
    m_effacer->setObjectName(QStringLiteral("effacer-signature"));
    m_effacer->setText(QStringLiteral("Effacer"));
    m_effacer->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(m_effacer, &QToolButton::clicked, this, [this] { m_cadre->effacer(); });
    layout->addWidget(bar);

    auto* corps = new QWidget;
    auto* colonne = new QVBoxLayout(corps);
    colonne->setContentsMargins(16, 8, 16, 8);
    colonne->setSpacing(12);
    QLabel* consigne = styledLabel(
        QStringLiteral("Signez dans le cadre, comme sur papier. Tournez le téléphone pour avoir plus de place."),
        TextRole::bodyMedium, AppColors::onSurfaceVariant);
    consigne->setWordWrap(true);
    colonne->addWidget(consigne);
    m_cadre = new CadreDeSignature;
    colonne->addWidget(m_cadre, 1);
    layout->addWidget(corps, 1);

    m_utiliser = new LoadingFilledButton(QStringLiteral("Utiliser cette signature"), [this] { utiliser(); });
    m_utiliser->setObjectName(QStringLiteral("utiliser-signature"));
    layout->addWidget(new FormActionBar(m_utiliser));

    connect(m_cadre, &CadreDeSignature::traitsChanges, this, &SignaturePadScreen::rafraichirBoutons);
    rafraichirBoutons();
}

void SignaturePadScreen::rafraichirBoutons()
{
    const bool actif = !m_cadre->vide() && !m_occupe;
    m_effacer->setEnabled(actif);
    m_utiliser->setDisabledFlag(!actif);
    m_utiliser->setLoading(m_occupe);
}

void SignaturePadScreen::message(const QString& texte)
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->showSnackBar({ texte, {}, {}, 4000 });
}

QCoro::Task<> SignaturePadScreen::utiliser()
{
    if (m_occupe || m_cadre->vide())
        co_return;
    if (m_cadre->tropPetite()) {
        message(QStringLiteral("Tracez une signature plus grande, dans tout le cadre."));
        emit utilisationEchouee();
        co_return;
    }
    const ScreenGuard guard(this);
    // Set before the wait, so a second click returns at the top and both buttons stay disabled
    // until the answer.
    m_occupe = true;
    rafraichirBoutons();
    std::optional<QByteArray> octets;
    QString echec;
    try {
        auto dessin = signatureEnPng(m_cadre->traits());
        octets = co_await guard(dessin);
    } catch (const std::exception& erreur) {
        echec = QString::fromUtf8(erreur.what());
    }
    // Reached after success and after failure, since the catch block only keeps the error's text;
    // the user can then try again.
    m_occupe = false;
    rafraichirBoutons();
    if (!echec.isEmpty()) {
        // C++ exceptions carry no stack trace: the error's own text is all there is.
        qDebug().noquote() << QStringLiteral("Signature non convertie : ") + echec + QStringLiteral("\n(pile absente)");
        message(QStringLiteral("La signature n’a pas pu être préparée. Réessayez."));
        emit utilisationEchouee();
        co_return;
    }
    // Without bytes the screen closes with an invalid QVariant, that is, no result.
    if (Navigator* navigator = Navigator::of(this))
        navigator->close(this, octets ? QVariant(*octets) : QVariant());
}

bool SignaturePadScreen::aDesModifications() const
{
    // A single dot counts, even if utiliser would refuse it as too small.
    return !m_cadre->vide();
}

#include "moc_signature_pad_screen.cpp"
