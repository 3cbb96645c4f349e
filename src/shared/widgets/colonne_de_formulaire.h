#pragma once

#include "shared/widgets/boite_bornee.h"

class QScrollArea;

// A form in a centred column of at most `maxWidth` (560 for forms).
class ColonneDeFormulaire : public BoiteBornee
{
    Q_OBJECT
public:
    explicit ColonneDeFormulaire(QWidget* content, int maxWidth = 560, QWidget* parent = nullptr);

    // The form's column in a frameless area that scrolls when the form is taller than the screen.
    static QScrollArea* defilante(QWidget* content, int maxWidth = 560);
};
