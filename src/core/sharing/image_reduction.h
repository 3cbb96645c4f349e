#pragma once

#include "core/sharing/picked_image.h"

#include <QCoroTask>

// Decodes the picture, scales it down to `maxWidth` when wider (proportions kept, averaged), and re-encodes
// it: PNG when it uses transparency, else JPEG at `quality`. None when the bytes cannot be decoded or any
// step fails. Runs where it is called: screens use reduireSiLaPlateformeNeLaFaitPas.
std::optional<PickedImage> reduireImage(const QByteArray& bytes, int maxWidth, int quality);

// reduireImage on a one-off worker, so the screen stays responsive. None when it gives none: a file that
// does not decode as a picture (junk named .jpg, a text named .png) is never stored nor sent.
QCoro::Task<std::optional<PickedImage>> reduireSiLaPlateformeNeLaFaitPas(
    QByteArray bytes, int maxWidth, int quality = 80);
