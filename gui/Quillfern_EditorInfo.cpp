#include "gui/Quillfern_EditorInfo.h"

#include <algorithm>
#include <cmath>

namespace quillfern
{
namespace
{
// Scales are kept to four decimals, which is all a settings file edited by hand needs.
constexpr double kScaleDecimals = 10000.0;

// The component in the editor that has the keys, or is about to: in a host's window, the click
// on a corner has asked the window system for the focus, and the window, not yet told it has it,
// would then hand the keys to the control that had them when it last lost the focus.
juce::Component* componentWithTheKeys (juce::Component& editor)
{
    if (editor.hasKeyboardFocus (true))
        return juce::Component::getCurrentlyFocusedComponent();

    auto* peer = editor.getPeer();

    if (peer == nullptr || juce::Component::getCurrentlyFocusedComponent() != nullptr || ! peer->isFocused())
        return nullptr;

    auto* last = peer->getLastFocusedSubcomponent();
    return last == &editor || editor.isParentOf (last) ? last : nullptr;
}
} // namespace

void Quillfern_EditorInfo::setScale (float newScale)
{
    // Written so that NaN (a settings file may hold "nan", which reads as NaN) also lands on
    // minScale, as any other text that is not a number does.
    scale = newScale >= minScale ? std::min (newScale, maxScale) : minScale;

    if (editor == nullptr)
        return;

    // Hiding takes the keys from the control that has them (and, in a host's window, the window
    // system's focus from the unmapped window), so they go back to it once shown.
    const juce::Component::SafePointer<juce::Component> focused (componentWithTheKeys (*editor));

    // Hidden while resizing so the host never shows a frame at the old scale with the new size.
    editor->setVisible (false);
    editor->setSize (scaledSide (width), scaledSide (height));
    editor->setVisible (true);

    if (focused != nullptr)
        focused->grabKeyboardFocus();
}

int Quillfern_EditorInfo::scaledSide (int side) const
{
    // Truncated, after rounding away the float's last bits: 610 × 1.3f is 792.99997, meant as 793.
    const auto product = (double) side * (double) scale;
    return (int) (std::round (product * 1000.0) / 1000.0);
}

void Quillfern_EditorInfo::stepScale (int steps)
{
    auto index = ((double) scale - 1.0) / (double) scaleStep;

    // The float scale of a whole step (1.4f is 1.39999998) counts as that step.
    if (std::abs (index - std::round (index)) < 1.0e-3)
        index = std::round (index);

    const auto wanted = 1.0 + (index + (double) steps) * (double) scaleStep;
    setScale ((float) (std::round (wanted * kScaleDecimals) / kScaleDecimals));
}

juce::String Quillfern_EditorInfo::getScaleText() const
{
    auto text = juce::String ((double) scale, 4);

    while (text.endsWithChar ('0') && text.getLastCharacters (2)[0] != '.')
        text = text.dropLastCharacters (1);

    return text;
}
} // namespace quillfern
