#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace platform {

// What the keyed archiver and unarchiver share: the secure-coding switch and
// per-coder flags. A flag is keyed by the address of a static key object, not by
// text, and reads NO until it is set.
class Coder {
public:
    virtual ~Coder() = default;

    bool requiresSecureCoding() const { return m_requiresSecureCoding; }
    void setRequiresSecureCoding(bool value) { m_requiresSecureCoding = value; }

    bool associatedFlag(const void* key) const;
    // YES stores the flag; NO removes it, so a cleared flag and one never set look alike.
    void setAssociatedFlag(const void* key, bool value);

protected:
    explicit Coder(bool requiresSecureCoding) : m_requiresSecureCoding(requiresSecureCoding) {}

private:
    bool m_requiresSecureCoding;
    std::vector<const void*> m_flags;
};

} // namespace platform
