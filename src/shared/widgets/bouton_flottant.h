#pragma once

#include <QPushButton>

// The floating action button of a screen: laid over the screen at its bottom right, 16 from its edges, above
// the main menu's bar when the screen shows one, and above whatever the screen draws later. It finds its place
// again whenever the screen or that bar moves or changes size. The lists under it leave room at their end
// (listPaddingUnderFab), so that it covers nothing there.
class BoutonFlottant : public QPushButton
{
    Q_OBJECT
public:
    BoutonFlottant(const QIcon& icon, const QString& texte, QWidget* ecran);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placer();
};
