#include "core/providers/provider_container.h"

ProviderContainer::~ProviderContainer()
{
    // Later objects may hold references to earlier ones: destroy in reverse order of creation.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
        m_objects.erase(*it);
}
