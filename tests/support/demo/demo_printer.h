#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class FakeReceiptPrinter;

// ESC/POS bytes as a person would read the paper: the commands dropped, code page 858 or Latin-1 text
// decoded, the barcode written "[code-barres …]", the cut as a line of scissors.
QString escPosEnTexte(const QByteArray& bytes);

// The demo's receipt printer on loopback: every job it receives is appended, readable, to a text file.
class DemoPrinter : public QObject
{
    Q_OBJECT
public:
    DemoPrinter(quint16 port, QString file, QObject* parent = nullptr);
    quint16 port() const;
    const QString& file() const { return m_file; }

private:
    FakeReceiptPrinter* m_printer;
    QString m_file;
};
