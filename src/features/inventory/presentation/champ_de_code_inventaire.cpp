/*
 * Turns what a scanner or a keyboard types into one codeLu signal per code: surTexteChange()
 * starts the timer when the detector accepts the text, and the timer, Enter and the button all end
 * in valider().
 */
#include "features/inventory/presentation/champ_de_code_inventaire.h"

#include "design/app_icons.h"
#include "design/app_theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

ChampDeCodeInventaire::ChampDeCodeInventaire(Clock& clock, const QString& hintDuBouton, QWidget* parent)
    : QWidget(parent), m_detecteur(clock), m_minuterie(clock.createTimer(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit;
    m_edit->setObjectName(QStringLiteral("champ-de-code"));
    m_edit->setPlaceholderText(QStringLiteral("Scanner ou saisir un code-barres"));
    m_edit->setAccessibleName(QStringLiteral("Scanner ou saisir un code-barres"));
    m_edit->addAction(appIcon(AppIcon::qrCode, AppColors::onSurfaceVariant), QLineEdit::LeadingPosition);
    row->addWidget(m_edit, 1);
    m_bouton = new QToolButton;
    m_bouton->setObjectName(QStringLiteral("valider-le-code"));
    m_bouton->setIcon(appIcon(AppIcon::search, AppColors::primary));
    m_bouton->setToolTip(hintDuBouton);
    m_bouton->setAccessibleName(hintDuBouton);
    row->addWidget(m_bouton);
    m_minuterie->setSingleShot(true);
    connect(m_minuterie, &ClockTimer::timeout, this, [this] { valider(); });
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { surTexteChange(text); });
    connect(m_edit, &QLineEdit::returnPressed, this, [this] { valider(); });
    connect(m_bouton, &QToolButton::clicked, this, [this] { valider(); });
}

void ChampDeCodeInventaire::reprendreLeFocus()
{
    m_edit->setFocus();
}

void ChampDeCodeInventaire::surTexteChange(const QString& text)
{
    // Stopped at each change, so the delay runs from the last character: changes at 0, 20 and 40
    // ms validate at 190 ms, provided the detector accepts the last one.
    m_minuterie->stop();
    if (m_detecteur.texteChange(text))
        m_minuterie->start(delaiDuScanMs);
}

void ChampDeCodeInventaire::valider()
{
    m_minuterie->stop();
    const QString code = m_edit->text().trimmed();
    if (code.isEmpty())
        return;
    // Reset by hand, since clearing with signals blocked does not reach surTexteChange(), which
    // would otherwise hand the empty text to the detector.
    m_detecteur.reinitialiser();
    {
        QSignalBlocker block(m_edit);
        m_edit->clear();
    }
    // Emitted last, from a copy, so a slot finds the field already empty and can focus it.
    emit codeLu(code);
}

#include "moc_champ_de_code_inventaire.cpp"
