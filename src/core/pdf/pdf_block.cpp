#include "core/pdf/pdf_block.h"

namespace pdf {

Split Block::split(qreal width, qreal available, bool mustPlace, const LayoutContext& context) const
{
    if (mustPlace || height(width, context) <= available)
        return { shared_from_this(), nullptr };
    return { nullptr, shared_from_this() };
}

} // namespace pdf
