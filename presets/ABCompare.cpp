#include "presets/ABCompare.h"

#include "processor/HeldGestures.h"

#include <cmath>

namespace quillfern
{
namespace
{
constexpr const char* otherTag = "Other";
constexpr const char* parameterTag = "PARAM";

// After a restore the parameters hold values read back as plain numbers, a few units in
// the last place away from the normalised ones the slot kept: those are the same setting.
constexpr float sameValueTolerance = 1.0e-6f;

// Tag names are matched exactly, as the state's root is (JUCE's look-ups ignore case).
const juce::XmlElement* firstChildTagged (const juce::XmlElement& parent, const char* tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName() == tag)
            return child;

    return nullptr;
}

// A normalised value as the state writes it, with nothing but the number in the text:
// "0.25" is read, "", "abc", "0.25x", "nan" and "inf" are not.
std::optional<float> readNormalisedValue (const juce::String& text)
{
    auto position = text.getCharPointer();

    if (! text.containsAnyOf ("0123456789"))
        return {};

    const auto value = juce::CharacterFunctions::readDoubleValue (position);

    if (! position.isEmpty() || ! std::isfinite (value))
        return {};

    return (float) juce::jlimit (0.0, 1.0, value);
}
} // namespace

ABCompare::ABCompare (juce::AudioProcessorValueTreeState& state, PresetManager& presets)
    : valueTreeState (state),
      presetManager (presets)
{
}

ABCompare::Slot ABCompare::getActiveSlot() const
{
    const juce::ScopedLock scope (lock);
    return activeSlot;
}

juce::String ABCompare::getSlotName (Slot slot)
{
    return slot == Slot::a ? "A" : "B";
}

ABCompare::Settings ABCompare::captureActiveSettings() const
{
    Settings settings;
    settings.presetPath = presetManager.getPresetPath();

    for (const auto* parameter : valueTreeState.processor.getParameters())
        settings.values.push_back (parameter->getValue());

    return settings;
}

void ABCompare::switchSlot()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    auto active = captureActiveSettings();
    Settings target;

    {
        const juce::ScopedLock scope (lock);
        target = otherSettings.value_or (active);
        otherSettings = std::move (active);
        activeSlot = otherSlot (activeSlot);
    }

    // Outside the lock: setting a parameter calls into the host, which may ask for the state.
    applyValues (target.values);

    if (target.presetPath.isNotEmpty() && target.presetPath != presetManager.getPresetPath())
    {
        presetManager.setPresetPath (target.presetPath);
        presetManager.rememberValuesOfCurrentPreset();
        presetManager.sendChangeMessage();
    }

    sendChangeMessage();
}

void ABCompare::applyValues (const std::vector<float>& values)
{
    const auto& parameters = valueTreeState.processor.getParameters();
    std::vector<std::pair<juce::AudioProcessorParameter*, float>> changes;

    for (int i = 0; i < juce::jmin (parameters.size(), (int) values.size()); ++i)
        if (std::abs (parameters[i]->getValue() - values[(size_t) i]) > sameValueTolerance)
            changes.emplace_back (parameters[i], values[(size_t) i]);

    auto& processor = valueTreeState.processor;

    for (auto& [parameter, value] : changes)
        beginGesture (processor, *parameter);

    for (auto& [parameter, value] : changes)
        parameter->setValueNotifyingHost (value);

    for (auto& [parameter, value] : changes)
        endGesture (processor, *parameter);
}

void ABCompare::copyToOtherSlot()
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    auto active = captureActiveSettings();

    {
        const juce::ScopedLock scope (lock);
        otherSettings = std::move (active);
    }

    sendChangeMessage();
}

std::unique_ptr<juce::XmlElement> ABCompare::createXml() const
{
    const juce::ScopedLock scope (lock);

    if (activeSlot == Slot::a && ! otherSettings.has_value())
        return {};

    auto element = std::make_unique<juce::XmlElement> (stateTag);
    element->setAttribute ("active", getSlotName (activeSlot));

    if (otherSettings.has_value())
    {
        auto* other = element->createNewChildElement (otherTag);
        other->setAttribute ("presetPath", otherSettings->presetPath);

        const auto& parameters = valueTreeState.processor.getParameters();

        for (int i = 0; i < juce::jmin (parameters.size(), (int) otherSettings->values.size()); ++i)
        {
            if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameters[i]))
            {
                auto* value = other->createNewChildElement (parameterTag);
                value->setAttribute ("id", ranged->getParameterID());
                value->setAttribute ("value", (double) otherSettings->values[(size_t) i]);
            }
        }
    }

    return element;
}

void ABCompare::restoreFromXml (const juce::XmlElement* element)
{
    auto slot = Slot::a;
    std::optional<Settings> other;

    const auto activeName = element != nullptr && element->getTagName() == stateTag ? element->getStringAttribute ("active") : juce::String();

    if (activeName == getSlotName (Slot::a) || activeName == getSlotName (Slot::b))
    {
        slot = activeName == getSlotName (Slot::b) ? Slot::b : Slot::a;

        if (const auto* stored = firstChildTagged (*element, otherTag))
        {
            Settings settings;
            settings.presetPath = stored->getStringAttribute ("presetPath");
            auto anyValueRead = false;

            // A parameter the slot does not name (or names with no usable value) takes its
            // default, as a missing one does in the parameter tree.
            for (const auto* parameter : valueTreeState.processor.getParameters())
            {
                auto value = parameter->getDefaultValue();

                if (const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
                {
                    for (const auto* child : stored->getChildIterator())
                    {
                        if (child->getTagName() != parameterTag || child->getStringAttribute ("id") != ranged->getParameterID())
                            continue;

                        if (const auto read = readNormalisedValue (child->getStringAttribute ("value")))
                        {
                            value = *read;
                            anyValueRead = true;
                        }

                        break;
                    }
                }

                settings.values.push_back (value);
            }

            // Nothing of ours in it: the other slot follows the active one, as in a state without it.
            if (anyValueRead)
                other = std::move (settings);
        }
    }

    {
        const juce::ScopedLock scope (lock);
        activeSlot = slot;
        otherSettings = std::move (other);
    }

    sendChangeMessage();
}
} // namespace quillfern
