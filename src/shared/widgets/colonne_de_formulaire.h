#pragma once

#include "shared/widgets/boite_bornee.h"

// A form in a centred column of at most `maxWidth` (560 for forms).
class ColonneDeFormulaire : public BoiteBornee
{
    Q_OBJECT
public:
    explicit ColonneDeFormulaire(QWidget* content, int maxWidth = 560, QWidget* parent = nullptr);
};
