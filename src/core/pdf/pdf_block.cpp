/*
 * Provides the shared picture reduction and the default page-break rule for blocks that cannot be
 * cut.
 */
#include "core/pdf/pdf_block.h"

namespace pdf {

QImage PictureCache::reduced(const QImage& picture, const QSize& pixels)
{
    if (picture.width() <= pixels.width() && picture.height() <= pixels.height())
        return picture;
    // The key holds the size asked for, not the resulting one: 200x50 reduced to 100x100 gives
    // 100x25, stored under 100x100.
    const auto key = std::make_tuple(picture.cacheKey(), pixels.width(), pixels.height());
    auto it = m_reduced.find(key);
    if (it == m_reduced.end())
        it = m_reduced.emplace(key, picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation)).first;
    return it->second;
}

Split Block::split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const
{
    if (mustPlace || height(width, context) <= available)
        return { shared_from_this(), nullptr };
    return { nullptr, shared_from_this() };
}

} // namespace pdf
