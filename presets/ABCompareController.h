#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/Quillfern_ShapeButton.h"
#include "gui/Quillfern_TextButton.h"
#include "presets/ABCompare.h"

namespace quillfern
{
/** The preset bar's compare controls, between the preset name and the arrows: a letter
    naming the active settings (A or B), which switches to the other ones, and a copy button
    that makes the other settings the same as the active ones.
*/
class ABCompareController : public juce::Button::Listener,
                            public juce::ChangeListener
{
public:
    ABCompareController (juce::Component& parentComponent, ABCompare& compare, int layoutWidth);
    ~ABCompareController() override;

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    ABCompare& abCompare;

    Quillfern_TextButton switchButton;
    Quillfern_ShapeButton copyButton;

private:
    // The letter, the tooltips and the names for assistive technologies follow the active slot.
    void showActiveSlot();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ABCompareController)
};
} // namespace quillfern
