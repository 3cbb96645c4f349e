#pragma once

#include <QString>
#include <QWidget>

class QVBoxLayout;

// Warns that writes made on this device have not reached the server yet: a cloud (or an error once the server
// refused one), a bold title and a detail, on the offline colour. `nom` names the banner and its parts
// ("<nom>-icone", whose property "refus" tells which icon it shows, "<nom>-titre", "<nom>-detail").
class BandeauNonEnvoye : public QWidget
{
    Q_OBJECT
public:
    BandeauNonEnvoye(
        const QString& nom, const QString& titre, const QString& detail, bool refus, QWidget* parent = nullptr);

protected:
    // Under the texts: where a banner adds its action.
    QVBoxLayout* textes() const { return m_textes; }

private:
    QVBoxLayout* m_textes;
};
