#include "gui/Quillfern_Selector.h"

#include "gui/Quillfern_FocusKeeper.h"
#include "gui/Theme.h"

#include <cmath>

namespace quillfern
{
namespace
{
constexpr float kStrokeInside = 0.75f; // half the circle's stroke
constexpr float kTextGap = 2.5f;       // between a name and the stroke, a pixel at the smallest scale
} // namespace

Quillfern_Selector::Quillfern_Selector (juce::AudioProcessorValueTreeState& state, juce::String parameterID)
    : attachment (state, parameterID)
{
    setColour (controlColourId, Colours::white);
    setColour (controlDimColourId, Colours::grey);
    setWantsKeyboardFocus (true);
    attachment.setListener (this);
}

Quillfern_Selector::~Quillfern_Selector()
{
    attachment.setListener (nullptr);
}

Quillfern_Selector::Cells Quillfern_Selector::getCells() const
{
    Cells cells;
    const auto* parameter = attachment.getParameter();

    if (parameter == nullptr || parameter->getNumSteps() <= 0)
        return cells;

    const auto n = (float) parameter->getNumSteps();
    cells.count = parameter->getNumSteps();
    cells.width = ((float) getWidth() - 2.0f) / n;
    cells.pitch = cells.width + 2.0f;
    return cells;
}

void Quillfern_Selector::mouseDown (const juce::MouseEvent& e)
{
    Quillfern_FocusKeeper::pressed (*this);

    // Every press opens a gesture that its release closes, so a reset press is
    // seen by the host inside a begin/end pair as well.
    attachment.beginGesture();

    if (e.getNumberOfClicks() > 1 || e.mods.isAltDown())
        attachment.resetToDefault();

    const auto cells = getCells();
    const auto x = e.position.x;

    for (int i = 0; i < cells.count; ++i)
    {
        if (cells.left (i) <= x && x < cells.left (i) + cells.width)
        {
            selectedIndex = i;
            repaint();
            attachment.setValue ((float) i);
            break;
        }
    }

    notifyListeners();
}

void Quillfern_Selector::mouseUp (const juce::MouseEvent&)
{
    attachment.endGesture();
    notifyListeners();
}

void Quillfern_Selector::paint (juce::Graphics& g)
{
    const auto cells = getCells();
    const auto* parameter = attachment.getParameter();
    const auto h = (float) getHeight();
    const auto circleWidth = cells.width - 2.0f * (float) cells.count;

    for (int i = 0; i < cells.count; ++i)
    {
        const juce::Rectangle<float> circle { cells.left (i), 1.0f, circleWidth, h - 2.0f };

        g.setColour (findColour (controlColourId));
        g.drawEllipse (circle, 1.5f);

        if (i == selectedIndex)
            g.fillEllipse (circle);

        // Centred on the circle, no wider than the circle is, less a gap inside its stroke, at
        // the height of the letters' tops (a third of the font's height above the middle); a
        // name wider than that is narrowed to fit.
        const auto halfWidth = circle.getWidth() / 2.0f - kStrokeInside - kTextGap;
        const auto halfHeight = circle.getHeight() / 2.0f - kStrokeInside - kTextGap;
        const auto letters = juce::jmin (0.95f, Fonts::selector.getHeight() * 0.33f / halfHeight);
        const auto textWidth = 2.0f * halfWidth * std::sqrt (1.0f - letters * letters);
        // A little up: the capitals keep more room above than a descender below.
        const auto textArea = circle.withSizeKeepingCentre (textWidth, circle.getHeight()).translated (0.0f, -0.25f);
        juce::GlyphArrangement text;
        text.addFittedText (Fonts::selector, parameter->getText (parameter->convertTo0to1 ((float) i), 0),
                            textArea.getX(), textArea.getY(), textArea.getWidth(), textArea.getHeight(),
                            juce::Justification::centred, 1, 0.7f);
        g.setColour (findColour (i == selectedIndex ? controlDimColourId : controlColourId));
        text.draw (g);
    }

    if (hasKeyboardFocus (false))
        drawFocusMark (g, getLocalBounds(), findColour (controlColourId));
}

juce::String Quillfern_Selector::getSelectedName() const
{
    const auto* parameter = attachment.getParameter();
    return parameter != nullptr ? parameter->getText (parameter->convertTo0to1 ((float) selectedIndex), 0) : juce::String();
}

void Quillfern_Selector::selectFromUser (int index)
{
    const auto cells = getCells();

    if (cells.count == 0)
        return;

    selectedIndex = juce::jlimit (0, cells.count - 1, index);
    repaint();
    attachment.beginGesture();
    attachment.setValue ((float) selectedIndex);
    attachment.endGesture();
    notifyListeners();
}

bool Quillfern_Selector::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::rightKey || code == juce::KeyPress::downKey)
        selectFromUser (selectedIndex + 1);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::upKey)
        selectFromUser (selectedIndex - 1);
    else if (code == juce::KeyPress::homeKey)
        selectFromUser (0);
    else if (code == juce::KeyPress::endKey)
        selectFromUser (getCells().count - 1);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        attachment.beginGesture();
        attachment.resetToDefault();
        attachment.endGesture();
        notifyListeners();
    }
    else
        return false;

    return true;
}

void Quillfern_Selector::focusGained (FocusChangeType cause)
{
    repaint();
    Quillfern_FocusKeeper::gained (*this, cause);
}

void Quillfern_Selector::focusLost (FocusChangeType)
{
    repaint();
    Quillfern_FocusKeeper::lost (*this);
}

std::unique_ptr<juce::AccessibilityHandler> Quillfern_Selector::createAccessibilityHandler()
{
    // Read as the selected choice's name; setting a name selects that choice.
    class ChoiceValue : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit ChoiceValue (Quillfern_Selector& s) : selector (s) {}

        bool isReadOnly() const override { return false; }
        juce::String getCurrentValueAsString() const override { return selector.getSelectedName(); }

        void setValueAsString (const juce::String& newValue) override
        {
            if (const auto* choice = dynamic_cast<const juce::AudioParameterChoice*> (selector.attachment.getParameter()))
                if (const auto index = choice->choices.indexOf (newValue.trim(), true); index >= 0)
                    selector.selectFromUser (index);
        }

    private:
        Quillfern_Selector& selector;
    };

    return std::make_unique<juce::AccessibilityHandler> (*this,
                                                         juce::AccessibilityRole::comboBox,
                                                         juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<ChoiceValue> (*this) });
}

void Quillfern_Selector::parameterChanged (juce::RangedAudioParameter* parameter, float newValue)
{
    if (parameter->getParameterID() != attachment.getParameterID())
        return;

    selectedIndex = (int) newValue;
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}

void Quillfern_Selector::notifyListeners()
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.selectorChanged (this); });
}
} // namespace quillfern
