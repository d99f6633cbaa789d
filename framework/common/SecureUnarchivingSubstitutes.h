#pragma once

#include "platform/archive/Coding.h"
#include "platform/core/Geometry.h"

#include <QByteArray>

// Neutral stand-ins for the parts of attributed text that secure decoding does
// not trust. Each ignores the archived content.

// A default shadow: no offset, no blur, no colour.
struct SecureUnarchivingShadow : platform::Coding {
    QString codingClassName() const override;
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    platform::Size offset;
    double blurRadius = 0;
};

// An empty attachment: no data, no type.
struct SecureUnarchivingTextAttachment : platform::Coding {
    QString codingClassName() const override;
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    QByteArray contents;
    QString fileType;
};

// The system arrow cursor with its own hot spot.
struct SecureUnarchivingCursor : platform::Coding {
    QString codingClassName() const override;
    void encodeWithCoder(platform::KeyedArchiver&) const override {}
    bool isArrowCursor = true;
    platform::Point hotSpot; // the arrow's hot spot, at its tip
};

// Registers the three classes (once; safe to call repeatedly).
void registerSecureUnarchivingSubstitutes();
