#pragma once

#include "features/catalog/domain/product_import.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The columns a template can have, in template order.
const QList<ImportColumn>& colonnesDuModele();
// The template columns: name and sale price always, the others when ticked.
QList<ImportColumn> colonnesChoisies(const QSet<ImportColumn>& cochees);
QStringList titresDuModele(const QList<ImportColumn>& colonnes);
// The titles joined by tabs, ready to paste a list under.
QString ligneDeTitres(const QList<ImportColumn>& colonnes);
QStringList unitesProposees();
// The shop's rayons, then the default ones, without "Autres".
QStringList rayonsProposes(const QStringList& rayonsDeLaBoutique = {});

// The template workbook "Produits", "Mode d’emploi", "Listes".
QByteArray construireModeleXlsx(
    bool prixAuPoids, const QList<ImportColumn>& colonnes, const std::optional<QStringList>& rayons = std::nullopt);

QString _echapper(const QString& text);
QString _texte(const QString& reference, const QString& text, int style = 0);
