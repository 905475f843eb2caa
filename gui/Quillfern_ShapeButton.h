#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace quillfern
{
// A small button drawn as one of six line icons; fires on the press.
// 0 top-left corner, 1 bottom-right corner, 2 chevron left, 3 chevron right,
// 4 plus, 5 rounded box. Any other shape draws nothing.
class Quillfern_ShapeButton : public juce::TextButton,
                              public juce::Button::Listener
{
public:
    Quillfern_ShapeButton();
    ~Quillfern_ShapeButton() override;

    void setShape (int newShape);
    int getShape() const noexcept { return shape; }

    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button*) override;
    void focusGained (FocusChangeType cause) override;
    void focusLost (FocusChangeType cause) override;

private:
    bool focusMarked = false; // between focusGained and focusLost
    int shape = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_ShapeButton)
};
} // namespace quillfern
