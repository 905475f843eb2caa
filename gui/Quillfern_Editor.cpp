#include "gui/Quillfern_Editor.h"

#include "gui/Theme.h"
#include "processor/ParameterIds.h"
#include "processor/ProductConstants.h"

namespace quillfern
{
Quillfern_Editor::Quillfern_Editor (QuillfernTemplateAudioProcessor& processorToShow, Quillfern_EditorInfo& info)
    : valueTreeState (processorToShow.valueTreeState),
      preferenceManager (processorToShow.preferenceManager),
      processor (processorToShow),
      editorInfo (info),
      presetController (*this, processorToShow.presetManager, info.width),
      speedSlider (valueTreeState, kParameter_Speed),
      intensitySlider (valueTreeState, kParameter_Intensity),
      pitchSourceSelector (valueTreeState, kParameter_PitchSource),
      pitchConnector (valueTreeState, kParameter_PitchDepth),
      pitchDepthSlider (valueTreeState, kParameter_PitchDepth),
      filterSourceSelector (valueTreeState, kParameter_FilterSource),
      filterConnector (valueTreeState, kParameter_FilterDepth),
      filterDepthSlider (valueTreeState, kParameter_FilterDepth),
      flangerSourceSelector (valueTreeState, kParameter_FlangerSource),
      flangerConnector (valueTreeState, kParameter_FlangerDepth),
      flangerDepthSlider (valueTreeState, kParameter_FlangerDepth),
      levelSourceSelector (valueTreeState, kParameter_LevelSource),
      levelConnector (valueTreeState, kParameter_LevelDepth),
      levelDepthSlider (valueTreeState, kParameter_LevelDepth),
      panSourceSelector (valueTreeState, kParameter_PanSource),
      panConnector (valueTreeState, kParameter_PanDepth),
      panDepthSlider (valueTreeState, kParameter_PanDepth),
      motionSelector (valueTreeState, kParameter_Motion),
      seedSlider (valueTreeState, kParameter_Seed),
      syncSelector (valueTreeState, kParameter_Sync),
      rateSlider (valueTreeState, kParameter_Rate),
      seedAttachment (valueTreeState, kParameter_Seed)
{
    const auto width = editorInfo.width;
    const auto height = editorInfo.height;

    for (auto* corner : { &scaleDownButton, &scaleUpButton })
    {
        corner->setColour (buttonColourId, Colours::grey);
        corner->setColour (buttonDownColourId, Colours::white);
    }

    scaleDownButton.setShape (0);
    scaleDownButton.setBounds (0, 0, 20, 20);
    scaleDownButton.addListener (this);
    addAndMakeVisible (scaleDownButton);

    scaleUpButton.setShape (1);
    scaleUpButton.setBounds (width - 20, height - 20, 20, 20);
    scaleUpButton.addListener (this);
    addAndMakeVisible (scaleUpButton);

    titleLabel.setText ("Orvel " + kProductVersion, juce::dontSendNotification);
    titleLabel.setFont (Fonts::title);
    titleLabel.setJustificationType (juce::Justification::left);
    titleLabel.setColour (juce::Label::textColourId, Colours::grey);
    titleLabel.setEditable (false, false, false);
    titleLabel.setBounds (15, 15, 150, 20);
    addAndMakeVisible (titleLabel);

    canvas.setColour (connectorColourId, Colours::yellow);
    canvas.setColour (connectorDimColourId, Colours::yellow);
    canvas.setBounds (20, 56, 320, 320);
    addAndMakeVisible (canvas);

    // The generator's sliders and the effect rows start 20 pixels right of the canvas.
    const auto columnX = canvas.getRight() + 20;

    const auto placeGeneratorSlider = [this] (Quillfern_Slider& slider, const char* label, int x, int y)
    {
        slider.labelText = label;
        slider.setColour (controlColourId, Colours::yellow);
        slider.setColour (controlDimColourId, Colours::darkYellow);
        slider.setBounds (x, y, 210, 40);
        addAndMakeVisible (slider);
    };

    placeGeneratorSlider (speedSlider, "Speed", columnX, 74);
    placeGeneratorSlider (intensitySlider, "Intensity", columnX, 114);

    struct EffectRow
    {
        Quillfern_Selector& selector;
        Quillfern_Connector& connector;
        Quillfern_ModSlider& depth;
        const char* label;
    };

    const EffectRow rows[] = {
        { pitchSourceSelector, pitchConnector, pitchDepthSlider, "Pitch" },
        { filterSourceSelector, filterConnector, filterDepthSlider, "Filter" },
        { flangerSourceSelector, flangerConnector, flangerDepthSlider, "Flanger" },
        { levelSourceSelector, levelConnector, levelDepthSlider, "Level" },
        { panSourceSelector, panConnector, panDepthSlider, "Pan" },
    };

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        const auto& row = rows[i];
        const auto rowY = 161 + 40 * i;

        row.selector.setColour (controlColourId, Colours::yellow);
        row.selector.setColour (controlDimColourId, Colours::background);
        row.selector.setBounds (columnX, rowY, 70, 19);
        addAndMakeVisible (row.selector);

        row.connector.setColour (connectorColourId, Colours::yellow);
        row.connector.setColour (connectorDimColourId, Colours::darkYellow);
        row.connector.setBounds (row.selector.getRight(), rowY, 19, 19);
        addAndMakeVisible (row.connector);

        row.depth.labelText = row.label;
        row.depth.setColour (controlColourId, Colours::blue);
        row.depth.setColour (controlDimColourId, Colours::darkBlue);
        row.depth.setBounds (canvas.getRight() + 110, rowY - 7, 120, 40);
        addAndMakeVisible (row.depth);
    }

    // The motion row: below the canvas and the effect rows, in the generator's colours.
    const auto motionRowY = canvas.getBottom() + 23;

    for (auto* selector : { &motionSelector, &syncSelector })
    {
        selector->setColour (controlColourId, Colours::yellow);
        selector->setColour (controlDimColourId, Colours::background);
    }

    motionSelector.setBounds (canvas.getX(), motionRowY, 180, 19);
    addAndMakeVisible (motionSelector);

    placeGeneratorSlider (seedSlider, "Seed", canvas.getX() + 200, motionRowY - 7);
    seedSlider.setSize (100, 40);

    randomSeedButton.setShape (6);
    randomSeedButton.setColour (buttonColourId, Colours::yellow);
    randomSeedButton.setColour (buttonDownColourId, Colours::white);
    randomSeedButton.setBounds (seedSlider.getRight() + 4, motionRowY - 8, 20, 20);
    randomSeedButton.addListener (this);
    addAndMakeVisible (randomSeedButton);

    syncSelector.setBounds (columnX, motionRowY, 70, 19);
    addAndMakeVisible (syncSelector);

    placeGeneratorSlider (rateSlider, "Rate", canvas.getRight() + 110, motionRowY - 7);
    rateSlider.setSize (120, 40);

    startTimer (33);
}

Quillfern_Editor::~Quillfern_Editor()
{
    stopTimer();
    scaleDownButton.removeListener (this);
    scaleUpButton.removeListener (this);
    randomSeedButton.removeListener (this);
}

void Quillfern_Editor::pickRandomSeed()
{
    const auto current = (int) valueTreeState.getRawParameterValue (kParameter_Seed)->load();
    auto seed = current;

    while (seed == current)
        seed = random.nextInt ({ 1, 1000 }); // 0 is the classic start, reached by a reset

    seedAttachment.beginGesture();
    seedAttachment.setValue ((float) seed);
    seedAttachment.endGesture();
}

void Quillfern_Editor::buttonClicked (juce::Button* button)
{
    if (button == &randomSeedButton)
    {
        pickRandomSeed();
        return;
    }

    float wanted;

    if (button == &scaleDownButton)
        wanted = editorInfo.scale - editorInfo.scaleStep;
    else if (button == &scaleUpButton)
        wanted = editorInfo.scale + editorInfo.scaleStep;
    else
        return;

    editorInfo.setScale (wanted);
    // Written on every click, also when the clamp kept the scale, so the file always holds what is shown.
    preferenceManager.setPreference ("EditorScale", (double) editorInfo.scale);
}

void Quillfern_Editor::timerCallback()
{
    processor.trail.copyTo (trailSnapshot.x.data(), trailSnapshot.y.data(), trailSnapshot.z.data());

    canvas.trailX = trailSnapshot.x;
    canvas.trailY = trailSnapshot.y;
    canvas.trailZ = trailSnapshot.z;
    canvas.repaint();

    // Speed's text changes without a change of Speed while Sync drives it.
    if (auto* speed = valueTreeState.getParameter (kParameter_Speed); speed->getCurrentValueAsText() != speedSlider.getValueText())
        speedSlider.parameterChanged (speed, speed->convertFrom0to1 (speed->getValue()));
}
} // namespace quillfern
