#pragma once

#include "core/pdf/pdf_block.h"

#include <QString>
#include <QWidget>
#include <optional>

// A document's number as a Code 128 barcode, as wide as the space given, with the number written under it.
// Draws nothing for an absent or empty number; a number that Code 128 cannot hold is only written.
class DocumentBarcode : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentBarcode(std::optional<QString> text, int barHeight = 44, QWidget* parent = nullptr);

    void setText(std::optional<QString> text);
    const std::optional<QString>& text() const { return m_text; }
    // True when the number is drawn as bars.
    bool hasBars() const { return m_symbol != nullptr; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont numberFont() const;

    std::optional<QString> m_text;
    int m_barHeight;
    // The symbol in a 1 × 1 area, encoded again only when the text changes.
    pdf::BlockPtr m_symbol;
};
