#pragma once

namespace platform {

// The answers of sheets, alerts and modal sessions, as the platform numbers them.
enum ModalResponse : long {
    ModalResponseOK = 1,
    ModalResponseCancel = 0,
    ModalResponseStop = -1000,
    ModalResponseAbort = -1001,
    ModalResponseContinue = -1002,
    // An alert's buttons answer these in the order they were added, and on.
    AlertFirstButtonReturn = 1000,
    AlertSecondButtonReturn = 1001,
    AlertThirdButtonReturn = 1002,
};

} // namespace platform
