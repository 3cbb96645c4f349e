#include "core/network/answer_body.h"

#include <zlib.h>

Decompression decompress(const QByteArray& compressed, qint64 maxBytes, QByteArray& out)
{
    out.clear();
    z_stream stream {};
    // 15 + 32: the largest window, with the gzip or zlib header recognised from the data.
    if (inflateInit2(&stream, 15 + 32) != Z_OK)
        return Decompression::Unreadable;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    constexpr qsizetype chunk = 64 * 1024;
    Decompression outcome = Decompression::Cut;
    for (;;) {
        const qsizetype written = out.size();
        out.resize(written + chunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + written);
        stream.avail_out = uInt(chunk);
        const int status = inflate(&stream, Z_NO_FLUSH);
        out.resize(written + chunk - qsizetype(stream.avail_out));
        if (out.size() > maxBytes) {
            outcome = Decompression::TooLarge;
            break;
        }
        if (status == Z_STREAM_END) {
            // Several gzip members follow one another only in odd servers; anything after the end is junk.
            outcome = stream.avail_in == 0 ? Decompression::Complete : Decompression::Unreadable;
            break;
        }
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)) {
            outcome = Decompression::Cut; // every byte read, the stream not finished
            break;
        }
        if (status != Z_OK) {
            outcome = Decompression::Unreadable;
            break;
        }
    }
    inflateEnd(&stream);
    if (outcome != Decompression::Complete)
        out.clear();
    return outcome;
}

bool hasJsonTextLongerThan(const QByteArray& json, qsizetype maxBytes)
{
    const char* data = json.constData();
    const qsizetype size = json.size();
    qsizetype start = -1; // inside a string: where its content begins
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (start < 0) {
            if (c == '"')
                start = i + 1;
            continue;
        }
        if (c == '\\') {
            ++i;
        } else if (c == '"') {
            if (i - start > maxBytes)
                return true;
            start = -1;
        }
    }
    return start >= 0 && size - start > maxBytes;
}
