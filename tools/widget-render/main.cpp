// Renders one widget, or the whole editor, into a PNG without a display.
//
//   widget-render <widget> <out.png> [options]
//   widget-render all <folder> [options]      one PNG per widget
//
// widgets: slider, modslider, selector, connector, shapebutton, textbutton, canvas, editor
// options:
//   --set ID=value      set a parameter first (normalised 0..1), repeatable
//   --param ID          parameter the widget binds to (defaults per widget)
//   --size WxH          component size (defaults to the editor's layout)
//   --scale S           drawing scale, e.g. 2 for the largest editor scale
//   --trail N           newest N points of a Lorenz trail (default 8192; 0 = empty)
//   --marker A          a depth slider's live tick at A (-1..1)
//   --label TEXT        slider label; --text TEXT for the text button
//   --shape N           shape button icon
//   --themed            the colours the editor gives each widget
//   --transparent       no background fill

#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "gui/Quillfern_Canvas.h"
#include "gui/Quillfern_Connector.h"
#include "gui/Quillfern_ModSlider.h"
#include "gui/Quillfern_Selector.h"
#include "gui/Quillfern_ShapeButton.h"
#include "gui/Quillfern_Slider.h"
#include "gui/Quillfern_TextButton.h"
#include "gui/Theme.h"
#include "WidgetRender.h"

#include <iostream>
#include <memory>
#include <optional>

namespace
{
using namespace quillfern;

struct Options
{
    juce::String widget, output, parameterID, label, text { "Default" };
    juce::StringPairArray values;
    std::optional<float> marker;
    int width = 0, height = 0, shape = -100, trail = kCanvasTrailLength;
    float scale = 1.0f;
    bool themed = false, transparent = false;
};

struct WidgetInfo
{
    const char* name;
    int width, height;
    const juce::String& defaultParameter;
};

const juce::String noParameter;

const WidgetInfo widgets[] {
    { "slider", 210, 40, kParameter_Speed },
    { "modslider", 120, 40, kParameter_PitchDepth },
    { "selector", 70, 19, kParameter_PitchSource },
    { "connector", 19, 19, kParameter_PitchDepth },
    { "shapebutton", 20, 20, noParameter },
    { "textbutton", 310, 20, noParameter },
    { "canvas", 320, 320, noParameter },
    { "editor", 0, 0, noParameter },
};

const WidgetInfo* findWidget (const juce::String& name)
{
    for (auto& info : widgets)
        if (name == info.name)
            return &info;

    return nullptr;
}

std::unique_ptr<juce::Component> makeWidget (const WidgetInfo& info,
                                             const Options& options,
                                             QuillfernTemplateAudioProcessor& processor)
{
    auto& state = processor.valueTreeState;
    const auto id = options.parameterID.isNotEmpty() ? options.parameterID : info.defaultParameter;
    const juce::String name (info.name);

    if (name == "slider")
    {
        auto slider = std::make_unique<Quillfern_Slider> (state, id);
        slider->labelText = options.label.isNotEmpty() ? options.label : juce::String ("Speed");

        if (options.themed)
        {
            slider->setColour (controlColourId, Colours::yellow);
            slider->setColour (controlDimColourId, Colours::darkYellow);
        }

        return slider;
    }

    if (name == "modslider")
    {
        auto slider = std::make_unique<Quillfern_ModSlider> (state, id);
        slider->labelText = options.label.isNotEmpty() ? options.label : juce::String ("Pitch");

        if (options.themed)
        {
            slider->setColour (controlColourId, Colours::blue);
            slider->setColour (controlDimColourId, Colours::darkBlue);
        }

        slider->setLiveMarker (options.marker);
        return slider;
    }

    if (name == "selector")
    {
        auto selector = std::make_unique<Quillfern_Selector> (state, id);

        if (options.themed)
        {
            selector->setColour (controlColourId, Colours::yellow);
            selector->setColour (controlDimColourId, Colours::background);
        }

        return selector;
    }

    if (name == "connector")
    {
        auto connector = std::make_unique<Quillfern_Connector> (state, id);

        if (options.themed)
        {
            connector->setColour (connectorColourId, Colours::yellow);
            connector->setColour (connectorDimColourId, Colours::darkYellow);
        }

        return connector;
    }

    if (name == "shapebutton")
    {
        auto button = std::make_unique<Quillfern_ShapeButton>();
        button->setShape (options.shape == -100 ? 3 : options.shape);
        return button;
    }

    if (name == "textbutton")
    {
        auto button = std::make_unique<Quillfern_TextButton>();
        button->displayText = options.text;
        return button;
    }

    if (name == "canvas")
    {
        auto canvas = std::make_unique<Quillfern_Canvas>();
        render::fillLorenzTrail (canvas->trailX, canvas->trailY, canvas->trailZ, options.trail);
        return canvas;
    }

    // The whole editor, as the host would get it; its timer copies the trail.
    std::array<float, kCanvasTrailLength> x, y, z;
    x.fill (0.5f);
    y.fill (0.0f);
    z.fill (0.5f);
    render::fillLorenzTrail (x, y, z, options.trail);

    for (size_t i = 0; i < x.size(); ++i)
        processor.trail.push (x[i], y[i], z[i]);

    return std::unique_ptr<juce::Component> (processor.createEditor());
}

bool renderOne (const WidgetInfo& info, const Options& options, const juce::File& output)
{
    QuillfernTemplateAudioProcessor processor;

    for (auto& key : options.values.getAllKeys())
    {
        auto* parameter = processor.valueTreeState.getParameter (key);

        if (parameter == nullptr)
        {
            std::cerr << "no parameter " << key << "\n";
            return false;
        }

        parameter->setValueNotifyingHost (options.values[key].getFloatValue());
    }

    auto widget = makeWidget (info, options, processor);

    if (info.width > 0)
        widget->setSize (options.width > 0 ? options.width : info.width,
                         options.height > 0 ? options.height : info.height);

    widget->setVisible (true);

    // Lets asynchronous updates and the editor's timer run once.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    const auto background = options.transparent ? juce::Colours::transparentBlack : Colours::background;
    const auto image = render::renderComponent (*widget, options.scale, background);

    if (! render::writePng (image, output))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return false;
    }

    std::cout << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
    return true;
}

bool parse (const juce::StringArray& args, Options& options)
{
    if (args.size() < 2)
        return false;

    options.widget = args[0];
    options.output = args[1];

    for (int i = 2; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : juce::String(); };

        if (arg == "--set")
        {
            const auto pair = next();
            options.values.set (pair.upToFirstOccurrenceOf ("=", false, false),
                                pair.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (arg == "--param")
            options.parameterID = next();
        else if (arg == "--size")
        {
            const auto size = next();
            options.width = size.upToFirstOccurrenceOf ("x", false, true).getIntValue();
            options.height = size.fromFirstOccurrenceOf ("x", false, true).getIntValue();
        }
        else if (arg == "--scale")
            options.scale = next().getFloatValue();
        else if (arg == "--trail")
            options.trail = next().getIntValue();
        else if (arg == "--marker")
            options.marker = next().getFloatValue();
        else if (arg == "--label")
            options.label = next();
        else if (arg == "--text")
            options.text = next();
        else if (arg == "--shape")
            options.shape = next().getIntValue();
        else if (arg == "--themed")
            options.themed = true;
        else if (arg == "--transparent")
            options.transparent = true;
        else
            return false;
    }

    return options.scale > 0.0f;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    Options options;

    if (! parse (args, options))
    {
        std::cerr << "usage: widget-render <widget|all> <out.png|folder> [--set ID=value] [--param ID] [--size WxH]\n"
                     "       [--scale S] [--trail N] [--marker A] [--label TEXT] [--text TEXT] [--shape N] [--themed] [--transparent]\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (options.output);

    if (options.widget == "all")
    {
        if (! output.createDirectory())
            return 1;

        for (auto& info : widgets)
            if (! renderOne (info, options, output.getChildFile (juce::String (info.name) + ".png")))
                return 1;

        return 0;
    }

    const auto* info = findWidget (options.widget);

    if (info == nullptr)
    {
        std::cerr << "unknown widget " << options.widget << "\n";
        return 2;
    }

    return renderOne (*info, options, output) ? 0 : 1;
}
