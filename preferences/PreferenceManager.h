#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include "processor/ProductConstants.h"

namespace quillfern
{
// Per-user settings shared by every instance through one settings file.
class PreferenceManager
{
public:
    PreferenceManager();

private:
    juce::String manufacturerName { productText::manufacturer };
    juce::String productName { productText::productName };
    juce::ApplicationProperties properties;
};
} // namespace quillfern
