#include "shared/widgets/capture_de_douchette.h"

#include "shared/widgets/navigator.h"

#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>
#include <utility>

namespace {

// One character a scanner types: printable, not a blank, with no shortcut modifier, and not a held key's
// repetition (which comes as fast as a scanner).
bool caractereDeCode(const QKeyEvent* key)
{
    if (key->isAutoRepeat() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace();
}

// A field where what is typed, a code included, is written.
bool takesText(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    return qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget)
        || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool toucheDeValidation(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Shift and the like come between a scanner's characters (its capitals) and end nothing.
bool toucheDeModification(const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        return true;
    default:
        return false;
    }
}

} // namespace

CaptureDeDouchette::CaptureDeDouchette(
    QWidget* ecran, QWidget* champDuLecteur, std::function<void(QString)> codeLu, Clock& clock, bool underItsOverlays)
    : QObject(ecran),
      m_ecran(ecran),
      m_champ(champDuLecteur),
      m_codeLu(std::move(codeLu)),
      m_detecteur(clock),
      m_underItsOverlays(underItsOverlays)
{
    m_fin = clock.createTimer(this);
    m_fin->setSingleShot(true);
    connect(m_fin, &ClockTimer::timeout, this, [this] { terminer(); });
    QCoreApplication::instance()->installEventFilter(this);
}

CaptureDeDouchette::~CaptureDeDouchette() = default;

bool CaptureDeDouchette::concerne(QObject* watched) const
{
    if (!m_ecran)
        return false;
    QWidget* fenetre = m_ecran->window();
    // Only the first delivery: a key that the focused widget ignores travels on to its parents.
    QWidget* focus = fenetre->focusWidget();
    if (!Navigator::estRegarde(m_ecran)) {
        // Over the screen, a question whose field takes the code (an IMEI, say) answers with it.
        if (!m_underItsOverlays || !Navigator::isUnderItsOverlays(m_ecran) || takesText(focus))
            return false;
    }
    if (focus && focus->isVisible())
        return watched == focus && focus != m_champ;
    return watched == fenetre;
}

bool CaptureDeDouchette::eventFilter(QObject* watched, QEvent* event)
{
    if (m_rend || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (!concerne(watched))
        return false;
    return retient(watched, key);
}

bool CaptureDeDouchette::retient(QObject* watched, QKeyEvent* key)
{
    if (key->type() == QEvent::KeyRelease) {
        // A held key's release follows it.
        if (m_texte.isEmpty() || !caractereDeCode(key))
            return false;
        m_retenues.push_back({ watched, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone())) });
        return true;
    }
    if (!caractereDeCode(key)) {
        if (m_texte.isEmpty() || toucheDeModification(key))
            return false;
        // The scanner's Enter ends its code; after typing, the held keys go first and this key after them.
        const bool fin = m_rafale && toucheDeValidation(key);
        terminer();
        return fin;
    }
    const QString caractere = key->text();
    if (m_texte.isEmpty())
        m_detecteur.reinitialiser();
    bool rafale = m_detecteur.texteChange(m_texte + caractere);
    if (!m_texte.isEmpty() && !m_detecteur.rapide()) {
        // A pause: the run before is over and this key starts another.
        terminer();
        m_detecteur.reinitialiser();
        rafale = m_detecteur.texteChange(caractere);
    }
    m_texte += caractere;
    m_rafale = m_rafale || rafale;
    m_retenues.push_back({ watched, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key->clone())) });
    m_fin->start(int(DetecteurDeDouchette::kIntervalleMaxMs) + 1);
    return true;
}

void CaptureDeDouchette::terminer()
{
    m_fin->stop();
    const QString texte = std::exchange(m_texte, QString());
    std::vector<ToucheRetenue> retenues = std::exchange(m_retenues, {});
    if (std::exchange(m_rafale, false)) {
        m_codeLu(texte);
        return;
    }
    m_rend = true;
    for (const ToucheRetenue& touche : retenues)
        if (touche.cible)
            QCoreApplication::sendEvent(touche.cible, touche.evenement.get());
    m_rend = false;
}

#include "moc_capture_de_douchette.cpp"
