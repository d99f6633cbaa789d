#pragma once

#include "framework/controls/QZShapeWindowController.h"
#include "src/core/data/TarvikData.h"

#include <memory>

class AthleteDetailsViewController;

// Holds the shared details controller in the popover: the popover owns its content, while the
// details' fields bind to the details controller itself. The details close the popover.
class AthleteDetailsViewHostController : public QZShapeWindowViewController {
public:
    explicit AthleteDetailsViewHostController(std::shared_ptr<AthleteDetailsViewController> details);
    ~AthleteDetailsViewHostController() override;

    AthleteDetailsViewController* detailsController() const { return m_detailsController.get(); }
    void disconnectObject() override;
    void cancelEdits() override;

protected:
    void loadView() override;

private:
    std::shared_ptr<AthleteDetailsViewController> m_detailsController;
};

// The athlete details popover of the main window ("AthleteDetails"); the area behind the
// header takes the colour of the athlete's picture.
class AthleteDetailsWindowController : public QZShapeWindowController {
public:
    explicit AthleteDetailsWindowController(TarvikData::Ref tarvikData, platform::Window* parentWindow = nullptr,
                                            const QRectF& anchorFrame = QRectF());

    AthleteDetailsViewController* detailsController() const;
    bool wantsBackgroundViewColorizationWithTopView(platform::View*& topView, platform::Color& color) override;
};
