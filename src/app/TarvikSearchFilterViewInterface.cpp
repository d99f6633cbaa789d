// The interface "TarvikSearchFilterView", laid out in code: from the top, the builder's
// heading and its container, the recent searches' heading and tokens, then Clear on the left
// and Make Group on the right.

#include "src/app/TarvikSearchFilterViewController.h"

#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TokenField.h"

using namespace platform;

namespace {
// Sizes in view units. Rows are stacked from the top and share one content width inside the
// margin.
constexpr double kSearchFilterMargin = 12.0;
constexpr double kSearchFilterContentWidth = 400.0;
constexpr double kSearchFilterHeadingHeight = 17.0;
constexpr double kSearchFilterBuilderHeight = 30.0;
constexpr double kSearchFilterTokensHeight = 72.0;
constexpr double kSearchFilterButtonHeight = 28.0;
constexpr double kSearchFilterGap = 6.0;

// Labels start empty; viewDidLoad sets their localised text.
TextField* heading(const QRectF& frame)
{
    TextField* label = TextField::labelWithString(QString());
    label->setFont(Font::boldSystemFont(Font::smallSystemFontSize()));
    label->setFrame(frame);
    return label;
}
} // namespace

void TarvikSearchFilterViewController::loadView()
{
    const double width = kSearchFilterContentWidth + 2 * kSearchFilterMargin;
    // With these values the height is 24 + 34 + 30 + 72 + 28 + 30 = 218. The five gaps are one
    // after each of the four stacked rows plus the extra gap added before the recents heading.
    const double height = 2 * kSearchFilterMargin + 2 * kSearchFilterHeadingHeight + kSearchFilterBuilderHeight +
                          kSearchFilterTokensHeight + kSearchFilterButtonHeight + 5 * kSearchFilterGap;
    auto* root = new View(QRectF(0, 0, width, height));
    // The y axis grows upward, so rows are placed by lowering top from the upper margin. The
    // tokens end at y 46, and the gap after them leaves exactly the button row at y 12 to 40.
    double top = height - kSearchFilterMargin;
    // Returns the frame of the next row down, then moves top past that row and one gap.
    auto below = [&](double rowHeight) {
        top -= rowHeight;
        const QRectF frame(kSearchFilterMargin, top, kSearchFilterContentWidth, rowHeight);
        top -= kSearchFilterGap;
        return frame;
    };
    m_builderLabel = heading(below(kSearchFilterHeadingHeight));
    root->addSubview(m_builderLabel);
    m_builderContainer = new View(below(kSearchFilterBuilderHeight));
    root->addSubview(m_builderContainer);
    // An extra gap sets the builder section apart from the recent searches.
    top -= kSearchFilterGap;
    m_recentLabel = heading(below(kSearchFilterHeadingHeight));
    root->addSubview(m_recentLabel);
    m_recentsTokens = new TokenField(below(kSearchFilterTokensHeight));
    root->addSubview(m_recentsTokens);

    m_clearSearchButton = new Button(Button::Type::Push, QRectF(kSearchFilterMargin, kSearchFilterMargin, 180, kSearchFilterButtonHeight));
    m_clearSearchButton->setTarget(this);
    m_clearSearchButton->setAction(QStringLiteral("clearSearch:"));
    root->addSubview(m_clearSearchButton);
    // Right-aligned at the margin; viewDidLoad resizes this button to its title while keeping that
    // right edge.
    m_makeGroupButton = new Button(Button::Type::Push, QRectF(width - kSearchFilterMargin - 140, kSearchFilterMargin, 140,
                                                              kSearchFilterButtonHeight));
    m_makeGroupButton->setTarget(this);
    m_makeGroupButton->setAction(QStringLiteral("makeGroup:"));
    root->addSubview(m_makeGroupButton);
    setView(root);
}
