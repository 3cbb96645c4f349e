#pragma once

#include "shared/widgets/navigator.h"
#include "shared/widgets/question_avant_de_quitter.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QWidget>
#include <optional>

class LoadingFilledButton;
class QPointingDevice;
class QToolButton;

// One pen movement, from touch-down to release, in units of the signing frame.
using TraitDeSignature = QList<QPointF>;

// The pen of the signature, on the screen and in the picture: #1B2A6B, 3 wide, round caps and joins.
QPen pinceauDeSignature();

// The smoothed path of a stroke: quadratic curves through the midpoints, a dot for a single point.
QPainterPath cheminDuTrait(const TraitDeSignature& trait);

// The strokes as a PNG with a transparent background, cut 3 units around the ink and scaled by
// min(1200 / width, 3); none when there is no point at all. Drawn on a worker; an encoding failure throws.
QCoro::Task<std::optional<QByteArray>> signatureEnPng(QList<TraitDeSignature> traits);

// The signing frame: the whole width by min(height, width / 2), centred in the widget, drawn on with one
// pointer at a time (mouse left button, pen or finger). The strokes follow the frame when it is resized.
class CadreDeSignature : public QWidget
{
    Q_OBJECT
public:
    explicit CadreDeSignature(QWidget* parent = nullptr);

    const QList<TraitDeSignature>& traits() const { return m_traits; }
    bool vide() const { return m_traits.isEmpty(); }
    // Both the width and the height of the ink below 24 units.
    bool tropPetite() const;
    void effacer();
    // The frame's rectangle in the widget, and the size the strokes refer to.
    QRectF pave() const { return m_pave; }
    QSizeF taille() const { return m_taille; }
    // Frames painted so far, to check that nothing is repainted without a change.
    int peintures() const { return m_peintures; }

    // Rescales the strokes from the previous frame size to `nouvelle`; a frame squeezed to nothing leaves
    // them (and the size they refer to) as they are, so they come back whole.
    void adapterA(QSizeF nouvelle);

signals:
    void traitsChanges();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Pointeur
    {
        const QPointingDevice* appareil = nullptr;
        int id = 0;
        bool operator==(const Pointeur&) const = default;
    };

    void commencer(Pointeur pointeur, QPointF position);
    void prolonger(Pointeur pointeur, QPointF position);
    void lever(Pointeur pointeur);
    QPointF dansLeCadre(QPointF position) const;
    // Repaints only when the strokes or their number of points changed.
    void rafraichir();

    QList<TraitDeSignature> m_traits;
    QSizeF m_taille;
    QRectF m_pave;
    std::optional<Pointeur> m_pointeur;
    qsizetype m_traitsPeints = -1;
    qsizetype m_pointsPeints = -1;
    int m_peintures = 0;
};

// "Signer à l’écran": the user signs in a frame; closes with the PNG bytes of the signature, or with
// nothing when left without signing (asking first when something was drawn).
class SignaturePadScreen : public QWidget, public QuestionAvantDeQuitter
{
    Q_OBJECT
public:
    explicit SignaturePadScreen(QWidget* parent = nullptr);

    CadreDeSignature* cadre() const { return m_cadre; }

signals:
    // The signature was refused or could not be made; the screen stays.
    void utilisationEchouee();

protected:
    bool aDesModifications() const override;

private:
    QCoro::Task<> utiliser();
    void rafraichirBoutons();
    void message(const QString& texte);

    CadreDeSignature* m_cadre;
    QToolButton* m_effacer;
    LoadingFilledButton* m_utiliser;
    bool m_occupe = false;
};
