#include "EditorTestHelpers.h"

namespace
{
using EditorKeyboardFocus = EditorFixture;
} // namespace

// The window has no keyboard shortcuts; a control that took focus on a click
// would let a later Enter or space switch the sound without a visible sign.
TEST_F (EditorKeyboardFocus, NoControlTakesKeyboardFocusNotEvenOnAClick)
{
    int controls = 0;

    for (auto* child : allDescendants (*editor))
    {
        if (dynamic_cast<juce::Button*> (child) == nullptr && dynamic_cast<juce::Slider*> (child) == nullptr)
            continue;

        ++controls;
        const auto name = child->getTitle().isNotEmpty() ? child->getTitle() : child->getName();
        EXPECT_FALSE (child->getWantsKeyboardFocus()) << "control " << controls << " " << name;
        EXPECT_FALSE (child->getMouseClickGrabsKeyboardFocus()) << "control " << controls << " " << name;
    }

    EXPECT_EQ (controls, 12) << "six buttons and six sliders";
}
