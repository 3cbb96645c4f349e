#include "design/palette_produits.h"

QList<QColor> paletteProduits()
{
    return { QColor(0x3D7A5C), QColor(0x1565C0), QColor(0x6A4C93), QColor(0x00838F), QColor(0xAD1457),
        QColor(0x5D4037) };
}

QColor couleurDeProduit(const QString& productId)
{
    // FNV-1a over the UTF-8 bytes: fixed across runs, unlike qHash which is seeded per process.
    quint32 hash = 2166136261u;
    for (const char byte : productId.toUtf8()) {
        hash ^= static_cast<quint8>(byte);
        hash *= 16777619u;
    }
    const QList<QColor> palette = paletteProduits();
    return palette.at(static_cast<int>(hash % static_cast<quint32>(palette.size())));
}
