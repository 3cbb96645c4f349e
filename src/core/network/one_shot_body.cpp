#include "core/network/one_shot_body.h"

#include <cstring>

OneShotBody::OneShotBody(QByteArray data, QObject* parent) : QIODevice(parent), m_data(std::move(data))
{
    open(QIODevice::ReadOnly);
}

qint64 OneShotBody::bytesAvailable() const
{
    return m_data.size() - m_position + QIODevice::bytesAvailable();
}

bool OneShotBody::reset()
{
    // Nothing read yet: nothing reached the server. An empty body is never read, so QtNetwork only ever
    // rewinds it to send the request again.
    if (m_position == 0 && !m_data.isEmpty())
        return true;
    m_rewindRefused = true;
    return false;
}

qint64 OneShotBody::readData(char* data, qint64 maxSize)
{
    if (m_position >= m_data.size())
        return -1;
    const qint64 count = qMin(maxSize, m_data.size() - m_position);
    if (count <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + m_position, size_t(count));
    m_position += count;
    return count;
}

#include "moc_one_shot_body.cpp"
