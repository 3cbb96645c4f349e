#pragma once

#include "shared/widgets/boite_bornee.h"

// A row of at most `maxWidth` at the leading edge.
class LigneBornee : public BoiteBornee
{
    Q_OBJECT
public:
    explicit LigneBornee(QWidget* content, int maxWidth = 560, QWidget* parent = nullptr);
};
