#pragma once

#include <QFrame>

// Shown above a list when the last catalogue refresh could not bring the variants and batches up to date.
class VariantsUnavailableBanner : public QFrame
{
    Q_OBJECT
public:
    explicit VariantsUnavailableBanner(QWidget* parent = nullptr);
};
