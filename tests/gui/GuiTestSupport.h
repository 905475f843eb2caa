/*
 * Gives widget tests a processor to bind to, mouse events to feed in, and ways to judge the
 * picture and the host traffic that result. A test sets a parameter or calls a widget's mouse
 * handlers through the helpers, then reads the parameter back, renders the component or asks a
 * HostRecorder what was sent. The temp folder is shared by a suite and must exist before a
 * processor is built, which the suite-level setup ensures.
 */
#pragma once

#include <gtest/gtest.h>

#include "processor/PluginProcessor.h"
#include "support/MessageLoop.h"
#include "WidgetRender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <thread>
#include <vector>

namespace quillfern::test
{
// A processor for its parameter tree; HOME points at a private temp folder so
// nothing the processor touches reaches the user's files.
class WidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // TemporaryFile only picks an unused name, so the folder has to be created explicitly.
        home = std::make_unique<juce::TemporaryFile>();
        home->getFile().createDirectory();
        setenv ("HOME", home->getFile().getFullPathName().toRawUTF8(), 1);
    }

    static void TearDownTestSuite()
    {
        // The contents go first: TemporaryFile's own clean-up is a plain delete, which can't
        // remove a folder that still holds files.
        home->getFile().deleteRecursively();
        home.reset();
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = processor.valueTreeState.getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    void setNormalised (const juce::String& id, float value) { parameter (id).setValueNotifyingHost (value); }
    float normalised (const juce::String& id) { return parameter (id).getValue(); }

    inline static std::unique_ptr<juce::TemporaryFile> home;
    // A per-test member, unlike the static folder, so each test starts with its own parameter
    // tree.
    QuillfernTemplateAudioProcessor processor;
};

inline juce::ModifierKeys shift() { return juce::ModifierKeys (juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier); }
inline juce::ModifierKeys alt() { return juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier); }
inline juce::ModifierKeys leftButton() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

// A synthesised event at x along the component's vertical middle.
inline juce::MouseEvent mouseAt (juce::Component& component,
                                 float x,
                                 juce::ModifierKeys mods = leftButton(),
                                 int clicks = 1)
{
    // The same point serves as current and mouse-down position, and the last argument says the
    // mouse was not dragged. Drag distances read from a single event are therefore 0; a drag shows
    // only as a change of x between successive events.
    const juce::Point<float> position { x, (float) component.getHeight() / 2.0f };
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, position, now, clicks, false);
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed)
{
    juce::MouseWheelDetails details {};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

// Press, optional drags, release, as a user would click.
inline void click (juce::Component& component, float x, juce::ModifierKeys mods = leftButton(), int clicks = 1)
{
    // The handlers are called directly, without hit testing or JUCE's own click counting. Passing
    // 2 for clicks sends one press that carries a count of 2; it neither sends a first press nor
    // calls mouseDoubleClick.
    component.mouseDown (mouseAt (component, x, mods, clicks));
    component.mouseUp (mouseAt (component, x, mods, clicks));
}

inline juce::Image renderImage (juce::Component& component) { return render::renderComponent (component); }

// The tolerance applies to each channel separately, alpha included: with 3, a red of 252 matches
// 255 but 251 does not.
inline bool coloursNear (juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs ((int) a.getAlpha() - (int) b.getAlpha()) <= tolerance
        && std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance
        && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

inline bool isEmpty (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

// Records what the host sees of one parameter: gestures and value changes.
class HostRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    // Counting starts here, so earlier changes are not seen. The parameter must outlive the
    // recorder, whose destructor still calls it.
    explicit HostRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    int begins = 0, ends = 0, changes = 0, changesOutsideGesture = 0;
    bool nested = false, endedBeforeBegun = false;
    std::vector<float> values;

private:
    void parameterValueChanged (int, float newValue) override
    {
        ++changes;
        values.push_back (newValue);

        // Equal counts mean no gesture is open: begin, change, end, change leaves this counter at
        // 1.
        if (begins == ends)
            ++changesOutsideGesture;
    }

    void parameterGestureChanged (int, bool starting) override
    {
        if (starting)
        {
            nested = nested || begins != ends;
            ++begins;
        }
        else
        {
            // Tested before counting this end. The flag stays set, so an end followed by a begin
            // is still caught although the totals finish equal at 1 and 1.
            endedBeforeBegun = endedBeforeBegun || ends >= begins;
            ++ends;
        }
    }

    juce::AudioProcessorParameter& parameter;
};

// Every change the host saw came inside one open gesture, and gestures are balanced.
inline void expectChangesInsideGestures (const HostRecorder& host)
{
    // These also hold for a recorder that heard nothing, so a test should check the number of
    // changes as well.
    EXPECT_EQ (host.changesOutsideGesture, 0);
    EXPECT_EQ (host.begins, host.ends);
    EXPECT_FALSE (host.nested);
    EXPECT_FALSE (host.endedBeforeBegun);
}
} // namespace quillfern::test
