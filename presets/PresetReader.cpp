#include "presets/PresetReader.h"

#include "common/SmallRegularFile.h"
#include "common/UntrustedXml.h"
#include "processor/ProductConstants.h"

namespace quillfern
{
PresetContents readPresetFile (const juce::File& file, const juce::Identifier& parametersTag)
{
    PresetContents contents;
    juce::MemoryBlock data;

    if (const auto problem = readSmallRegularFile (file, data); problem != SmallFileProblem::none)
    {
        contents.problem = describe (problem);
        return contents;
    }

    return readPresetData (data, parametersTag);
}

PresetContents readPresetData (const juce::MemoryBlock& data, const juce::Identifier& parametersTag)
{
    PresetContents contents;
    const auto document = parseUntrustedXml (data);

    if (document == nullptr)
    {
        contents.problem = "not XML";
        return contents;
    }

    // Exact comparisons: XmlElement::hasTagName ignores case.
    if (document->getTagName() != kManufacturer
        || document->getStringAttribute ("product") != kProductName)
    {
        contents.problem = "incompatible format";
        return contents;
    }

    auto* parameters = document->getChildByName (parametersTag);

    if (parameters == nullptr)
    {
        contents.problem = "no parameters";
        return contents;
    }

    document->removeChildElement (parameters, false);
    contents.parameters.reset (parameters);
    return contents;
}
} // namespace quillfern
