#pragma once

#include <QImage>
#include <QList>
#include <QString>

struct DecodedSymbol
{
    QString type; // zbar's name: "CODE-128", "QR-Code", ...
    QString data;
};

// Every barcode zbar finds in the picture (for instance a rendered PDF page).
QList<DecodedSymbol> decodeSymbols(const QImage& picture);
