/*
 * Walks the visible widgets under a root and describes, one line per fault, texts that do not fit
 * and widgets lying under a floating button. For a label, button or drop-down, the text is first
 * measured against its own room; clipping by the parents is checked only when that passes, so a
 * widget gives at most one line. The floating button check looks for push buttons that no layout
 * places, then compares visible rectangles in the root's coordinates. Geometry is read as it
 * stands, so the page must be shown and laid out beforehand.
 */
#include "textes_coupes.h"

#include "shared/widgets/texte_ajuste.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolButton>
#include <QtMath>

namespace {

// Rounding of text widths between measuring and drawing.
constexpr int toleranceDeCoupe = 1;

// Builds the label used in each fault line: class, own object name, nearest named ancestor, then
// at most 80 characters of the text, as in "QLabel#total dans panier « 12 »". Names starting with
// "qt_" are passed over because Qt gives them to its internal widgets, such as a scroll area's
// viewport.
QString nomDe(const QWidget* widget, const QString& texte)
{
    QString nom = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        nom += QLatin1Char('#') + widget->objectName();
    for (const QWidget* w = widget->parentWidget(); w && nom.size() < 160; w = w->parentWidget())
        if (!w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"))) {
            nom += QStringLiteral(" dans ") + w->objectName();
            break;
        }
    return nom + QStringLiteral(" « ") + texte.simplified().left(80) + QStringLiteral(" »");
}

// The room and the size a label's text needs in it; none when the label shows no text.
QString labelCoupe(const QLabel* label)
{
    // An empty result means no fault, here and in the other checks.
    if (label->text().isEmpty() || qobject_cast<const TexteAjuste*>(label))
        return {};
    QRect room = label->contentsRect();
    const int marge = label->margin();
    room.adjust(marge, marge, -marge, -marge);
    // With AutoText, QLabel itself chooses by mightBeRichText, so the same test picks the way of
    // measuring that matches the drawing.
    const bool riche = label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    QSize besoin;
    if (riche) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setDefaultFont(label->font());
        document.setHtml(label->text());
        if (label->wordWrap()) {
            // Once wrapped at the room's width, the ideal width exceeds the room only when
            // something in the text cannot be broken, such as one long word.
            document.setTextWidth(room.width());
            besoin = QSize(qCeil(document.idealWidth()), qCeil(document.size().height()));
        } else {
            besoin = document.size().toSize();
        }
    } else {
        int flags = int(label->alignment()) | Qt::TextExpandTabs;
        if (label->wordWrap())
            flags |= Qt::TextWordWrap;
        // The rectangle is far taller than any label so that height never limits the measure.
        // Wrapping breaks between words only: a 150 pixel word in a 120 pixel room still measures
        // 150 and is reported.
        besoin = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text()).size();
    }
    // With the tolerance of 1, a room of 100 accepts 101 and reports 102.
    if (besoin.width() > room.width() + toleranceDeCoupe)
        return QStringLiteral("texte plus large que son label (%1 pour %2)").arg(besoin.width()).arg(room.width());
    if (besoin.height() > room.height() + toleranceDeCoupe)
        return QStringLiteral("texte plus haut que son label (%1 pour %2)").arg(besoin.height()).arg(room.height());
    return {};
}

// A button's text as drawn: "&&" shows one "&", a lone "&" marks the shortcut letter and is not drawn.
QString texteAffiche(const QString& texte)
{
    QString affiche = texte;
    // Pairs are parked as a control character first, otherwise removing the lone "&" would take
    // them too: "Sel && &Poivre" becomes "Sel & Poivre".
    affiche.replace(QLatin1String("&&"), QStringLiteral("\u0001"));
    affiche.remove(QLatin1Char('&'));
    affiche.replace(QChar(0x0001), QLatin1Char('&'));
    return affiche;
}

// Push buttons are measured against the contents rectangle their style returns; the other kinds
// are compared with their own size hint. Only widths are checked.
QString boutonCoupe(const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return {};
    if (auto* push = qobject_cast<const QPushButton*>(button)) {
        QStyleOptionButton option;
        // The widget's own initStyleOption() is protected, so the option is filled by hand. Flat
        // and menu are included because a style may change the contents rectangle for them.
        option.initFrom(push);
        option.text = push->text();
        option.icon = push->icon();
        option.iconSize = push->iconSize();
        if (push->isFlat())
            option.features |= QStyleOptionButton::Flat;
        if (push->menu())
            option.features |= QStyleOptionButton::HasMenu;
        const QRect room = push->style()->subElementRect(QStyle::SE_PushButtonContents, &option, push);
        int besoin = push->fontMetrics().horizontalAdvance(texteAffiche(push->text()));
        // The icon shares the room with the text, with 4 pixels between them: a 60 pixel text and
        // a 16 pixel icon need 80, so a room of 78 is reported.
        if (!push->icon().isNull())
            besoin += push->iconSize().width() + 4;
        if (besoin > room.width() + toleranceDeCoupe)
            return QStringLiteral("texte plus large que son bouton (%1 pour %2)").arg(besoin).arg(room.width());
        return {};
    }
    // An icon-only tool button may carry a text, but does not draw it, so nothing can be cut.
    if (auto* tool = qobject_cast<const QToolButton*>(button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    // Check boxes, radio buttons, tool buttons with a text and the chips drawn by the screens: their own
    // measure of what they need.
    const QSize besoin = button->sizeHint();
    if (besoin.width() > button->width() + toleranceDeCoupe)
        return QStringLiteral("plus étroit que son texte (%1 pour %2)").arg(besoin.width()).arg(button->width());
    return {};
}

// A drop-down's chosen text as drawn: in the room its style gives the text, less a pixel each side.
QString listeCoupee(const QComboBox* combo)
{
    // An editable list shows its text in a line edit, which scrolls, so it is not measured.
    if (combo->isEditable() || combo->currentText().isEmpty())
        return {};
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.editable = false;
    option.frame = combo->hasFrame();
    option.currentText = combo->currentText();
    option.currentIcon = combo->itemIcon(combo->currentIndex());
    option.iconSize = combo->iconSize();
    const QRect room
        = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    int besoin = combo->fontMetrics().horizontalAdvance(combo->currentText()) + 2;
    if (!option.currentIcon.isNull())
        besoin += combo->iconSize().width() + 4;
    if (besoin > room.width() + toleranceDeCoupe)
        return QStringLiteral("texte plus large que sa liste (%1 pour %2)").arg(besoin).arg(room.width());
    return {};
}

// The part of the widget that its parents let show, in the coordinates of `racine`.
QRect partVisible(const QWidget* widget, const QWidget* racine)
{
    // Clips against each ancestor below the root, but not against the root itself. The result is
    // empty for a widget scrolled out of view, and an empty rectangle intersects nothing.
    QRect visible(widget->mapTo(racine, QPoint()), widget->size());
    for (const QWidget* parent = widget->parentWidget(); parent && parent != racine; parent = parent->parentWidget())
        visible &= QRect(parent->mapTo(racine, QPoint()), parent->size());
    return visible;
}

// The widget is cut by one of its parents: one that does not scroll, or a scrolling view that cannot scroll
// the way it is cut.
QString horsDeSonParent(const QWidget* widget, const QWidget* racine)
{
    // Climbs from the widget to the root, which is included as a clipping parent. At each turn the
    // rectangle starts in the child's coordinates and is moved into the parent's.
    QRect visible = widget->rect();
    const QWidget* enfant = widget;
    for (const QWidget* parent = widget->parentWidget(); parent && enfant != racine;
         enfant = parent, parent = parent->parentWidget()) {
        visible.translate(enfant->pos());
        const QRect garde = visible & parent->rect();
        if (garde != visible) {
            // A scroll area clips through its viewport, so the view is the clipping parent's own
            // parent. Each cut direction needs a scroll bar with some range: a cut in width is not
            // excused by a vertical bar.
            const auto* vue = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
            const bool defile = vue && vue->viewport() == parent
                && (garde.isEmpty() // scrolled out of view
                    || ((garde.width() == visible.width() || vue->horizontalScrollBar()->maximum() > 0)
                        && (garde.height() == visible.height() || vue->verticalScrollBar()->maximum() > 0)));
            // For example, a widget 50 wide at x = 80 in a plain parent 100 wide keeps 20 visible
            // and is reported as 20 out of 50.
            if (!defile)
                return QStringLiteral("coupé par %1 (%2×%3 visibles sur %4×%5)")
                    .arg(parent->objectName().isEmpty() ? QString::fromLatin1(parent->metaObject()->className())
                                                        : parent->objectName())
                    .arg(garde.width())
                    .arg(garde.height())
                    .arg(visible.width())
                    .arg(visible.height());
        }
        // Only the part left showing is carried upwards, so outer parents are not blamed for what
        // an inner view has already scrolled away.
        visible = garde;
        if (visible.isEmpty())
            return {}; // scrolled out of view
    }
    return {};
}

} // namespace

QStringList textesCoupes(const QWidget* racine)
{
    QStringList fautes;
    for (const QWidget* widget : racine->findChildren<QWidget*>()) {
        // isVisible() is false while any ancestor is hidden, so a root never shown gives an empty
        // list. Child dialogs are windows of their own and are left out.
        if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0
            || widget->window() != racine->window())
            continue;
        auto* label = qobject_cast<const QLabel*>(widget);
        auto* button = qobject_cast<const QAbstractButton*>(widget);
        auto* combo = qobject_cast<const QComboBox*>(widget);
        if (!label && !button && !combo)
            continue;
        const QString texte = label ? label->text() : button ? button->text() : combo->currentText();
        QString faute = label ? labelCoupe(label) : button ? boutonCoupe(button) : listeCoupee(combo);
        if (faute.isEmpty())
            faute = horsDeSonParent(widget, racine);
        if (!faute.isEmpty())
            fautes << nomDe(widget, texte) + QStringLiteral(" : ") + faute;
    }
    return fautes;
}

namespace {

// Searches nested layouts too; an item that is a widget or a spacer has no layout to descend into.
bool placePar(const QLayout* miseEnPage, const QWidget* widget)
{
    for (int i = 0; i < miseEnPage->count(); ++i) {
        QLayoutItem* item = miseEnPage->itemAt(i);
        if (item->widget() == widget || (item->layout() && placePar(item->layout(), widget)))
            return true;
    }
    return false;
}

// Snack bars pass over everything for a few seconds: they cover nothing for good.
bool dansUnSnackBar(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w->objectName().startsWith(QLatin1String("snack-bar")))
            return true;
    return false;
}

} // namespace

// The parent must have a layout that leaves the button out. A button positioned by hand in a
// parent without any layout does not count as floating.
QList<QWidget*> boutonsFlottants(const QWidget* racine)
{
    QList<QWidget*> flottants;
    for (QPushButton* bouton : racine->findChildren<QPushButton*>()) {
        const QWidget* parent = bouton->parentWidget();
        if (bouton->isVisible() && !bouton->isWindow() && parent && parent->layout()
            && !placePar(parent->layout(), bouton) && !dansUnSnackBar(bouton))
            flottants << bouton;
    }
    return flottants;
}

QStringList couvertsParUnBoutonFlottant(const QWidget* racine)
{
    QStringList fautes;
    // Faults are gathered per pair, so a widget under two floating buttons gives two lines.
    for (const QWidget* flottant : boutonsFlottants(racine)) {
        const QRect zone = partVisible(flottant, racine);
        for (const QWidget* widget : racine->findChildren<QWidget*>()) {
            // A button necessarily overlaps its ancestors and its own children, so both are
            // excluded.
            if (!widget->isVisible() || widget == flottant || flottant->isAncestorOf(widget)
                || widget->isAncestorOf(flottant) || dansUnSnackBar(widget)
                || (!qobject_cast<const QLabel*>(widget) && !qobject_cast<const QAbstractButton*>(widget)))
                continue;
            // Visible parts are compared rather than full geometries, so a label scrolled out of
            // view is not reported.
            const QRect vue = partVisible(widget, racine);
            if (vue.intersects(zone)) {
                auto* label = qobject_cast<const QLabel*>(widget);
                // The filter above leaves only labels and abstract buttons, so a widget that is
                // not a label can be cast to a button without a null check.
                fautes << nomDe(widget, label ? label->text() : qobject_cast<const QAbstractButton*>(widget)->text())
                        + QStringLiteral(" : sous le bouton flottant ")
                        + nomDe(flottant, static_cast<const QPushButton*>(flottant)->text());
            }
        }
    }
    return fautes;
}
