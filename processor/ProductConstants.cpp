#include "processor/ProductConstants.h"

namespace quillfern
{
const juce::String kManufacturer { productText::manufacturer };
const juce::String kProductName { productText::productName };
const juce::String kProductVersion { productText::productVersion };
} // namespace quillfern
