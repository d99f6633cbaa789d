#pragma once

#include "platform/archive/CodedValue.h"
#include "src/windows/base/ProgressSheetController.h"

class NetworkProgressSheetController;

// Told when the phone-sync progress sheet has ended.
class NetworkProgressSheetDelegate {
public:
    virtual ~NetworkProgressSheetDelegate() = default;
    virtual void networkProgressSheetDidClose(NetworkProgressSheetController& sheet) = 0;
};

// The sheet that stays on the document window while a phone syncs with it; its button ends
// the connection of the shared phone-sync engine.
class NetworkProgressSheetController : public ProgressSheetController {
public:
    NetworkProgressSheetController(platform::Document* document, platform::CodedValue peerInfo);

    const platform::CodedValue& peerInfo() const { return m_peerInfo; }

    // "Syncing with <the phone's host name>".
    QString mainMessage() const override;
    QString subMessage() const override;
    QString buttonTitle() const override;
    void stopProgressClicked(const platform::ActionArgument& sender) override;
    void didEndSheetWithReturnCode(long returnCode) override;

protected:
    // The stop button grows to its title, keeping its right edge.
    void awakeFromNib() override;

private:
    platform::CodedValue m_peerInfo;
};
