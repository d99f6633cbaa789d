/*
 * Runs the segment popover: it binds the form's controls to the segment through an
 * ObjectController, watches the segment's category and reports Add/Done or Cancel to a delegate.
 * The constructor sets the controller's content and starts observing the category. viewDidLoad
 * titles the buttons, sizes the heading, binds the controls and schedules a one-shot timer that
 * animates the category bar. Later category changes refresh the bar and its label. The destructor
 * stops the timer, then the observation, then the bindings.
 */
#include "src/views/SegmentDetailsViewController.h"

#include "framework/common/AppPreferences.h"
#include "framework/controls/QZUIProgressView.h"
#include "platform/core/Localization.h"
#include "platform/core/Timer.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/ObjectController.h"
#include "platform/ui/TextField.h"
#include "src/core/model/Activity.h"

#include <algorithm>

using namespace platform;

namespace {

// Only the address of this string matters: it marks the category observation in
// observeValueForKeyPath.
inline const char kSegmentDetailsViewControllerCategoryChangeContext[] = "kSegmentDetailsViewControllerCategoryChangeContext";

// The value meaning no category, which categoryProgress uses both as the upper clamp and as the
// divisor.
constexpr qint64 kSegmentDetailsNoCategory = 5;

} // namespace

const ActionTable& SegmentDetailsViewController::staticActionTable()
{
    using Self = SegmentDetailsViewController;
    static const ActionTable table = ActionTableBuilder<Self>(&QZShapeWindowViewController::staticActionTable())
                                         .action(QStringLiteral("doneEdit:"), &Self::doneEdit)
                                         .action(QStringLiteral("cancelEdit:"), &Self::cancelEdit)
                                         .build();
    return table;
}

SegmentDetailsViewController::SegmentDetailsViewController(TarvikData::Ref data, Ref<Activity> activity, TarvikSegment::Ref segment,
                                                           const QString& heading, bool newSegment,
                                                           SegmentDetailsViewControllerDelegate* delegate)
    : m_data(std::move(data)),
      m_activity(std::move(activity)),
      m_segment(std::move(segment)),
      m_heading(heading),
      m_preferences(&AppPreferences::sharedPreferences()),
      m_isNewSegment(newSegment),
      m_segmentDelegate(delegate),
      m_segmentController(std::make_shared<ObjectController>())
{
    m_segmentController->setContentObject(m_segment);
    // Observation starts only for a non-null segment, and the destructor makes the same check
    // before removing it.
    if (m_segment)
        m_segment->addObserver(this, QStringLiteral("category"), ObservingOptionNew,
                               kSegmentDetailsViewControllerCategoryChangeContext);
}

SegmentDetailsViewController::~SegmentDetailsViewController()
{
    // Stopped first, because its callback captures this.
    m_categoryFillTimer.reset();
    if (m_segment)
        m_segment->removeObserver(this, QStringLiteral("category"), kSegmentDetailsViewControllerCategoryChangeContext);
    unbindControls();
}

void SegmentDetailsViewController::viewDidLoad()
{
    TarvikAutoHeightAdjustingShapeWindowViewController::viewDidLoad();
    if (m_isNewSegment) {
        m_cancelButton->setTitle(localized(QStringLiteral("UI:Button:Cancel")));
        m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Add")));
    } else {
        // An existing segment's changes are live and cannot be taken back here.
        m_cancelButton->setHidden(true);
        m_doneButton->setTitle(localized(QStringLiteral("UI:Button:Done")));
    }
    // The heading is sized only after the base class has finished loading.
    setupHeadingField(*m_headingField, m_heading, *m_containerView);
    bindControls();
    updateCategoryLabel();
    // Fires once, after kCategoryFillDelay seconds, and animates the bar from its initial state.
    m_categoryFillTimer = Timer::scheduled(kCategoryFillDelay, false, [this](Timer&) { updateCategory(); });
}

double SegmentDetailsViewController::categoryProgress(qint64 category)
{
    // Example: category 2 gives (5 − 2) / 5 = 0.6; out-of-range values are clamped, so −1 gives
    // 1.0 and 7 gives 0.0.
    const qint64 clamped = std::clamp<qint64>(category, 0, kSegmentDetailsNoCategory);
    return double(kSegmentDetailsNoCategory - clamped) / double(kSegmentDetailsNoCategory);
}

void SegmentDetailsViewController::updateCategory()
{
    // Reached from the timer and from the observer, either of which may run before the view exists
    // or without a segment.
    if (!isViewLoaded() || !m_segment)
        return;
    m_categoryView->setProgress(categoryProgress(m_segment->category()), true);
    updateCategoryLabel();
}

void SegmentDetailsViewController::updateCategoryLabel()
{
    if (!isViewLoaded())
        return;
    // With no segment the label is cleared.
    m_categoryLabel->setStringValue(m_segment ? m_segment->categoryDescription() : QString());
}

void SegmentDetailsViewController::observeValueForKeyPath(const QString&, Object*, const KeyValueChange&, const void* context)
{
    // Changes observed under other contexts are ignored.
    if (context == kSegmentDetailsViewControllerCategoryChangeContext)
        updateCategory();
}

void SegmentDetailsViewController::doneEdit(const ActionArgument&)
{
    // The delegate may close the document's popovers: keep what it is told about.
    const TarvikSegment::Ref segment = m_segment;
    SegmentDetailsViewControllerDelegate* delegate = m_segmentDelegate;
    // Closing alone would drop a name still being typed.
    m_segmentController->commitEditing();
    finishEditing();
    if (delegate)
        delegate->segmentDetailsViewControllerDidFinishEditingSegment(*this, segment);
}

void SegmentDetailsViewController::cancelEdit(const ActionArgument&)
{
    const TarvikSegment::Ref segment = m_segment;
    SegmentDetailsViewControllerDelegate* delegate = m_segmentDelegate;
    // Unlike doneEdit, nothing is committed before closing.
    cancelEditing();
    if (delegate)
        delegate->segmentDetailsViewControllerDidCancelEditingSegment(*this, segment);
}
