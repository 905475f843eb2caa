#include "presets/PresetDocument.h"

#include "common/ReplaceFileSafely.h"
#include "processor/ProductConstants.h"

namespace quillfern
{
std::unique_ptr<juce::XmlElement> createPresetDocument (juce::AudioProcessorValueTreeState& valueTreeState)
{
    auto document = std::make_unique<juce::XmlElement> (kManufacturer);
    document->setAttribute ("product", kProductName);
    document->setAttribute ("version", kProductVersion);

    // copyState() flushes the parameters' latest values into the tree first; the tree's
    // own state only catches up on a timer, so a save right after an edit would lose it.
    if (auto parameters = valueTreeState.copyState().createXml())
        document->addChildElement (parameters.release());

    return document;
}

bool writePresetFile (const juce::XmlElement& document, const juce::File& file, juce::String* whyNot,
                      const std::function<void (const juce::File&)>& beforeRename)
{
    return replaceFileSafely (file, document.toString (juce::XmlElement::TextFormat()), whyNot, beforeRename);
}
} // namespace quillfern
