#include "gui/Quillfern_ParameterAttachment.h"

#include "processor/HeldGestures.h"

namespace quillfern
{
Quillfern_ParameterAttachment::Quillfern_ParameterAttachment (juce::AudioProcessorValueTreeState& valueTreeState,
                                                              juce::String parameterID)
    : parameter (valueTreeState.getParameter (parameterID)),
      state (valueTreeState),
      heldGestures (heldGesturesOf (valueTreeState.processor))
{
    if (parameter != nullptr)
        attachment = std::make_unique<juce::ParameterAttachment> (
            *parameter, [this] (float newValue) { parameterChangeCallback (newValue); }, nullptr);
}

Quillfern_ParameterAttachment::~Quillfern_ParameterAttachment()
{
    // A press whose release never comes (the editor closed during a drag) would otherwise
    // leave the host's gesture open for good.
    if (isInGesture())
    {
        gestureDepth = 0;
        endParameterGesture();
    }

    // Unregisters from the parameter and cancels any pending asynchronous update
    // before the listener pointer goes away.
    attachment.reset();
    listener = nullptr;
}

void Quillfern_ParameterAttachment::setListener (Quillfern_ParameterListener* newListener)
{
    listener = newListener;

    if (isBound() && listener != nullptr)
        attachment->sendInitialUpdate();
}

void Quillfern_ParameterAttachment::setNormalisedValue (float value)
{
    if (! isBound())
        return;

    const auto& range = parameter->getNormalisableRange();
    setPlainValue (range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, value))));
}

void Quillfern_ParameterAttachment::setValue (float plainValue)
{
    if (isBound())
        setPlainValue (plainValue);
}

void Quillfern_ParameterAttachment::setPlainValue (float plainValue)
{
    // With no gesture open a value brings its own; an unchanged one sends nothing at all,
    // not an empty undo step.
    if (isInGesture())
    {
        attachment->setValueAsPartOfGesture (plainValue);
    }
    else if (parameter->getValue() != parameter->convertTo0to1 (plainValue))
    {
        beginGesture();
        attachment->setValueAsPartOfGesture (plainValue);
        endGesture();
    }
}

void Quillfern_ParameterAttachment::beginGesture()
{
    if (isBound() && gestureDepth++ == 0)
        beginParameterGesture();
}

void Quillfern_ParameterAttachment::endGesture()
{
    if (isBound() && gestureDepth > 0 && --gestureDepth == 0)
        endParameterGesture();
}

// Through the processor's held gestures, so that a host writing Touch automation sees a click.
void Quillfern_ParameterAttachment::beginParameterGesture()
{
    if (heldGestures != nullptr)
        heldGestures->begin (*parameter);
    else
        attachment->beginGesture();
}

void Quillfern_ParameterAttachment::endParameterGesture()
{
    if (heldGestures != nullptr)
        heldGestures->end (*parameter);
    else
        attachment->endGesture();
}

void Quillfern_ParameterAttachment::resetToDefault()
{
    if (isBound())
        setNormalisedValue (parameter->getDefaultValue());
}

juce::String Quillfern_ParameterAttachment::getParameterID() const
{
    return isBound() ? parameter->getParameterID() : juce::String();
}

void Quillfern_ParameterAttachment::parameterChangeCallback (float newValue)
{
    if (listener != nullptr)
        listener->parameterChanged (parameter, newValue);
}
} // namespace quillfern
