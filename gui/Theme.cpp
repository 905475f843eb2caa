#include "gui/Theme.h"

#include "OrvelBinaryData.h"

namespace quillfern
{
namespace
{
juce::Font makeFont (const char* data, int size)
{
    return juce::Font (juce::Typeface::createSystemTypefaceFor (data, (size_t) size));
}
} // namespace

// Everything lives in this one file so the definitions below initialise in order:
// colours first, then the two faces, then the fonts derived from them.
namespace Colours
{
const juce::Colour background { 0xff2a2a2a };
const juce::Colour white { 0xffdcdcdc };
const juce::Colour darkWhite { 0x26dcdcdc };
const juce::Colour grey { 0xff808080 };
const juce::Colour dark { 0xff404040 };
const juce::Colour black { 0xff1c1c1c };
const juce::Colour red { 0xffe65758 };
const juce::Colour darkRed { 0x26e65758 };
const juce::Colour orange { 0xfff4824b };
const juce::Colour darkOrange { 0x26f4824b };
const juce::Colour yellow { 0xffd9e360 };
const juce::Colour darkYellow { 0x26d9e360 };
const juce::Colour green { 0xff7fee48 };
const juce::Colour darkGreen { 0x267fee48 };
const juce::Colour blue { 0xff52b4eb };
const juce::Colour darkBlue { 0x2652b4eb };
const juce::Colour vividBlue { 0xff59c3ff };
} // namespace Colours

namespace Fonts
{
const juce::Font DINosaur = makeFont (OrvelBinaryData::InterRegular_otf, OrvelBinaryData::InterRegular_otfSize);
const juce::Font DINosaurBold = makeFont (OrvelBinaryData::InterSemiBold_otf, OrvelBinaryData::InterSemiBold_otfSize);
const juce::Font label = DINosaur.withPointHeight (11.0f);
const juce::Font title = DINosaur.withPointHeight (13.0f);
const juce::Font selector = DINosaurBold.withPointHeight (10.0f);
} // namespace Fonts
} // namespace quillfern
