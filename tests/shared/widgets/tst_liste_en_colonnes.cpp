#include "screen_test.h"
#include "shared/widgets/liste_en_colonnes.h"
#include "test_registry.h"
#include "thumb_drag.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <limits>

namespace tst_liste_en_colonnes {

namespace {

// Rows of seven heights, mixed along the list, and taller in the last twentieth of each thousand: the end of a
// list is not what its top made the estimate.
int heightOf(int index)
{
    return 30 + (index * 37 % 7) * 15 + (index % 1000 >= 950 ? 60 : 0);
}

QLabel* itemLabel(int index)
{
    auto* label = new QLabel(QString::number(index));
    label->setObjectName(QStringLiteral("item-%1").arg(index));
    label->setFixedHeight(heightOf(index));
    return label;
}

// An item drawn in the list's view, in the view's coordinates.
struct Shown
{
    int index;
    int top;
    int bottom;
    bool operator==(const Shown&) const = default;
};

QList<Shown> shown(const ListeEnColonnes* list)
{
    QList<Shown> items;
    const QRect view = list->viewport()->rect();
    for (const QWidget* item : list->viewport()->findChildren<QWidget*>(QRegularExpression("^item-\\d+$"))) {
        const QRect at(item->mapTo(list->viewport(), QPoint(0, 0)), item->size());
        if (item->isVisible() && at.intersects(view))
            items.append({ item->objectName().mid(5).toInt(), at.top(), at.bottom() + 1 });
    }
    std::sort(items.begin(), items.end(), [](const Shown& a, const Shown& b) { return a.top < b.top; });
    return items;
}

// The first and the last item drawn; item -1 when none is.
Shown firstOf(const QList<Shown>& items)
{
    return items.value(0, { -1, 0, 0 });
}

Shown lastOf(const QList<Shown>& items)
{
    return items.value(items.size() - 1, { -1, 0, 0 });
}

int topOf(const ListeEnColonnes* list, int index)
{
    for (const Shown& item : shown(list))
        if (item.index == index)
            return item.top;
    return std::numeric_limits<int>::min();
}

// The items drawn follow one another, one a row: each the next one, starting where the one above ends.
bool followOneAnother(const QList<Shown>& items)
{
    for (qsizetype i = 1; i < items.size(); ++i) {
        if (items.at(i).index != items.at(i - 1).index + 1 || items.at(i).top != items.at(i - 1).bottom) {
            qWarning("item %d at %d follows item %d ending at %d", items.at(i).index, items.at(i).top,
                items.at(i - 1).index, items.at(i - 1).bottom);
            return false;
        }
    }
    return !items.isEmpty();
}

// A list of `count` items, one a row, in a window of `size`.
struct ListShown
{
    ScreenHarness harness;
    ListeEnColonnes* list;

    explicit ListShown(int count, ListeEnColonnes::Options options = {}, QSize size = QSize(400, 600)) : harness(size)
    {
        options.minColumn = std::numeric_limits<int>::max();
        list = new ListeEnColonnes(count, itemLabel, options);
        harness.show(list);
    }

    QScrollBar* bar() const { return list->verticalScrollBar(); }
    // Item widgets alive, shown or not, once deletions are done.
    qsizetype alive() const
    {
        harness.settle();
        return list->viewport()->findChildren<QWidget*>(QRegularExpression("^item-\\d+$")).size();
    }
    void press(Qt::Key key) const
    {
        QTest::keyClick(list, key);
        harness.settle();
    }
};

} // namespace

class TestListeEnColonnes : public QObject
{
    Q_OBJECT
private slots:
    void cutsItemsIntoRowsWithItsHeaderAndFooter()
    {
        ScreenHarness harness(QSize(1600, 720));
        ListeEnColonnes::Options options;
        options.header = new QLabel(QStringLiteral("En-tête"));
        options.footer = new QLabel(QStringLiteral("Pied"));
        options.spacing = 8;
        auto* list = new ListeEnColonnes(
            7, [](int i) { return new QLabel(QStringLiteral("Article %1").arg(i + 1)); }, options);
        harness.show(list);
        QCOMPARE(list->columnCount(), 3);
        QCOMPARE(list->lineCount(), 5);
        const QList<QWidget*> last = list->rowItems(2);
        QCOMPARE(last.size(), 3);
        QCOMPARE(qobject_cast<QLabel*>(last.at(0))->text(), QStringLiteral("Article 7"));
        QVERIFY(!last.at(1) && !last.at(2));
        const QList<QWidget*> first = list->rowItems(0);
        QCOMPARE(first.at(0)->width(), first.at(1)->width());
        QCOMPARE(first.at(1)->x() - first.at(0)->x() - first.at(0)->width(), 8);
        const auto top = [list](const QWidget* widget) { return widget->mapTo(list->viewport(), QPoint()).y(); };
        QCOMPARE(top(first.at(0)), options.header->geometry().bottom() + 1);
        QCOMPARE(top(options.footer), top(last.at(0)) + last.at(0)->height());
        harness.resize(500);
        QCOMPARE(list->columnCount(), 1);
        QCOMPARE(list->lineCount(), 9);
    }

    // Cards of one, two and three lines side by side: each keeps its own height, the row's cards share their
    // top, and the next row starts under the tallest.
    void aRowsItemsKeepTheirOwnHeightsAtItsTop()
    {
        ScreenHarness harness(QSize(1200, 720));
        ListeEnColonnes::Options options;
        options.rowSpacing = 8;
        auto* list = new ListeEnColonnes(
            6,
            [](int i) {
                QStringList lines;
                for (int line = 0; line <= (i * 2) % 3; ++line)
                    lines.append(QStringLiteral("Ligne %1 de l’article %2").arg(line + 1).arg(i + 1));
                auto* card = new QLabel(lines.join(u'\n'));
                card->setStyleSheet(QStringLiteral("QLabel { border: 1px solid grey; padding: 6px; }"));
                return card;
            },
            options);
        harness.show(list);
        QCOMPARE(list->columnCount(), 3);
        const QList<QWidget*> first = list->rowItems(0);
        const QList<QWidget*> second = list->rowItems(1);
        QCOMPARE(first.size(), 3);
        const auto top = [list](const QWidget* widget) { return widget->mapTo(list->viewport(), QPoint()).y(); };
        int tallest = 0;
        for (const QWidget* card : first) {
            QCOMPARE(card->height(), card->sizeHint().height());
            QCOMPARE(top(card), top(first.at(0)));
            tallest = qMax(tallest, card->height());
        }
        QVERIFY(first.at(0)->height() < first.at(1)->height() && first.at(1)->height() > first.at(2)->height());
        for (const QWidget* card : second)
            QCOMPARE(top(card), top(first.at(0)) + tallest + 8);
    }

    // The thumb dragged to the end of 100,000 rows, then to the middle, as a mouse does: a screenful of rows
    // exists at each place, the last ones at the bottom of the view, in order and touching.
    void theThumbDraggedAnywhereBuildsAScreenful()
    {
        ListShown t(100'000);
        dragThumb(t.bar(), 1, 16, [&](const std::function<void()>& event) {
            event();
            t.harness.settle();
        });
        const QList<Shown> end = shown(t.list);
        QVERIFY(followOneAnother(end));
        QCOMPARE(lastOf(end).index, 99'999);
        QCOMPARE(lastOf(end).bottom, t.list->viewport()->height());
        QVERIFY2(t.alive() <= 2 * end.size() + 10, qPrintable(QString::number(t.alive())));
        QCOMPARE(t.alive(), qsizetype(t.list->builtItemCount()));

        dragThumb(t.bar(), 0.5);
        t.harness.settle();
        const QList<Shown> middle = shown(t.list);
        QVERIFY(followOneAnother(middle));
        QVERIFY2(firstOf(middle).index > 40'000 && lastOf(middle).index < 60'000,
            qPrintable(QString::number(firstOf(middle).index)));
        QVERIFY2(t.alive() <= 2 * middle.size() + 10, qPrintable(QString::number(t.alive())));
    }

    // Rows of different heights under a header and over a footer, a page at a time to the end and back: every
    // row is seen each way, touching the next, and the top shows again what it showed.
    void pagedToTheEndAndBackShowsEveryRowInOrder()
    {
        ListeEnColonnes::Options options;
        auto* header = new QLabel(QStringLiteral("En-tête"));
        header->setFixedHeight(50);
        auto* footer = new QLabel(QStringLiteral("Pied"));
        footer->setFixedHeight(40);
        options.header = header;
        options.footer = footer;
        options.padding = QMargins(0, 10, 0, 10);
        ListShown t(2000, options);
        const QList<Shown> top = shown(t.list);
        QCOMPARE(firstOf(top), (Shown { 0, 60, 60 + heightOf(0) }));

        for (const Qt::Key key : { Qt::Key_PageDown, Qt::Key_PageUp }) {
            QSet<int> seen;
            for (const Shown& item : shown(t.list))
                seen.insert(item.index);
            for (int step = 0; step < 2000; ++step) {
                t.press(key);
                const QList<Shown> items = shown(t.list);
                QVERIFY(followOneAnother(items));
                for (const Shown& item : items)
                    seen.insert(item.index);
                if (t.bar()->value() == (key == Qt::Key_PageDown ? t.bar()->maximum() : 0))
                    break;
            }
            QCOMPARE(seen.size(), 2000);
            if (key == Qt::Key_PageDown) {
                QCOMPARE(lastOf(shown(t.list)).index, 1999);
                QCOMPARE(footer->geometry().bottom() + 1, t.list->viewport()->height() - 10);
                QCOMPARE(footer->y(), lastOf(shown(t.list)).bottom);
            }
        }
        QCOMPARE(shown(t.list), top);
        QCOMPARE(header->y(), 10);
    }

    // Rows above the first one in view measured at other heights (grown here): that row stays where it is.
    void theFirstRowInViewStaysWhenRowsAboveItAreMeasuredAgain()
    {
        ListShown t(1000);
        t.bar()->setValue(t.bar()->maximum() / 2);
        t.harness.settle();
        const Shown kept = firstOf(shown(t.list));
        int grown = 0;
        for (QWidget* item : t.list->viewport()->findChildren<QWidget*>(QRegularExpression("^item-\\d+$"))) {
            if (item->isVisible() && item->mapTo(t.list->viewport(), QPoint(0, item->height())).y() <= 0) {
                item->setFixedHeight(item->height() + 25);
                ++grown;
            }
        }
        QVERIFY(grown > 0);
        t.harness.settle();
        QCOMPARE(topOf(t.list, kept.index), kept.top);
        QVERIFY(followOneAnother(shown(t.list)));
    }

    // A new item count keeps the item at the top where it was when asked, else goes back to the top; the same
    // whether the rows are built again or refilled.
    void aNewItemCountKeepsThePlaceWhenAsked_data()
    {
        QTest::addColumn<bool>("refilled");
        QTest::newRow("built again") << false;
        QTest::newRow("refilled") << true;
    }
    void aNewItemCountKeepsThePlaceWhenAsked()
    {
        QFETCH(bool, refilled);
        ListeEnColonnes::Options options;
        if (refilled) {
            options.refill = [](QWidget* item, int i) {
                item->setObjectName(QStringLiteral("item-%1").arg(i));
                item->setFixedHeight(heightOf(i));
            };
            options.park = [](QWidget* item) { item->setObjectName(QString()); };
        }
        ListShown t(3000, options);
        t.bar()->setValue(t.bar()->maximum() / 3);
        t.harness.settle();
        const Shown kept = shown(t.list).value(1, { -1, 0, 0 });
        t.list->setItemCount(3000);
        t.harness.settle();
        QCOMPARE(topOf(t.list, kept.index), kept.top);
        QVERIFY(followOneAnother(shown(t.list)));

        t.list->setItemCount(2500, ListeEnColonnes::Scroll::toTop);
        t.harness.settle();
        QCOMPARE(firstOf(shown(t.list)), (Shown { 0, 0, heightOf(0) }));
        QVERIFY(followOneAnother(shown(t.list)));
        QVERIFY(t.alive() <= 2 * shown(t.list).size() + 10);
    }

    void endHomeAndPageDown()
    {
        ListShown t(5000);
        t.press(Qt::Key_End);
        QCOMPARE(lastOf(shown(t.list)).index, 4999);
        QCOMPARE(lastOf(shown(t.list)).bottom, t.list->viewport()->height());
        QVERIFY(followOneAnother(shown(t.list)));
        QVERIFY(t.alive() <= 2 * shown(t.list).size() + 10);

        t.press(Qt::Key_Home);
        QCOMPARE(firstOf(shown(t.list)), (Shown { 0, 0, heightOf(0) }));

        // The row across the view's bottom edge goes up a page, exactly.
        const int height = t.list->viewport()->height();
        const Shown edge = lastOf(shown(t.list));
        QVERIFY(edge.bottom > height);
        t.press(Qt::Key_PageDown);
        QCOMPARE(topOf(t.list, edge.index), edge.top - height);
        QVERIFY(followOneAnother(shown(t.list)));
    }

    // A taller window shows more rows, touching, from the same top.
    void aTallerWindowFillsItsHeight()
    {
        ListShown t(5000);
        t.bar()->setValue(t.bar()->maximum() / 2);
        t.harness.settle();
        QVERIFY(!shown(t.list).isEmpty());
        const Shown first = firstOf(shown(t.list));
        t.harness.resize(400, 1400);
        const QList<Shown> items = shown(t.list);
        QVERIFY(followOneAnother(items));
        QCOMPARE(firstOf(items), first);
        QVERIFY(followOneAnother(items));
        QVERIFY(lastOf(items).bottom >= t.list->viewport()->height());
        QVERIFY(t.alive() <= 2 * items.size() + 10);
    }

    // The row holding the keyboard focus is not deleted under the user while the list scrolls away; once the
    // focus has left it, it goes like any other.
    void theRowWithTheFocusStaysWhileItHasIt()
    {
        ScreenHarness harness(QSize(400, 600));
        ListeEnColonnes::Options options;
        options.minColumn = std::numeric_limits<int>::max();
        auto* list = new ListeEnColonnes(
            5000,
            [](int i) -> QWidget* {
                if (i != 2)
                    return itemLabel(i);
                auto* field = new QLineEdit;
                field->setObjectName(QStringLiteral("saisie"));
                return field;
            },
            options);
        harness.show(list);
        QPointer<QLineEdit> field = list->findChild<QLineEdit*>(QStringLiteral("saisie"));
        QVERIFY(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("12"));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        harness.settle();
        QVERIFY(field);
        QVERIFY(field->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("12"));
        QVERIFY(!list->viewport()->rect().intersects(QRect(field->mapTo(list->viewport(), QPoint()), field->size())));

        list->setFocus();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() - 200);
        harness.settle();
        QVERIFY(!field);
    }

    // Tab from field to field down the list: each field reached is brought into view.
    void tabBringsTheFieldItReachesIntoView()
    {
        ScreenHarness harness(QSize(400, 600));
        ListeEnColonnes::Options options;
        options.minColumn = std::numeric_limits<int>::max();
        auto* list = new ListeEnColonnes(
            500,
            [](int i) {
                auto* field = new QLineEdit(QString::number(i));
                field->setObjectName(QStringLiteral("item-%1").arg(i));
                return field;
            },
            options);
        harness.show(list);
        list->findChild<QLineEdit*>(QStringLiteral("item-0"))->setFocus();
        for (int i = 1; i <= 30; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            harness.settle();
            const QWidget* reached = QApplication::focusWidget();
            QCOMPARE(reached->objectName(), QStringLiteral("item-%1").arg(i));
            const QRect at(reached->mapTo(list->viewport(), QPoint()), reached->size());
            QVERIFY2(list->viewport()->rect().contains(at), qPrintable(QString::number(i)));
        }
    }

    // A refilled list keeps the items it built, gives them their new index, and builds or drops only the rest;
    // told where to park them, it keeps the rest hidden for a longer list instead of dropping them.
    void refillsTheItemsItBuilt_data()
    {
        QTest::addColumn<bool>("parking");
        QTest::addColumn<int>("builtWhenLonger");
        QTest::newRow("dropped") << false << 11;
        QTest::newRow("parked") << true << 8;
    }
    void refillsTheItemsItBuilt()
    {
        QFETCH(bool, parking);
        QFETCH(int, builtWhenLonger);
        ScreenHarness harness(QSize(1600, 720));
        QStringList names { "a", "b", "c", "d", "e", "f", "g" };
        ListeEnColonnes::Options options;
        options.refill = [&](QWidget* item, int i) { qobject_cast<QLabel*>(item)->setText(names.at(i)); };
        QList<QWidget*> parked;
        if (parking)
            options.park = [&](QWidget* item) {
                QVERIFY(!item->isVisible());
                parked << item;
            };
        int built = 0;
        auto* list = new ListeEnColonnes(
            int(names.size()),
            [&](int i) {
                ++built;
                return new QLabel(names.at(i));
            },
            options);
        harness.show(list);
        QCOMPARE(built, 7);
        auto texts = [&] {
            QStringList out;
            for (int row = 0; row < list->lineCount(); ++row) {
                for (QWidget* item : list->rowItems(row))
                    out << (item ? qobject_cast<QLabel*>(item)->text() : QStringLiteral("-"));
            }
            return out;
        };
        QWidget* first = list->rowItems(0).at(0);

        names = { "x", "y", "z", "w" };
        list->setItemCount(int(names.size()));
        harness.settle();
        QCOMPARE(built, 7);
        QCOMPARE(list->rowItems(0).at(0), first);
        QCOMPARE(texts(), (QStringList { "x", "y", "z", "w", "-", "-" }));
        QCOMPARE(list->builtItemCount(), 4);
        QCOMPARE(parked.size(), parking ? 3 : 0);

        names = { "1", "2", "3", "4", "5", "6", "7", "8" };
        list->setItemCount(int(names.size()));
        harness.settle();
        QCOMPARE(built, builtWhenLonger);
        QCOMPARE(texts(), (QStringList { "1", "2", "3", "4", "5", "6", "7", "8", "-" }));
        QVERIFY(list->rowItems(2).at(1)->isVisible());

        list->setItemCount(0);
        harness.settle();
        QCOMPARE(list->lineCount(), 0);
        QCOMPARE(list->builtItemCount(), 0);
    }
};

QUARNET_TEST(TestListeEnColonnes)

} // namespace tst_liste_en_colonnes

#include "tst_liste_en_colonnes.moc"
