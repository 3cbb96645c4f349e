#pragma once

#include <QList>
#include <QString>

// One section of a legal text: its heading, its paragraphs and its bullet points (often none), in order.
struct LegalSection
{
    QString heading;
    QList<QString> paragraphs;
    QList<QString> bulletPoints;
};

// A legal text compiled into the application: the same offline and online, changed only by a new version.
struct LegalDocument
{
    QString title;
    // Shown as written, e.g. "18 août 2026".
    QString lastUpdated;
    QList<LegalSection> sections;
};
