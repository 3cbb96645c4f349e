/*
 * Builds the whole page in the constructor: an app bar with the title, then a scroll area whose
 * column holds the date and, for each section, its heading, paragraphs and bullet points in that
 * order. Paragraphs and bullets share one label builder, so both are escaped and selectable alike.
 * Afterwards the screen itself keeps only the scroll area's pointer.
 */
#include "features/legal/presentation/legal_document_screen.h"

#include "design/app_theme.h"
#include "shared/widgets/app_bar.h"
#include "shared/widgets/cadre_d_ecran.h"
#include "shared/widgets/styled_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QLabel* paragraphe(const QString& text)
{
    auto* label = styledLabel({}, TextRole::bodyMedium);
    label->setTextFormat(Qt::RichText);
    // The text is escaped because the label parses it as rich text: a "<" in a clause must show as
    // a character, not open a tag.
    label->setText(QStringLiteral("<p style=\"line-height:140%\">") + text.toHtmlEscaped() + QStringLiteral("</p>"));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // text() on this label returns the markup, so the words as written are kept beside it.
    label->setProperty("plainText", text);
    return label;
}

QWidget* puce(const QString& text)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("legal-bullet"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 0, 0, 0);
    layout->setSpacing(0);
    auto* bullet = styledLabel(QStringLiteral("•  "), TextRole::bodyMedium);
    // The mark stays on one line and takes no stretch, so a long text wraps in its own column
    // beside it.
    bullet->setWordWrap(false);
    layout->addWidget(bullet, 0, Qt::AlignTop);
    layout->addWidget(paragraphe(text), 1);
    return row;
}

} // namespace

LegalDocumentScreen::LegalDocumentScreen(const LegalDocument& document, QWidget* parent)
    : QWidget(parent), m_scroll(new QScrollArea)
{
    setObjectName(QStringLiteral("legal-document-screen"));
    auto* layout = colonneDEcran(this);
    layout->addWidget(new AppBar(document.title));

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    auto* date = styledLabel(QStringLiteral("Dernière mise à jour : ") + document.lastUpdated, TextRole::bodySmall,
        AppColors::onSurfaceVariant);
    date->setObjectName(QStringLiteral("legal-last-updated"));
    column->addWidget(date);
    for (const LegalSection& section : document.sections) {
        column->addSpacing(16);
        auto* heading = styledLabel(section.heading, TextRole::titleMedium);
        heading->setObjectName(QStringLiteral("legal-heading"));
        column->addWidget(heading);
        for (const QString& text : section.paragraphs)
            column->addWidget(paragraphe(text));
        for (const QString& text : section.bulletPoints)
            column->addWidget(puce(text));
    }
    // Takes up the spare height, so a short text stays at the top.
    column->addStretch();

    m_scroll->setObjectName(QStringLiteral("legal-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes ownership of content here; its layout is already set, as QScrollArea
    // requires.
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);
}

#include "moc_legal_document_screen.cpp"
