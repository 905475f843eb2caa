#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// A small button drawn as one of eight line icons (a Shape); fires on the press.
// Any other shape number draws nothing.
class Quillfern_ShapeButton : public juce::TextButton,
                              public juce::Button::Listener
{
public:
    enum Shape : int
    {
        topLeftCorner = 0,
        bottomRightCorner = 1,
        chevronLeft = 2,
        chevronRight = 3,
        plus = 4,
        roundedBox = 5,
        die = 6, // pick a random seed
        copy = 7 // two overlapping boxes: copy the settings
    };

    Quillfern_ShapeButton();
    ~Quillfern_ShapeButton() override;

    void setShape (int newShape);
    int getShape() const noexcept { return shape; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button*) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    int shape = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_ShapeButton)
};
} // namespace quillfern
