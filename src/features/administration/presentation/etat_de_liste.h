#pragma once

#include "shared/widgets/position_de_defilement.h"

#include <QMargins>
#include <QWidget>

class QVBoxLayout;

// The body of a list screen, in one of three states: a progress indicator, a centred text, or the
// scrolling list. Each state replaces the one before.
class EtatDeListe : public QWidget
{
    Q_OBJECT
public:
    explicit EtatDeListe(QWidget* parent = nullptr);

    void montrerChargement();
    void montrerMessage(const QString& text, const QString& objectName);
    // An empty scrolling column with these margins, at the position the last list was left; the caller
    // fills it.
    QVBoxLayout* montrerListe(const QString& objectName, const QMargins& margins);

private:
    void remplacer(QWidget* content);

    QVBoxLayout* m_layout;
    QWidget* m_content = nullptr;
    PositionDeDefilement m_position;
};
