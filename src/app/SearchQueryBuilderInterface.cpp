// The interface "SearchQueryBuilder", laid out in code: one row of field, operator, value,
// unit and the add button.

#include "src/app/SearchQueryBuilderViewController.h"

#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TextField.h"

using namespace platform;

namespace {
constexpr double kBuilderWidth = 400.0;
constexpr double kBuilderHeight = 30.0;
constexpr double kBuilderControlHeight = 24.0;
constexpr double kBuilderGap = 6.0;
} // namespace

void SearchQueryBuilderViewController::loadView()
{
    auto* root = new View(QRectF(0, 0, kBuilderWidth, kBuilderHeight));
    // Controls are 24 high in the 30-high row, so y is 3.
    const double y = (kBuilderHeight - kBuilderControlHeight) / 2;
    double x = 0;
    // Each control goes to the right of the last, 6 points after it. A shorter control is centred
    // within the 24-point band; e.g. the 22-high value field sits at y 4.
    auto place = [&](auto* control, double width, double height = kBuilderControlHeight) {
        control->setFrame(QRectF(x, y + (kBuilderControlHeight - height) / 2, width, height));
        root->addSubview(control);
        x += width + kBuilderGap;
        return control;
    };
    m_fieldsPopup = place(new PopUpButton, 150.0);
    m_operatorsPopup = place(new PopUpButton, 58.0);
    m_valueField = place(new TextField, 84.0, 22.0);
    m_unitLabel = place(TextField::labelWithString(QString()), 54.0, 17.0);
    // The button takes what is left of the 400 width: 150, 58, 84 and 54 plus four gaps leave 30.
    m_addButton = place(new Button(Button::Type::Push), kBuilderWidth - x, kBuilderControlHeight);
    m_addButton->setTitle(QStringLiteral("+"));
    m_addButton->setTarget(this);
    // The click reaches addButtonClicked through this name in staticActionTable.
    m_addButton->setAction(QStringLiteral("addButtonClicked:"));
    setView(root);
}
