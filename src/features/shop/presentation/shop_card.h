#pragma once

#include "features/shop/domain/shop.h"

#include <QFrame>

class QMenu;

// One shop in the switcher: its colour stripe and initial (a lock once closed), its name, currency and
// state; the owner's options menu, a chevron for others.
class ShopCard : public QFrame
{
    Q_OBJECT
public:
    ShopCard(const Shop& shop, bool owner, QWidget* parent = nullptr);

    // The owner's options menu, none for other roles.
    QMenu* options() const { return m_options; }

signals:
    void touchee();
    // "renommer", "fermer" or "rouvrir".
    void optionChoisie(const QString& option);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    bool m_closed;
    QMenu* m_options = nullptr;
};

// The card that opens the view of every shop at once.
class ConsolidatedShopsCard : public QWidget
{
    Q_OBJECT
public:
    // `openShops`: the shops of the list that are not closed.
    explicit ConsolidatedShopsCard(int openShops, QWidget* parent = nullptr);

    static QString sousTitre(int openShops);

signals:
    void touchee();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
