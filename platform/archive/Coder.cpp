/*
 * Keeps a coder's flags as a list of key addresses: a flag is set while its address is present,
 * setting adds it once, and clearing removes it.
 */
#include "platform/archive/Coder.h"

#include <algorithm>

namespace platform {

bool Coder::associatedFlag(const void* key) const
{
    return std::find(m_flags.begin(), m_flags.end(), key) != m_flags.end();
}

void Coder::setAssociatedFlag(const void* key, bool value)
{
    const auto it = std::find(m_flags.begin(), m_flags.end(), key);
    if (value && it == m_flags.end())
        m_flags.push_back(key);
    else if (!value && it != m_flags.end())
        m_flags.erase(it);
}

} // namespace platform
