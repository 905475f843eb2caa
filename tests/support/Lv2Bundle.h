#pragma once

#include <juce_core/juce_core.h>

#include <lv2/urid/urid.h>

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
