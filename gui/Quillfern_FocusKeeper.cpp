#include "gui/Quillfern_FocusKeeper.h"

namespace quillfern
{
Quillfern_FocusKeeper* Quillfern_FocusKeeper::find (juce::Component& control)
{
    return control.findParentComponentOfClass<Quillfern_FocusKeeper>();
}

void Quillfern_FocusKeeper::gained (juce::Component& control, juce::Component::FocusChangeType cause)
{
    auto* keeper = find (control);

    if (keeper == nullptr)
        return;

    auto* holder = keeper->getHolder();

    // A move that took the focus from its holder told the holder first (lost() cleared it); a
    // direct gain while another control still holds the focus is the window's hand-back.
    if (cause == juce::Component::focusChangedDirectly && holder != nullptr && holder != &control
        && holder->isShowing() && holder->getWantsKeyboardFocus())
    {
        holder->grabKeyboardFocus();
        return;
    }

    keeper->holder = &control;
}

void Quillfern_FocusKeeper::lost (juce::Component& control)
{
    if (auto* keeper = find (control); keeper != nullptr && keeper->getHolder() == &control)
        keeper->holder = nullptr;
}

void Quillfern_FocusKeeper::pressed (juce::Component& control)
{
    if (! control.getWantsKeyboardFocus() || ! control.getMouseClickGrabsKeyboardFocus())
        return;

    if (auto* keeper = find (control))
        keeper->holder = &control;
}

void Quillfern_FocusKeeper::give (juce::Component& control)
{
    if (auto* keeper = find (control))
        keeper->holder = &control;

    control.grabKeyboardFocus();
}
} // namespace quillfern
