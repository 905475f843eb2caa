#include "gui/Quillfern_SliderBase.h"

#include "gui/Quillfern_FocusKeeper.h"
#include "gui/SliderMotion.h"
#include "gui/Theme.h"
#include "processor/ValueTextParser.h"

namespace quillfern
{
namespace
{
// A held slider's opacity: visibly dimmed, its value text still above 4.5:1 on the background.
constexpr float kHeldAlpha = 0.6f;

// What a screen reader or another assistive technology reads and sets: the normalised
// position, announced as the value text.
class SliderValueInterface : public juce::AccessibilityValueInterface
{
public:
    explicit SliderValueInterface (Quillfern_SliderBase& s) : slider (s) {}

    bool isReadOnly() const override { return slider.isHeld(); }
    double getCurrentValue() const override { return slider.getValue(); }
    juce::String getCurrentValueAsString() const override { return slider.getValueText(); }
    void setValue (double newValue) override { slider.setValueFromUser ((float) newValue); }
    void setValueAsString (const juce::String& newValue) override { slider.applyValueText (newValue); }
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, sliderMotion::kKeyStep }; }

private:
    Quillfern_SliderBase& slider;
};

class SliderAccessibilityHandler : public juce::AccessibilityHandler
{
public:
    explicit SliderAccessibilityHandler (Quillfern_SliderBase& s)
        : juce::AccessibilityHandler (s,
                                      juce::AccessibilityRole::slider,
                                      juce::AccessibilityActions().addAction (juce::AccessibilityActionType::showMenu,
                                                                              [&s] { s.showContextMenu(); }),
                                      Interfaces { std::make_unique<SliderValueInterface> (s) }),
          slider (s)
    {
    }

    // The drawn name unless the owner gave a fuller title.
    juce::String getTitle() const override
    {
        const auto title = slider.getTitle();
        return title.isNotEmpty() ? title : slider.labelText;
    }

private:
    Quillfern_SliderBase& slider;
};
} // namespace

Quillfern_SliderBase::Quillfern_SliderBase (juce::AudioProcessorValueTreeState& state, juce::String parameterID)
    : attachment (state, parameterID)
{
    setWantsKeyboardFocus (true);

    valueEditor.setJustification (juce::Justification::centredRight);
    valueEditor.setIndents (2, 0);
    valueEditor.setBorder (juce::BorderSize<int> (1, 2, 1, 3)); // the text clear of the outline at every scale
    valueEditor.setSelectAllWhenFocused (true);
    valueEditor.onReturnKey = [this] { closeValueEditor (true, true); };
    valueEditor.onEscapeKey = [this] { closeValueEditor (false, true); };
    // The focus went elsewhere (a click on another control, another window): it stays there.
    valueEditor.onFocusLost = [this] {
        Quillfern_FocusKeeper::lost (valueEditor);
        closeValueEditor (true, false);
    };
    addChildComponent (valueEditor);
}

Quillfern_SliderBase::~Quillfern_SliderBase() = default;

bool Quillfern_SliderBase::takeEditingPress (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showContextMenu();
    else if (e.mods.isCommandDown())
        showValueEditor();
    else
        return false;

    pressTaken = true;
    return true;
}

bool Quillfern_SliderBase::releaseTakenPress()
{
    const auto taken = pressTaken;
    pressTaken = false;
    return taken;
}

void Quillfern_SliderBase::showContextMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    menu.addItem (enterValueItem, juce::String::fromUTF8 ("Enter value\xe2\x80\xa6"), ! held);
    menu.addItem (resetItem, "Reset to default", ! held);

    launchMenu (std::move (menu), [safeThis = juce::Component::SafePointer<Quillfern_SliderBase> (this)] (int item) {
        if (safeThis == nullptr)
            return;

        if (item == enterValueItem)
        {
            safeThis->showValueEditor();

            // The menu's window had the focus; as it closes, the window manager hands the focus
            // to a window of its choice, which in a host can come after the field took it.
            juce::Timer::callAfterDelay (kMenuFocusSettleMs, [safeThis] {
                if (safeThis != nullptr)
                    safeThis->reclaimFocusForValueEditor();
            });
        }
        else if (item == resetItem)
            safeThis->resetFromUser();
    });
}

void Quillfern_SliderBase::launchMenu (juce::PopupMenu menu, std::function<void (int)> onChosen)
{
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this), std::move (onChosen));
}

void Quillfern_SliderBase::holdAt (float normalised)
{
    const auto shown = juce::jlimit (0.0f, 1.0f, normalised);

    if (held && shown == value)
        return;

    if (editing)
        closeValueEditor (false, valueEditor.hasKeyboardFocus (false)); // the keys stay with the slider

    held = true;
    value = shown;
    setAlpha (kHeldAlpha);
    repaint();
}

void Quillfern_SliderBase::release()
{
    if (! held)
        return;

    held = false;
    setAlpha (1.0f);

    if (auto* parameter = attachment.getParameter())
        value = parameter->getValue();

    repaint();
}

void Quillfern_SliderBase::showValueEditor()
{
    if (attachment.getParameter() == nullptr || held)
        return;

    const auto area = getValueTextArea();
    valueEditor.setBounds (area.withTrimmedLeft (area.getWidth() / 2));
    valueEditor.setFont (Fonts::label);
    valueEditor.setColour (juce::TextEditor::backgroundColourId, Colours::background);
    valueEditor.setColour (juce::TextEditor::textColourId, findColour (controlColourId));
    valueEditor.setColour (juce::TextEditor::outlineColourId, findColour (controlColourId));
    valueEditor.setColour (juce::TextEditor::focusedOutlineColourId, findColour (controlColourId));
    valueEditor.setColour (juce::TextEditor::highlightColourId, findColour (controlColourId).withAlpha (0.35f));
    valueEditor.setColour (juce::TextEditor::highlightedTextColourId, findColour (controlColourId));
    valueEditor.setColour (juce::CaretComponent::caretColourId, findColour (controlColourId));
    valueEditor.setText (valueText, false);
    valueEditor.selectAll();

    editing = true;
    valueEditor.setVisible (true);

    if (isShowing())
        Quillfern_FocusKeeper::give (valueEditor);
}

void Quillfern_SliderBase::reclaimFocusForValueEditor()
{
    if (! editing || ! valueEditor.isShowing())
        return;

    // The plug-in still counts the field as focused while its window has lost the focus, so the
    // window itself asks for it back; the focus-in that follows returns it to the field.
    if (auto* peer = getPeer(); peer != nullptr && ! peer->isFocused())
        peer->grabFocus();

    Quillfern_FocusKeeper::give (valueEditor);
}

void Quillfern_SliderBase::closeValueEditor (bool commit, bool keepFocus)
{
    // Hiding the focused editor loses its focus, which calls back here; only the first counts.
    if (! editing)
        return;

    editing = false;

    if (commit)
        applyValueText (valueEditor.getText());

    valueEditor.setVisible (false);

    if (keepFocus && isShowing())
        Quillfern_FocusKeeper::give (*this);
}

bool Quillfern_SliderBase::applyValueText (const juce::String& text)
{
    auto* parameter = attachment.getParameter();
    float plain = 0.0f;

    if (parameter == nullptr || held || ! parseValueText (*parameter, text, plain))
        return false;

    const auto& range = parameter->getNormalisableRange();
    setValueFromUser (range.convertTo0to1 (range.getRange().clipValue (plain)));
    return true;
}

void Quillfern_SliderBase::setValueFromUser (float normalised)
{
    if (held)
        return;

    value = juce::jlimit (0.0f, 1.0f, normalised);
    repaint();
    attachment.beginGesture();
    attachment.setNormalisedValue (value);
    attachment.endGesture();
    notifyListeners();
}

void Quillfern_SliderBase::resetFromUser()
{
    if (held)
        return;

    attachment.beginGesture();
    resetValue();
    attachment.endGesture();
    notifyListeners();
}

bool Quillfern_SliderBase::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Keys with Ctrl, Alt or Cmd belong to the host's shortcuts.
    if (mods.isCommandDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    const auto step = mods.isShiftDown() ? sliderMotion::kFineKeyStep : sliderMotion::kKeyStep;
    const auto code = key.getKeyCode();

    if (code == juce::KeyPress::returnKey)
        showValueEditor();
    else if (code == juce::KeyPress::rightKey || code == juce::KeyPress::upKey)
        setValueFromUser (value + step);
    else if (code == juce::KeyPress::leftKey || code == juce::KeyPress::downKey)
        setValueFromUser (value - step);
    else if (code == juce::KeyPress::homeKey)
        setValueFromUser (0.0f);
    else if (code == juce::KeyPress::endKey)
        setValueFromUser (1.0f);
    else if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
        resetFromUser();
    else
        return false;

    return true;
}

void Quillfern_SliderBase::focusGained (FocusChangeType cause)
{
    repaint();

    // The window handing the focus back to the slider while its field is open: the field has it.
    if (cause == focusChangedDirectly && editing && valueEditor.isShowing())
    {
        Quillfern_FocusKeeper::give (valueEditor);
        return;
    }

    Quillfern_FocusKeeper::gained (*this, cause);
}

void Quillfern_SliderBase::focusLost (FocusChangeType)
{
    repaint();
    Quillfern_FocusKeeper::lost (*this);
}

void Quillfern_SliderBase::paintOverChildren (juce::Graphics& g)
{
    // Where the keys go, which is not always where the last focusGained went.
    if (hasKeyboardFocus (false))
        drawFocusMark (g, getLocalBounds(), findColour (controlColourId));
}

std::unique_ptr<juce::AccessibilityHandler> Quillfern_SliderBase::createAccessibilityHandler()
{
    return std::make_unique<SliderAccessibilityHandler> (*this);
}

void Quillfern_SliderBase::parameterChanged (juce::RangedAudioParameter* parameter, float newValue)
{
    const auto normalised = parameter->convertTo0to1 (newValue);

    if (parameter->getParameterID() != attachment.getParameterID())
        return;

    if (! held)
        value = juce::jlimit (0.0f, 1.0f, normalised);

    valueText = parameter->getText (normalised, 100);
    repaint();

    if (auto* handler = getAccessibilityHandler())
        handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
}
void Quillfern_SliderBase::mouseDown (const juce::MouseEvent& e)
{
    Quillfern_FocusKeeper::pressed (*this);

    if (takeEditingPress (e))
        return;

    if (held)
    {
        pressTaken = true; // its drag and release leave the value alone too
        return;
    }

    const auto x = e.position.x;
    dragStartX = x;

    // Every press opens a gesture that its release closes, so the host sees
    // resets and fine drags inside a begin/end pair as well.
    attachment.beginGesture();

    if (e.getNumberOfClicks() > 1 || e.mods.isAltDown())
    {
        ignoreDrag = true;
        resetValue();
    }
    else if (! e.mods.isShiftDown())
    {
        value = positionToValue (x);
        repaint();
        attachment.setNormalisedValue (value);
    }

    notifyListeners();
}

void Quillfern_SliderBase::mouseDrag (const juce::MouseEvent& e)
{
    if (pressWasTaken())
        return;

    // A hold that began during the drag freezes it; the release still ends the gesture.
    if (! ignoreDrag && ! held)
    {
        const auto x = e.position.x;

        value = e.mods.isShiftDown() ? sliderMotion::fineDrag (value, x, dragStartX)
                                     : positionToValue (x);

        repaint();
        attachment.setNormalisedValue (value);
    }

    notifyListeners();
}

void Quillfern_SliderBase::mouseUp (const juce::MouseEvent&)
{
    if (releaseTakenPress())
        return;

    ignoreDrag = false;
    attachment.endGesture();
    notifyListeners();
}

void Quillfern_SliderBase::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (held)
        return;

    value = sliderMotion::wheelStep (value, e, wheel);
    repaint();
    attachment.beginGesture();
    attachment.setNormalisedValue (value);
    attachment.endGesture();
    notifyListeners();
}

void Quillfern_SliderBase::notifyListeners()
{
    juce::Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.sliderChanged (this); });
}
} // namespace quillfern
