#pragma once

#include <QString>

namespace platform {

// The name the user gave this computer: the pretty host name where one is set, else the
// host name; empty when neither is known.
QString computerName();

} // namespace platform
