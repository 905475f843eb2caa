#include "presets/ABCompareController.h"

#include "gui/Theme.h"

namespace quillfern
{
ABCompareController::ABCompareController (juce::Component& parentComponent, ABCompare& compare, int layoutWidth)
    : abCompare (compare)
{
    // In the gap between the preset name (which ends 150 pixels from the right edge) and
    // the previous arrow, on the arrows' line; nearer to each other than to the arrows, as a pair.
    switchButton.setBounds (layoutWidth - 150, 15, 16, 20);
    copyButton.setBounds (layoutWidth - 133, 16, 20, 20);
    copyButton.setShape (Quillfern_ShapeButton::copy);

    for (auto* control : std::initializer_list<juce::Button*> { &switchButton, &copyButton })
    {
        control->setColour (buttonColourId, Colours::white);
        control->setColour (buttonDownColourId, Colours::grey);
        control->addListener (this);
        parentComponent.addAndMakeVisible (*control);
    }

    showActiveSlot();
    abCompare.addChangeListener (this);
}

ABCompareController::~ABCompareController()
{
    abCompare.removeChangeListener (this);
    switchButton.removeListener (this);
    copyButton.removeListener (this);
}

void ABCompareController::buttonClicked (juce::Button* button)
{
    if (button == &switchButton)
        abCompare.switchSlot();
    else if (button == &copyButton)
        abCompare.copyToOtherSlot();

    showActiveSlot();
}

void ABCompareController::changeListenerCallback (juce::ChangeBroadcaster*)
{
    showActiveSlot();
}

void ABCompareController::showActiveSlot()
{
    const auto active = abCompare.getActiveSlot();
    const auto activeName = ABCompare::getSlotName (active);
    const auto otherName = ABCompare::getSlotName (ABCompare::otherSlot (active));

    switchButton.setTitle ("Compare");
    switchButton.setTooltip ("Compare: settings " + activeName + " are in use; click to switch to settings " + otherName);
    switchButton.setHelpText (switchButton.getTooltip());

    copyButton.setTitle ("Copy " + activeName + " to " + otherName);
    copyButton.setTooltip ("Copy settings " + activeName + " to " + otherName);
    copyButton.setHelpText (copyButton.getTooltip());

    if (switchButton.displayText != activeName)
    {
        switchButton.displayText = activeName;
        switchButton.repaint();
    }
}
} // namespace quillfern
