#pragma once

#include <juce_core/juce_core.h>

#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <lv2/atom/atom.h>

#include <map>
#include <string>

namespace quillfern::test
{
// A host's URID map.
struct UridMap
{
    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& uris = static_cast<UridMap*> (handle)->uris;
        return uris.emplace (uri, (LV2_URID) uris.size() + 1).first->second;
    }

    LV2_URID operator() (const char* uri) { return map (this, uri); }

    std::map<std::string, LV2_URID> uris;
    LV2_URID_Map feature { this, map };
};

// An instance made as a host that bounds its blocks to 512 samples makes one. The map must
// outlive the instance; the options are read while it is made.
inline LV2_Handle instantiateLv2 (const LV2_Descriptor& descriptor, double sampleRate, const juce::String& bundle, UridMap& urids)
{
    const int32_t blockLength = 512;
    LV2_Options_Option options[] { { LV2_OPTIONS_INSTANCE, 0, urids (LV2_BUF_SIZE__maxBlockLength), sizeof (blockLength), urids (LV2_ATOM__Int), &blockLength },
                                   { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const LV2_Feature map { LV2_URID__map, &urids.feature }, optionsFeature { LV2_OPTIONS__options, options },
        bounded { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[] { &map, &optionsFeature, &bounded, nullptr };
    return descriptor.instantiate (&descriptor, sampleRate, bundle.toRawUTF8(), features);
}

// The ports' indices by symbol, read from the bundle of the binary as a host's scanner reads them.
inline std::map<juce::String, uint32_t> lv2PortIndices (const juce::File& binary)
{
    const auto ttl = binary.getParentDirectory().getChildFile ("dsp.ttl").loadFileAsString();
    std::map<juce::String, uint32_t> result;

    for (auto block : juce::StringArray::fromTokens (ttl.fromFirstOccurrenceOf ("lv2:port [", false, false), "]", ""))
    {
        const auto symbol = block.fromFirstOccurrenceOf ("lv2:symbol \"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        const auto index = block.fromFirstOccurrenceOf ("lv2:index ", false, false).getIntValue();

        if (symbol.isNotEmpty() && block.contains ("lv2:index "))
            result[symbol] = (uint32_t) index;
    }

    return result;
}
} // namespace quillfern::test
