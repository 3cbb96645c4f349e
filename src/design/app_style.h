#pragma once

#include <QProxyStyle>

// The widget style under the theme's style sheet, the same on every desktop: Fusion, whatever style the
// desktop offers (a desktop's own style may draw lists and menus see-through, which shows black where no
// compositor draws what is behind), with room for a field's icons inside its rounded border.
class AppStyle : public QProxyStyle
{
    Q_OBJECT
public:
    AppStyle();

    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    // The wheel over a value the user did not focus scrolls the page around it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    using QProxyStyle::polish;
    using QProxyStyle::unpolish;
    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
};

// A text from data (a rayon's, a product's name) for a button, a box or a chip, shown as it stands: its "&"
// is no keyboard accelerator's mark ("Hygiène & Santé", not "Hygiène _Santé").
QString literalButtonText(QString text);
