#pragma once

#include "features/legal/domain/legal_document.h"

#include <QWidget>

class QScrollArea;

// Shows one legal text under a title bar that stays in place while the text scrolls.
class LegalDocumentScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LegalDocumentScreen(const LegalDocument& document, QWidget* parent = nullptr);

    QScrollArea* scrollArea() const { return m_scroll; }

private:
    QScrollArea* m_scroll;
};
