/*
 * Draws signatures with simulated mouse events, then checks the strokes the frame keeps, the PNG
 * handed back and the way the screen closes. `PadFixture` pushes the pad over a plain page and
 * keeps its result and closed flag, `tracer` and `zigzag` produce the strokes, and `utiliser`
 * submits them. A submission ends either in a closed screen or in a refusal, so a test looks at
 * `closed` after `utiliser` to tell which. Resizing, path building and PNG encoding are checked
 * without the screen, on a bare frame or on lists of points.
 */
#include "features/invoice/presentation/signature_pad_screen.h"
#include "screen_test.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/navigator.h"
#include "shared/widgets/snack_bar_host.h"
#include "test_registry.h"
#include "test_tasks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

namespace tst_signature_pad_screen {

namespace {

// Drags the mouse through `points` (in units of the frame) with `bouton` held.
void tracer(CadreDeSignature* cadre, const QList<QPoint>& points, Qt::MouseButton bouton = Qt::LeftButton)
{
    // Points count from the top-left corner of `pave()`, not of the widget, so a list means the
    // same strokes wherever the drawing area sits.
    const QPoint origine = cadre->pave().topLeft().toPoint();
    QTest::mousePress(cadre, bouton, {}, origine + points.first());
    // Starts at 1 because the press already delivered the first point; a one-point list skips the
    // loop and becomes a tap. `points` must not be empty, since `first()` and `last()` are read
    // unconditionally.
    for (qsizetype i = 1; i < points.size(); ++i)
        QTest::mouseMove(cadre, origine + points.at(i));
    QTest::mouseRelease(cadre, bouton, {}, origine + points.last());
}

// A zigzag from `debut` spanning exactly `largeur` × `hauteur`.
QList<QPoint> zigzag(QPoint debut, int largeur, int hauteur)
{
    QList<QPoint> points;
    // Multiplying before dividing lands the last point exactly on `largeur`: for 100 the offsets
    // run 0, 12, 25 and so on up to 100. Odd points sit at `hauteur` and even ones at 0, so both
    // extents are reached.
    for (int i = 0; i <= 8; ++i)
        points.append(debut + QPoint(largeur * i / 8, i % 2 ? hauteur : 0));
    return points;
}

// Matches the exact caption, for buttons the tests don't reach by object name. Hidden buttons are
// skipped, and false means that nothing was clicked.
bool cliquerSurLeTexte(const ScreenHarness& harness, const QString& texte)
{
    for (QAbstractButton* bouton : harness.window()->findChildren<QAbstractButton*>())
        if (bouton->isVisible() && bouton->text() == texte) {
            bouton->click();
            return true;
        }
    return false;
}

struct PadFixture
{
    PadFixture()
    {
        // Gives the pad a page to sit on, so that going back has somewhere to return to.
        harness.show(new QLabel("Réglages"));
        pad = new SignaturePadScreen;
        harness.pushKeepingResult(pad, result, &closed);
        harness.settle();
    }

    // "Utiliser cette signature"; true once the screen closed or refused.
    bool utiliser()
    {
        // The spy is attached before the click, so a refusal emitted during the click itself is
        // recorded too.
        QSignalSpy refused(pad.data(), &SignaturePadScreen::utilisationEchouee);
        if (!harness.click("utiliser-signature"))
            return false;
        // Both outcomes end the wait, so true doesn't mean accepted: callers still have to check
        // `closed`.
        return waitFor([&] { return closed || !refused.isEmpty(); });
    }

    // Decodes what the screen returned; without valid PNG data the image is null and the size
    // comparisons fail.
    QImage image() const { return QImage::fromData(result->toByteArray(), "PNG"); }
    QString snackBar() const { return harness.navigator()->snackBars()->currentMessage(); }

    ScreenHarness harness;
    // Becomes null if the screen is deleted, so once it has closed the tests read `result` instead
    // of the pad.
    QPointer<SignaturePadScreen> pad;
    std::shared_ptr<QVariant> result = std::make_shared<QVariant>();
    bool closed = false;
};

} // namespace

class TestSignaturePadScreen : public QObject
{
    Q_OBJECT
private slots:
    // The ink's extent gains 3 units of margin on each side, then is scaled. 100 × 40 becomes 106
    // × 46, times 3 gives 318 × 138. 800 × 200 becomes 806 × 206, brought to 1200 wide by a factor
    // of about 1.489, hence 307 high.
    void strokesBecomeAPngCutAroundTheInk_data()
    {
        QTest::addColumn<QSize>("etendue");
        QTest::addColumn<QSize>("image");
        // Wider than 400 units: 1200 pixels wide; narrower: three times the size, margins included.
        QTest::newRow("wide") << QSize(800, 200) << QSize(1200, 307);
        QTest::newRow("small") << QSize(100, 40) << QSize(318, 138);
    }
    void strokesBecomeAPngCutAroundTheInk()
    {
        QFETCH(QSize, etendue);
        QFETCH(QSize, image);
        PadFixture f;
        // The wide zigzag reaches x = 840 and y = 230. In a smaller frame its points would be held
        // at the edges and the expected sizes would no longer apply.
        QVERIFY(f.pad->cadre()->pave().width() >= 900 && f.pad->cadre()->pave().height() >= 260);
        tracer(f.pad->cadre(), zigzag(QPoint(40, 30), etendue.width(), etendue.height()));
        QVERIFY(f.utiliser());
        QVERIFY(f.closed);
        const QImage png = f.image();
        QCOMPARE(png.size(), image);
        QVERIFY(png.hasAlphaChannel());
        // No zigzag point falls in a corner of the image, so transparent corners show that the
        // background isn't painted.
        for (const QPoint coin : { QPoint(0, 0), QPoint(png.width() - 1, 0), QPoint(0, png.height() - 1),
                 QPoint(png.width() - 1, png.height() - 1) })
            QCOMPARE(qAlpha(png.pixel(coin)), 0);
        // The first point of the zigzag sits at the margin, 3 units in: solid ink of the pen's colour.
        const double echelle = double(image.width()) / (etendue.width() + 6);
        // With the wide row the scale is about 1.489, so 3 units fall on pixel 4; with the small
        // one the scale is 3 and the pixel is 9.
        const QColor encre = png.pixelColor(QPoint(int(3 * echelle + 0.5), int(3 * echelle + 0.5)));
        QCOMPARE(encre.alpha(), 255);
        QCOMPARE(encre.rgb() & 0xFFFFFF, 0x1B2A6Bu);
    }

    void tooSmallRuleNeedsBothSidesUnder24()
    {
        PadFixture f;
        tracer(f.pad->cadre(), zigzag(QPoint(50, 50), 20, 20));
        QVERIFY(f.utiliser());
        QVERIFY(!f.closed);
        QCOMPARE(f.snackBar(), QString("Tracez une signature plus grande, dans tout le cadre."));
        // A refusal leaves the drawing in place, so the user can add to it or erase it.
        QCOMPARE(f.pad->cadre()->traits().size(), 1);

        // Without erasing, the refused zigzag would still count in the extent and the size of the
        // second image.
        f.harness.click("effacer-signature");
        QVERIFY(f.pad->cadre()->vide());
        tracer(f.pad->cadre(), { QPoint(50, 80), QPoint(65, 80), QPoint(80, 80) });
        QVERIFY(f.utiliser());
        QVERIFY(f.closed);
        // 30 + 6 units by 0 + 6 units, times 3.
        QCOMPARE(f.image().size(), QSize(108, 18));
    }

    void onlyTheLeftButtonDrawsAndPointsStayInTheFrame()
    {
        PadFixture f;
        CadreDeSignature* cadre = f.pad->cadre();
        tracer(cadre, { QPoint(50, 50), QPoint(150, 80), QPoint(250, 90) }, Qt::RightButton);
        QVERIFY(cadre->vide());
        QVERIFY(!f.harness.find<QWidget>("utiliser-signature")->isEnabled()
            || !f.harness.find<QToolButton>("effacer-signature")->isEnabled());
        // Dragged beyond the frame: the stroke runs along its edges.
        const QSizeF taille = cadre->taille();
        // The target lies 40 units right of the frame and 30 above it; each coordinate is limited
        // separately, which gives the top-right corner.
        tracer(cadre, { QPoint(50, 50), QPoint(int(taille.width()) + 40, -30) });
        QCOMPARE(cadre->traits().size(), 1);
        QCOMPARE(cadre->traits().first().last(), QPointF(taille.width(), 0));
        // A tap without movement is a one-point stroke.
        tracer(cadre, { QPoint(10, 10) });
        // The release repeats the position of the press, and that must not add a second point.
        QCOMPARE(cadre->traits().size(), 2);
        QCOMPARE(cadre->traits().last().size(), 1);
    }

    void resizingScalesTheStrokesAndASqueezedFrameKeepsThem()
    {
        CadreDeSignature cadre;
        cadre.resize(600, 300);
        cadre.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cadre));
        QCOMPARE(cadre.taille(), QSizeF(600, 300));
        tracer(&cadre, { QPoint(100, 40), QPoint(300, 200), QPoint(580, 290) });
        const QList<TraitDeSignature> avant = cadre.traits();

        // Scaling to a height of 0 would flatten the strokes beyond recovery, so the frame has to
        // find them unchanged when its height comes back.
        cadre.resize(600, 0);
        QCoreApplication::processEvents();
        cadre.resize(600, 300);
        QCoreApplication::processEvents();
        QCOMPARE(cadre.traits(), avant);

        cadre.resize(300, 150);
        QCoreApplication::processEvents();
        QCOMPARE(cadre.taille(), QSizeF(300, 150));
        const TraitDeSignature apres = cadre.traits().first();
        QCOMPARE(apres.size(), avant.first().size());
        // Both sides are halved, so each point is too: (580, 290) becomes (290, 145).
        for (qsizetype i = 0; i < apres.size(); ++i)
            QCOMPARE(apres.at(i), avant.first().at(i) / 2);
    }

    void pathOfAStroke()
    {
        QVERIFY(cheminDuTrait({}).isEmpty());
        QCOMPARE(cheminDuTrait({ QPointF(5, 5) }).currentPosition(), QPointF(5, 5));
        const QPainterPath droite = cheminDuTrait({ QPointF(0, 0), QPointF(10, 0) });
        // One move and one line: two points give a straight segment, with no curve.
        QCOMPARE(droite.elementCount(), 2);
        // Three points: a curve controlled by the middle one to the midpoint, then a line to the end.
        const QPainterPath courbe = cheminDuTrait({ QPointF(0, 0), QPointF(10, 10), QPointF(20, 0) });
        QCOMPARE(courbe.currentPosition(), QPointF(20, 0));
        QVERIFY(courbe.contains(QPointF(10, 4)) || courbe.boundingRect().contains(QPointF(10, 4)));
        // The curve runs from (0, 0) to the midpoint (15, 5) and peaks near y = 6.7, short of its
        // control point at y = 10. A path drawn through the middle point would contain (10, 9).
        QVERIFY(!courbe.boundingRect().contains(QPointF(10, 9)));
    }

    void aSinglePointIsARoundDot()
    {
        const auto png = await(signatureEnPng({ { QPointF(10, 10) } }));
        const QImage image = QImage::fromData(png.value_or(QByteArray()), "PNG");
        // A point has no extent, which leaves only the margins: 6 units times 3 is 18 pixels, with
        // the dot centred on pixel 9.
        QCOMPARE(image.size(), QSize(18, 18));
        QCOMPARE(image.pixelColor(9, 9).rgb() & 0xFFFFFF, 0x1B2A6Bu);
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        // Strokes without points count as no drawing: no PNG comes back, rather than an empty one.
        QVERIFY(!await(signatureEnPng({ {}, {} })));
    }

    // Covers both ways back, the Escape key and the app bar button. An invalid result is how the
    // caller learns that no signature was given.
    void backWithStrokesAsksFirst()
    {
        PadFixture f;
        // Nothing drawn: back closes at once, with nothing.
        QTest::keyClick(f.harness.window(), Qt::Key_Escape);
        f.harness.settle();
        QVERIFY(f.closed);
        QVERIFY(!f.result->isValid());

        PadFixture g;
        tracer(g.pad->cadre(), zigzag(QPoint(40, 40), 200, 60));
        g.pad->findChild<AppBar*>()->backButton()->click();
        g.harness.settle();
        QVERIFY(!g.closed);
        QVERIFY(g.harness.shows("Abandonner la signature ?"));
        QVERIFY(g.harness.shows("Ce que vous avez tracé sera perdu."));
        QVERIFY(cliquerSurLeTexte(g.harness, "Continuer à signer"));
        g.harness.settle();
        QVERIFY(!g.closed);
        QVERIFY(!g.harness.shows("Abandonner la signature ?"));
        // Staying on the screen must cost nothing: the stroke is still there after the dialog.
        QCOMPARE(g.pad->cadre()->traits().size(), 1);

        QTest::keyClick(g.harness.window(), Qt::Key_Escape);
        g.harness.settle();
        QVERIFY(g.harness.click("abandonner-signature"));
        // Closing may finish after the click returns, so the flag is polled.
        QTRY_VERIFY(g.closed);
        QVERIFY(!g.result->isValid());
    }

    void repaintsOnlyWhenTheStrokesChange()
    {
        PadFixture f;
        CadreDeSignature* cadre = f.pad->cadre();
        const QPoint centre = cadre->pave().center().toPoint();
        // Pending paints are flushed first, otherwise they would be counted against the hover and
        // right-button moves below.
        f.harness.settle();
        const int avant = cadre->peintures();
        // Built by hand so that the move carries no pressed button, as a plain hover does.
        QMouseEvent survol(QEvent::MouseMove, QPointF(centre), QPointF(cadre->mapToGlobal(centre)), Qt::NoButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(cadre, &survol);
        tracer(cadre, { centre, centre + QPoint(30, 0) }, Qt::RightButton);
        f.harness.settle();
        QCOMPARE(cadre->peintures(), avant);
        QTest::mousePress(cadre, Qt::LeftButton, {}, centre);
        f.harness.settle();
        // A new baseline after the press, so that the move has to cause a repaint of its own.
        const int apresLeDebut = cadre->peintures();
        QVERIFY(apresLeDebut > avant);
        QTest::mouseMove(cadre, centre + QPoint(30, 0));
        f.harness.settle();
        QVERIFY(cadre->peintures() > apresLeDebut);
        QTest::mouseRelease(cadre, Qt::LeftButton, {}, centre + QPoint(30, 0));
    }
};

QUARNET_TEST(TestSignaturePadScreen)

} // namespace tst_signature_pad_screen

#include "tst_signature_pad_screen.moc"
