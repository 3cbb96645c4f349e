#pragma once

#include <QByteArray>
#include <QIODevice>

// The body of one request attempt, empty for a request without one. QtNetwork re-sends a request on its own
// when the connection closes before the answer, by rewinding the body; this device cannot be rewound once
// read (an empty one never), so such an attempt fails as a connection failure instead of reaching the
// server a second time. Sent with a Content-Length and QNetworkRequest::DoNotBufferUploadDataAttribute, so
// that QtNetwork reads it directly.
class OneShotBody : public QIODevice
{
    Q_OBJECT
public:
    explicit OneShotBody(QByteArray data, QObject* parent = nullptr);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    bool reset() override;
    // True once QtNetwork asked for it a second time.
    bool rewindRefused() const { return m_rewindRefused; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_position = 0;
    bool m_rewindRefused = false;
};
