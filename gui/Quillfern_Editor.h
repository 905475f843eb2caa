#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui/Quillfern_Canvas.h"
#include "gui/Quillfern_Connector.h"
#include "gui/Quillfern_EditorInfo.h"
#include "gui/Quillfern_FocusKeeper.h"
#include "gui/Quillfern_LookAndFeel.h"
#include "gui/Quillfern_ModSlider.h"
#include "gui/Quillfern_Selector.h"
#include "gui/Quillfern_ShapeButton.h"
#include "gui/Quillfern_Slider.h"
#include "presets/ABCompareController.h"
#include "presets/PresetController.h"
#include "processor/PluginProcessor.h"

#include <array>

namespace quillfern
{
/** The content of the plug-in window, laid out once at the base size; the shell scales it. */
class Quillfern_Editor : public juce::Component,
                         public Quillfern_FocusKeeper,
                         public juce::Button::Listener,
                         public juce::Timer
{
public:
    Quillfern_Editor (QuillfernTemplateAudioProcessor& processorToShow, Quillfern_EditorInfo& info);
    ~Quillfern_Editor() override;

    void buttonClicked (juce::Button* button) override;
    /** Shows what the processor published: the trail (repainting the canvas only where it
        moved), the live ticks and the Speed text. The timer calls it while the editor shows.
    */
    void showLatest();
    void timerCallback() override;

    struct TrailSnapshot
    {
        std::array<float, kTrailLength> x, y, z;
    };

    juce::AudioProcessorValueTreeState& valueTreeState;
    PreferenceManager& preferenceManager;
    QuillfernTemplateAudioProcessor& processor;
    TrailSnapshot trailSnapshot;
    Quillfern_EditorInfo& editorInfo;
    Quillfern_LookAndFeel lookAndFeel; // outlives every child that draws with it

    Quillfern_Canvas canvas;
    Quillfern_ShapeButton scaleDownButton;
    Quillfern_ShapeButton scaleUpButton;
    juce::Label titleLabel;
    PresetController presetController;
    ABCompareController compareController;

    Quillfern_Slider speedSlider;
    Quillfern_Slider characterSlider;
    Quillfern_Slider intensitySlider;
    Quillfern_Selector pitchSourceSelector;
    Quillfern_Connector pitchConnector;
    Quillfern_ModSlider pitchDepthSlider;
    Quillfern_Selector filterSourceSelector;
    Quillfern_Connector filterConnector;
    Quillfern_ModSlider filterDepthSlider;
    Quillfern_Selector flangerSourceSelector;
    Quillfern_Connector flangerConnector;
    Quillfern_ModSlider flangerDepthSlider;
    Quillfern_Selector levelSourceSelector;
    Quillfern_Connector levelConnector;
    Quillfern_ModSlider levelDepthSlider;
    Quillfern_Selector panSourceSelector;
    Quillfern_Connector panConnector;
    Quillfern_ModSlider panDepthSlider;

    // The motion row along the bottom.
    juce::Label motionCaption;
    Quillfern_Selector motionSelector;
    Quillfern_Slider seedSlider;
    Quillfern_ShapeButton randomSeedButton;
    juce::Label syncCaption;
    Quillfern_Selector syncSelector;
    Quillfern_Slider rateSlider;

    // The output row below it, in the effect family's style, with Follow and Note Restart.
    Quillfern_ModSlider mixSlider;
    Quillfern_ModSlider outputSlider;
    Quillfern_ModSlider followSlider;
    juce::Label noteRestartCaption;
    Quillfern_Selector noteRestartSelector;

    // Added last, so it is the topmost child and scales with the content.
    juce::TooltipWindow tooltipWindow { nullptr, 700 };

private:
    void describeControls();
    void showScaleSaveProblem (const juce::String& problem);
    void pickRandomSeed();
    void showLiveAmounts();

    juce::String lastScaleSaveProblem;
    Quillfern_ParameterAttachment seedAttachment;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Quillfern_Editor)
};
} // namespace quillfern
