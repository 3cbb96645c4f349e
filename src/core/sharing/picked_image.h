#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// An encoded picture and its MIME type ("image/jpeg", "image/png", "image/webp"); the type is absent for a
// file of another kind.
struct PickedImage
{
    QByteArray bytes;
    std::optional<QString> contentType;
};

// The MIME type given by the end of a picture file's path, ignoring case; none for any other extension.
std::optional<QString> imageContentTypeForPath(const QString& path);

// Whether screens may upload a picture of that type: JPEG, PNG or WebP.
bool isUploadableImageType(const std::optional<QString>& contentType);

// What the user is told when a chosen file is not a picture the device can take.
QString refusDeLImage();

// Whether the bytes are a JPEG, PNG or WebP picture of at most `maxWidth` pixels wide, as a reduced picture
// is, judged on its header: a check before a picture is stored, cheap enough for the UI thread.
bool estUneImageReduite(const QByteArray& bytes, int maxWidth);
