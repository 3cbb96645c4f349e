/*
 * Checks the small shared widgets one by one: the loading button, form validation with its
 * scrolling, the banner, cards and amounts, the action bar, the snack bar and the styled label.
 * Most tests show a widget in a ScreenHarness of a chosen size and compare its geometry, text or
 * pixels. LongForm supplies a form taller than its window for the scrolling tests. The styled
 * label is compared with a plain QLabel built afresh at each measurement.
 */
#include "design/app_icons.h"
#include "screen_test.h"
#include "shared/widgets/app_error_text.h"
#include "shared/widgets/carte_heros.h"
#include "shared/widgets/form.h"
#include "shared/widgets/form_action_bar.h"
#include "shared/widgets/ligne_montant.h"
#include "shared/widgets/loading_filled_button.h"
#include "shared/widgets/panneau_solde.h"
#include "shared/widgets/snack_bar_avec_action.h"
#include "shared/widgets/stale_data_banner.h"
#include "shared/widgets/styled_label.h"
#include "shared/widgets/text_form_field.h"
#include "shared/widgets/texte_ajuste.h"
#include "test_registry.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

namespace tst_shared_components {

namespace {

// A long form in a scroll view whose fields 3 and 5 (from 1) are required and empty.
struct LongForm
{
    // setWidget() hands the form to the scroll area, so deleting the scroll area deletes the form
    // and its fields too.
    QScrollArea* scroll = new QScrollArea;
    Form* form = new Form;
    QList<TextFormField*> fields;

    explicit LongForm(bool withErrors)
    {
        auto* layout = new QVBoxLayout(form);
        for (int i = 1; i <= 8; ++i) {
            auto* field = new TextFormField(QStringLiteral("Champ %1").arg(i));
            // Eight fields of at least 160 px make 1280 px or more, against windows 400 px high,
            // so there is room to scroll.
            field->setMinimumHeight(160);
            const bool required = withErrors && (i == 3 || i == 5);
            // An empty string means valid. The flag is captured by value because it ends with each
            // turn of the loop.
            field->setValidator([required](const QString& text) {
                return required && text.isEmpty() ? QStringLiteral("Champ requis") : QString();
            });
            layout->addWidget(field);
            fields.append(field);
        }
        scroll->setWidgetResizable(true);
        scroll->setWidget(form);
    }
};

} // namespace

class TestSharedComponents : public QObject
{
    Q_OBJECT
private slots:
    void loadingButtonIgnoresTapsAndShowsTheIndicator()
    {
        ScreenHarness harness(QSize(400, 300));
        int runs = 0;
        auto* button = new LoadingFilledButton(QStringLiteral("Enregistrer"), [&] { ++runs; });
        harness.show(button);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        button->setLoading(true);
        // A click while loading must not run the action, so the count stays at 1.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
        QVERIFY(button->busyIndicatorShown());
        // The label gives way to the indicator and has to come back when loading ends.
        QVERIFY(button->text().isEmpty());
        button->setLoading(false);
        QCOMPARE(button->text(), QStringLiteral("Enregistrer"));
        QVERIFY(!button->busyIndicatorShown());
        // An empty action disables the button, whatever its loading state was before.
        button->setAction({});
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(runs, 1);
    }

    void validerEtMontrerScrollsToTheFirstWrongField()
    {
        ScreenHarness harness(QSize(600, 400));
        LongForm page(true);
        harness.show(page.scroll);
        QVERIFY(!validerEtMontrer(page.form));
        // Indexes 2 and 4 are fields 3 and 5. Each wrong field gets its message, though only the
        // first one sets the scroll position.
        QCOMPARE(page.fields.at(2)->errorText(), QStringLiteral("Champ requis"));
        QCOMPARE(page.fields.at(4)->errorText(), QStringLiteral("Champ requis"));
        QVERIFY(!page.fields.at(3)->hasError());
        // Measured in the form's coordinates, which are those of the scrolled content, so it
        // compares directly with the scroll bar's value.
        const int top = page.fields.at(2)->mapTo(page.form, QPoint(0, 0)).y();
        // The field is to stop 15 % of the viewport's height below its top edge: 60 px for a
        // viewport of 400 px.
        const int expected = top - page.scroll->viewport()->height() * 15 / 100;
        // The scrolling comes after validerEtMontrer() has returned, so the value is polled.
        QTRY_COMPARE(page.scroll->verticalScrollBar()->value(), expected);
        // No form at all counts as not valid.
        QVERIFY(!validerEtMontrer(nullptr));
    }

    void validerEtMontrerOnAValidFormScrollsNothing()
    {
        ScreenHarness harness(QSize(600, 400));
        LongForm page(false);
        harness.show(page.scroll);
        QVERIFY(validerEtMontrer(page.form));
        harness.settle();
        QCOMPARE(page.scroll->verticalScrollBar()->value(), 0);
    }

    void formGoneBeforeTheFrameIsDrawnIsLeftAlone()
    {
        LongForm page(true);
        QVERIFY(!validerEtMontrer(page.form));
        // Deleted between the validation and the event loop's next turn: work still queued for the
        // form must find it gone and do nothing. The test passes by not crashing.
        delete page.scroll;
        QCoreApplication::processEvents();
    }

    void staleDataBannerWritesTheTimeAsGiven()
    {
        // The time is written as stored, with no change of time zone, and the seconds are cut:
        // 09:07:42 UTC on 5 March gives 05/03 09:07.
        const QDateTime saved(QDate(2025, 3, 5), QTime(9, 7, 42), Qt::UTC);
        QCOMPARE(StaleDataBanner::texte(saved), QStringLiteral("Hors ligne — dernière synchronisation : 05/03 09:07"));
    }

    void heroCardColour_data()
    {
        QTest::addColumn<bool>("danger");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("normal") << false << false << QColor(0x3D7A5C);
        QTest::newRow("warning") << false << true << QColor(0xC77A12);
        QTest::newRow("danger") << true << false << QColor(0xD32F2F);
        // Danger wins when both flags are set.
        QTest::newRow("both") << true << true << QColor(0xD32F2F);
    }
    void heroCardColour()
    {
        QFETCH(bool, danger);
        QFETCH(bool, warning);
        QFETCH(QColor, colour);
        CarteHeros card(QStringLiteral("Ventes du jour"), QStringLiteral("125 000 FCFA"), {},
            appIcon(AppIcon::calendar, Qt::white), danger, warning);
        card.resize(360, 130);
        // One pixel near the top left corner stands for the background. Each channel may differ by
        // up to 11: for the normal card's red of 61, 50 to 72 passes. Green alone, 47 against 122,
        // keeps danger and warning apart.
        const QColor corner = card.grab().toImage().pixelColor(20, 3);
        QVERIFY2(qAbs(corner.red() - colour.red()) < 12 && qAbs(corner.green() - colour.green()) < 12
                && qAbs(corner.blue() - colour.blue()) < 12,
            qPrintable(corner.name()));
    }

    void tooWideFiguresAreDrawnSmaller()
    {
        ScreenHarness harness(QSize(360, 400));
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* hero
            = new CarteHeros(QStringLiteral("Reste à encaisser"), QStringLiteral("123 456 789 012 FCFA"), {}, QIcon());
        auto* balance = new PanneauSolde(QStringLiteral("Solde dû"), QStringLiteral("98 765 432 100 000 FCFA"), true);
        auto* small = new PanneauSolde(QStringLiteral("Solde"), QStringLiteral("0 FCFA"), false);
        layout->addWidget(hero);
        layout->addWidget(balance);
        layout->addWidget(small);
        layout->addStretch();
        harness.show(page);
        // The font itself keeps its full size; only the size used for drawing shrinks to the width
        // available.
        for (TexteAjuste* figure : { hero->valueText(), balance->amountText() }) {
            QVERIFY2(figure->drawnPixelSize() < figure->font().pixelSize(),
                qPrintable(QStringLiteral("%1 %2 %3")
                               .arg(figure->width())
                               .arg(figure->drawnPixelSize())
                               .arg(figure->window()->width())));
            QFont drawn = figure->font();
            // QFont takes whole pixels, so the fraction is dropped before measuring; the extra
            // pixel below allows for rounding.
            drawn.setPixelSize(int(figure->drawnPixelSize()));
            QVERIFY(QFontMetrics(drawn).horizontalAdvance(figure->text()) <= figure->width() + 1);
            // The height stays that of the full font, so a shrunken figure does not move its
            // neighbours.
            QCOMPARE(figure->height(), QFontMetrics(figure->font()).height());
        }
        // A short amount fits and is drawn at its full 28 px.
        QCOMPARE(small->amountText()->drawnPixelSize(), qreal(28));
    }

    void amountLineKeepsTheAmountWithinSixtyPercent()
    {
        ScreenHarness harness(QSize(400, 300));
        auto* line = new LigneMontant(QStringLiteral("Total"), QStringLiteral("1 250 000 000 000 000 000 FCFA"),
            QStringLiteral("3 articles"), true);
        harness.show(line);
        QVERIFY(line->amountLabel()->width() <= line->width() * 6 / 10);
        QVERIFY(line->amountLabel()->x() + line->amountLabel()->width() <= line->width());
    }

    void formActionBarShowsTheErrorAboveTheAction()
    {
        ScreenHarness harness(QSize(900, 300));
        auto* button = new LoadingFilledButton(QStringLiteral("Créer"), [] {});
        auto* bar = new FormActionBar(button);
        harness.show(bar);
        QVERIFY(!bar->errorText()->isVisible());
        bar->setErrorMessage(QStringLiteral("Serveur injoignable."));
        harness.settle();
        QVERIFY(bar->errorText()->isVisible());
        // At least 12 px must lie between the bottom of the error and the top of the button.
        QVERIFY(bar->errorText()->y() + bar->errorText()->height() + 12 <= button->y());
        // The button does not stretch across the 900 px window.
        QCOMPARE(button->width(), 560);
    }

    void snackBarWithActionStaysSixSecondsByDefault()
    {
        int seen = 0;
        const SnackBar bar = snackBarAvecAction(
            QStringLiteral("Votre bilan du soir est arrivé."), QStringLiteral("Voir"), [&] { ++seen; });
        QCOMPARE(bar.durationMs, 6000);
        QCOMPARE(bar.actionLabel, QStringLiteral("Voir"));
        bar.action();
        QCOMPARE(seen, 1);
        // A fourth argument replaces the default duration.
        QCOMPARE(snackBarAvecAction(QString(), QString(), {}, 8000).durationMs, 8000);
    }

    // A wrapping label remembers its height at the widths a layout asks for: after any change of its text, font,
    // wrapping or margins, it measures what a label made afresh measures.
    void aStyledLabelMeasuresAsAFreshLabelThroughItsChanges()
    {
        QLabel* label = styledLabel(QStringLiteral("Riz parfumé"), TextRole::bodyLarge);
        // The label has no parent here, so this pointer is what frees it.
        const std::unique_ptr<QLabel> owner(label);
        // The reference measurement: a new QLabel has no remembered height. It copies the
        // properties that the steps below change and that affect the height; a step changing
        // another such property needs it copied here as well.
        const auto fresh = [label](int width) {
            QLabel same(label->text());
            same.setTextFormat(label->textFormat());
            same.setWordWrap(label->wordWrap());
            same.setFont(label->font());
            same.setContentsMargins(label->contentsMargins());
            same.setMargin(label->margin());
            same.setIndent(label->indent());
            return same.heightForWidth(width);
        };
        const QString longName = QStringLiteral("Crème fraîche épaisse de la ferme, pot de 50 cl, lot de trois");
        // The steps build on one another: the margin, for instance, is measured with the long
        // text, the larger font and the contents margins still in place. Changing their order
        // changes what is measured.
        const QList<std::pair<QString, std::function<void()>>> changes {
            { QStringLiteral("as built"), [] {} },
            { QStringLiteral("a longer text"), [&] { label->setText(longName); } },
            { QStringLiteral("a larger font"), [&] { label->setFont(AppTypography::font(TextRole::headlineSmall)); } },
            { QStringLiteral("contents margins"), [&] { label->setContentsMargins(10, 20, 10, 20); } },
            { QStringLiteral("a margin"), [&] { label->setMargin(6); } },
            { QStringLiteral("an indent"), [&] { label->setIndent(30); } },
            { QStringLiteral("no wrapping"), [&] { label->setWordWrap(false); } },
            { QStringLiteral("wrapping again, a short text"),
                [&] {
                    label->setWordWrap(true);
                    label->setText(QStringLiteral("Sel"));
                } },
        };
        int nearWidthsAsked = 0;
        for (const auto& [what, change] : changes) {
            change();
            // 400 and 120 come twice, so that a remembered height is asked for again after other
            // widths.
            QList<int> widths { 400, 120, 60, 400, 120 };
            // A pixel apart where the text wraps onto one more line, asked in turn: a height remembered for a
            // width near the one asked is not its height.
            for (int wider = 400; wider > 20 && widths.size() == 5; --wider) {
                // Looks downwards from 400 for the first width where one pixel less changes the
                // height. If 300 and 299 differ, it asks 300, 299, 300, 299 and 301. The list then
                // holds 10 widths, which ends the search; a text that never wraps adds none.
                if (fresh(wider) != fresh(wider - 1)) {
                    widths += { wider, wider - 1, wider, wider - 1, wider + 1 };
                    ++nearWidthsAsked;
                }
            }
            for (const int width : widths)
                QVERIFY2(label->heightForWidth(width) == fresh(width),
                    qPrintable(what + QStringLiteral(" at %1 px").arg(width)));
        }
        // Five of the eight steps at least must have found such a pair, or the neighbouring widths
        // would have gone largely untested without any failure.
        QVERIFY(nearWidthsAsked >= 5);
    }
};

QUARNET_TEST(TestSharedComponents)

} // namespace tst_shared_components

#include "tst_shared_components.moc"
