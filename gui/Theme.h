#pragma once

#include <juce_graphics/juce_graphics.h>

namespace quillfern
{
// The palette, the fonts and the colour identifiers every widget draws with.
// All of them are dynamically initialised in Theme.cpp, in the order declared
// here; read them at run time only, never from another file's static initialiser.
namespace Colours
{
extern const juce::Colour background, white, darkWhite, grey, dark, black, red, darkRed, orange, darkOrange,
    yellow, darkYellow, green, darkGreen, blue, darkBlue, vividBlue, lightGrey;
} // namespace Colours

// Used on the message thread only.
namespace Fonts
{
extern const juce::Font DINosaur, DINosaurBold, label, title, selector;
} // namespace Fonts

// The outline a control draws around itself while it has the keyboard focus.
void drawFocusMark (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Colour colour);

// Identifiers under which widgets store their colours; kept clear of JUCE's own ranges.
enum ColourIds
{
    buttonColourId = 0x2000100,
    buttonDownColourId = 0x2000101,
    controlColourId = 0x2000300,
    controlDimColourId = 0x2000301,
    connectorColourId = 0x2000400,
    connectorDimColourId = 0x2000401
};
} // namespace quillfern
