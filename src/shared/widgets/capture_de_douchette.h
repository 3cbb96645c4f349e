#pragma once

#include "core/scan/detecteur_de_douchette.h"
#include "core/time/clock.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;
class QWidget;

// Reads a keyboard-wedge scanner wherever the focus is while a screen is on top. The characters typed
// outside the screen's own scanner field are held for the detector's interval: a burst (the detector's
// rule) becomes a read code and reaches no field, while ordinary typing is handed on to where it was
// typed, a moment later. With `underItsOverlays`, also while the screen's own dialogs and sheets stand over
// it: a code read during a question is the screen's to keep, not the question's to swallow, unless the
// question's focused field takes text (the code then answers it).
class CaptureDeDouchette : public QObject
{
    Q_OBJECT
public:
    CaptureDeDouchette(QWidget* ecran, QWidget* champDuLecteur, std::function<void(QString)> codeLu,
        Clock& clock = Clock::system(), bool underItsOverlays = false);
    ~CaptureDeDouchette() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ToucheRetenue
    {
        QPointer<QObject> cible;
        std::unique_ptr<QKeyEvent> evenement;
    };

    // A key that goes to the focused widget of the screen's window while the screen is on top, and not
    // to its scanner field.
    bool concerne(QObject* watched) const;
    bool retient(QObject* watched, QKeyEvent* key);
    // The run is over: a burst is read, typing handed on.
    void terminer();

    QPointer<QWidget> m_ecran;
    QPointer<QWidget> m_champ;
    std::function<void(QString)> m_codeLu;
    DetecteurDeDouchette m_detecteur;
    ClockTimer* m_fin;
    std::vector<ToucheRetenue> m_retenues;
    QString m_texte;
    bool m_rafale = false;
    bool m_rend = false;
    bool m_underItsOverlays = false;
};
