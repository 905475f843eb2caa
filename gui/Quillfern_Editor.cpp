#include "gui/Quillfern_Editor.h"
#include "gui/WaitingWindowEvents.h"

#include "gui/Theme.h"
#include "processor/ParameterIds.h"
#include "processor/ProductConstants.h"

#include <type_traits>

namespace quillfern
{
namespace
{
// The editor's grid at scale 1.0, in pixels.
namespace layout
{
constexpr int cornerSize = 20;         // the two scale corners
constexpr int canvasSize = 320;        // the path's square
constexpr int columnGap = 20;          // from the canvas to the generator sliders and the source column
constexpr int depthColumnOffset = 110; // from the canvas' right edge to the depth and Rate sliders
constexpr int rowPitch = 40;           // from one row of the column beside the canvas to the next
constexpr int generatorRows = 3;       // Speed, Character and Intensity, above the effect rows
constexpr int motionRowGap = 23;       // from the canvas' bottom to the motion row
constexpr int selectorWidth = 70;
constexpr int rowHeight = 19; // a selector's and a connector's height
constexpr int sliderHeight = 40;
constexpr int sliderRise = 7;     // a slider beside a selector starts this far above it
constexpr int captionHeight = 17; // a selector's caption, in the gap above it
} // namespace layout
} // namespace

Quillfern_Editor::Quillfern_Editor (QuillfernTemplateAudioProcessor& processorToShow, Quillfern_EditorInfo& info)
    : valueTreeState (processorToShow.valueTreeState),
      preferenceManager (processorToShow.preferenceManager),
      processor (processorToShow),
      editorInfo (info),
      presetController (*this, processorToShow.presetManager, info.width),
      compareController (*this, processorToShow.abCompare, info.width),
      speedSlider (valueTreeState, kParameter_Speed),
      characterSlider (valueTreeState, kParameter_Character),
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
      mixSlider (valueTreeState, kParameter_Mix, Quillfern_ModSlider::Reset::toDefault),
      outputSlider (valueTreeState, kParameter_Output, Quillfern_ModSlider::Reset::toDefault),
      followSlider (valueTreeState, kParameter_Follow, Quillfern_ModSlider::Reset::toDefault),
      noteRestartSelector (valueTreeState, kParameter_NoteRestart),
      seedAttachment (valueTreeState, kParameter_Seed)
{
    const auto width = editorInfo.width;
    const auto height = editorInfo.height;

    for (auto* corner : { &scaleDownButton, &scaleUpButton })
    {
        corner->setColour (buttonColourId, Colours::grey);
        corner->setColour (buttonDownColourId, Colours::white);
    }

    scaleDownButton.setShape (Quillfern_ShapeButton::topLeftCorner);
    scaleDownButton.setBounds (0, 0, layout::cornerSize, layout::cornerSize);
    scaleDownButton.addListener (this);
    addAndMakeVisible (scaleDownButton);

    scaleUpButton.setShape (Quillfern_ShapeButton::bottomRightCorner);
    scaleUpButton.setBounds (width - layout::cornerSize, height - layout::cornerSize, layout::cornerSize, layout::cornerSize);
    scaleUpButton.addListener (this);
    addAndMakeVisible (scaleUpButton);

    titleLabel.setText ("Orvel " + kProductVersion, juce::dontSendNotification);
    titleLabel.setFont (Fonts::title);
    titleLabel.setJustificationType (juce::Justification::left);
    titleLabel.setColour (juce::Label::textColourId, Colours::lightGrey);
    titleLabel.setEditable (false, false, false);
    titleLabel.setBounds (15, 15, 150, 20);
    addAndMakeVisible (titleLabel);

    canvas.setColour (connectorColourId, Colours::yellow);
    canvas.setColour (connectorDimColourId, Colours::yellow);
    canvas.setBounds (20, 56, layout::canvasSize, layout::canvasSize);
    addAndMakeVisible (canvas);

    // The generator's sliders and the effect rows start 20 pixels right of the canvas, one row
    // each, from the canvas' top to its bottom.
    const auto columnX = canvas.getRight() + layout::columnGap;
    const auto depthColumnX = canvas.getRight() + layout::depthColumnOffset;
    const auto rowTop = [this] (int row) { return canvas.getY() + layout::rowPitch * row; };

    const auto placeGeneratorSlider = [this] (Quillfern_Slider& slider, const char* label, int x, int y) {
        slider.labelText = label;
        slider.setColour (controlColourId, Colours::yellow);
        slider.setColour (controlDimColourId, Colours::darkYellow);
        slider.setBounds (x, y, 210, layout::sliderHeight);
        addAndMakeVisible (slider);
    };

    placeGeneratorSlider (speedSlider, "Speed", columnX, rowTop (0));
    placeGeneratorSlider (characterSlider, "Character", columnX, rowTop (1));
    placeGeneratorSlider (intensitySlider, "Intensity", columnX, rowTop (2));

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

    constexpr auto rowsBesideCanvas = layout::generatorRows + (int) std::extent_v<decltype (rows)>;
    static_assert (rowsBesideCanvas * layout::rowPitch == layout::canvasSize, "the rows beside the canvas fill its height");

    for (int i = 0; i < (int) std::size (rows); ++i)
    {
        const auto& row = rows[i];
        const auto depthY = rowTop (layout::generatorRows + i);
        const auto rowY = depthY + layout::sliderRise;

        row.selector.setColour (controlColourId, Colours::yellow);
        row.selector.setColour (controlDimColourId, Colours::background);
        row.selector.setBounds (columnX, rowY, layout::selectorWidth, layout::rowHeight);
        addAndMakeVisible (row.selector);

        row.connector.setColour (connectorColourId, Colours::yellow);
        row.connector.setColour (connectorDimColourId, Colours::darkYellow);
        row.connector.setBounds (row.selector.getRight(), rowY, layout::rowHeight, layout::rowHeight);
        addAndMakeVisible (row.connector);

        row.depth.labelText = row.label;
        row.depth.setColour (controlColourId, Colours::blue);
        row.depth.setColour (controlDimColourId, Colours::darkBlue);
        row.depth.setBounds (depthColumnX, depthY, 120, layout::sliderHeight);
        addAndMakeVisible (row.depth);
    }

    // The motion row: below the canvas and the effect rows, in the generator's colours.
    const auto motionRowY = canvas.getBottom() + layout::motionRowGap;

    for (auto* selector : { &motionSelector, &syncSelector })
    {
        selector->setColour (controlColourId, Colours::yellow);
        selector->setColour (controlDimColourId, Colours::background);
    }

    motionSelector.setBounds (canvas.getX(), motionRowY, 180, layout::rowHeight);
    addAndMakeVisible (motionSelector);

    placeGeneratorSlider (seedSlider, "Seed", canvas.getX() + 200, motionRowY - layout::sliderRise);
    seedSlider.setSize (100, layout::sliderHeight);

    randomSeedButton.setShape (Quillfern_ShapeButton::die);
    randomSeedButton.setColour (buttonColourId, Colours::yellow);
    randomSeedButton.setColour (buttonDownColourId, Colours::white);
    randomSeedButton.setBounds (seedSlider.getRight() + 4, motionRowY - 8, layout::cornerSize, layout::cornerSize);
    randomSeedButton.addListener (this);
    addAndMakeVisible (randomSeedButton);

    syncSelector.setBounds (columnX, motionRowY, layout::selectorWidth, layout::rowHeight);
    addAndMakeVisible (syncSelector);

    placeGeneratorSlider (rateSlider, "Rate", depthColumnX, motionRowY - layout::sliderRise);
    rateSlider.setSize (120, layout::sliderHeight);

    // The output row, the window's last, one row below the motion row, in the effect family's
    // colours and bars: Mix under Seed, Output under Rate.
    const auto outputRowY = motionRowY + layout::rowPitch;

    for (auto* slider : { &mixSlider, &outputSlider })
    {
        slider->setColour (controlColourId, Colours::blue);
        slider->setColour (controlDimColourId, Colours::darkBlue);
        addAndMakeVisible (slider);
    }

    mixSlider.labelText = "Mix";
    mixSlider.setBounds (canvas.getX() + 200, outputRowY - layout::sliderRise, 120, layout::sliderHeight);
    outputSlider.labelText = "Output";
    outputSlider.setBounds (rateSlider.getX(), outputRowY - layout::sliderRise, 120, layout::sliderHeight);

    // The selectors' captions, in the sliders' label style, in the gap above each selector:
    // nothing else moves for them.
    const auto placeCaption = [this] (juce::Label& caption, const char* text, const Quillfern_Selector& selector) {
        caption.setText (text, juce::dontSendNotification);
        caption.setFont (Fonts::label);
        caption.setColour (juce::Label::textColourId, selector.findColour (controlColourId));
        caption.setJustificationType (juce::Justification::bottomLeft);
        caption.setBorderSize ({});
        caption.setBounds (selector.getX(), selector.getY() - layout::captionHeight - 2, selector.getWidth(), layout::captionHeight);
        caption.setInterceptsMouseClicks (false, false);
        caption.setAccessible (false); // the selector carries the same title
        addAndMakeVisible (caption);
    };

    placeCaption (motionCaption, "Motion", motionSelector);
    placeCaption (syncCaption, "Sync", syncSelector);

    // Follow under Motion, Note Restart under Sync: the output row's free places, so nothing
    // else moves for them.
    followSlider.labelText = "Follow";
    followSlider.setColour (controlColourId, Colours::blue);
    followSlider.setColour (controlDimColourId, Colours::darkBlue);
    followSlider.setBounds (canvas.getX(), outputRowY - layout::sliderRise, motionSelector.getWidth(), layout::sliderHeight);
    addAndMakeVisible (followSlider);

    noteRestartSelector.setColour (controlColourId, Colours::yellow);
    noteRestartSelector.setColour (controlDimColourId, Colours::background);
    noteRestartSelector.setBounds (columnX, outputRowY, layout::selectorWidth, layout::rowHeight);
    placeCaption (noteRestartCaption, "Note Restart", noteRestartSelector);
    noteRestartCaption.setSize (depthColumnX - columnX - 5, layout::captionHeight); // wider than its selector, short of Output
    addAndMakeVisible (noteRestartSelector);

    describeControls();
    setLookAndFeel (&lookAndFeel);
    addChildComponent (tooltipWindow);

    // A click on what takes no keys leaves the focus where it was. JUCE would hand it to the
    // first control whenever nothing has it, as in a host's window after the host took it back.
    setMouseClickGrabsKeyboardFocus (false);

    for (auto* child : getChildren())
        if (! child->getWantsKeyboardFocus())
            child->setMouseClickGrabsKeyboardFocus (false);

    showLiveAmounts(); // the ticks are in place from the first paint on, not from the first tick
    startTimer (33);
}

// Titles for assistive technologies, tooltips, and the keyboard order: Tab visits the
// controls as they read, left to right along the top, then each row from its source on.
void Quillfern_Editor::describeControls()
{
#if JUCE_MAC
    const juce::String typeGesture ("Cmd-click");
#else
    const juce::String typeGesture ("Ctrl-click");
#endif

    const auto sliderHelp = [&] (const juce::String& what, const juce::String& reset) {
        return what + ". Drag or use the arrow keys (Shift: fine); " + typeGesture + " or Return types a value; double-click resets to "
            + reset + "; right-click for a menu.";
    };

    int focusOrder = 0;

    const auto describe = [&focusOrder] (juce::Component& control, const juce::String& title, const juce::String& tip, bool focusable) {
        control.setTitle (title);
        control.setHelpText (tip);

        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
            client->setTooltip (tip);

        if (focusable)
            control.setExplicitFocusOrder (++focusOrder);
    };

    describe (scaleDownButton, "Smaller window", "Make the window smaller", true);
    describe (presetController.presetNameButton, "Preset",
              "The current preset. Click to load another, Alt-click to browse the preset folder, " + typeGesture + " to show its file", true);

    // Their titles and tips name the active settings, so the compare's controller keeps them.
    for (auto* compareButton : std::initializer_list<juce::Component*> { &compareController.switchButton, &compareController.copyButton })
        compareButton->setExplicitFocusOrder (++focusOrder);

    describe (presetController.previousButton, "Previous preset", "Previous preset in this folder", true);
    describe (presetController.nextButton, "Next preset", "Next preset in this folder", true);
    describe (presetController.loadButton, "Load preset", "Load a preset from the preset folder", true);
    describe (presetController.saveButton, "Save preset", "Save the current settings as a preset", true);
    describe (speedSlider, "Speed", sliderHelp ("How fast the modulation generator moves", "the default"), true);
    describe (characterSlider, "Character",
              sliderHelp ("How the modulation generator moves: below about 40 % it settles, 50 % is the classic attractor, "
                          "above it the wings grow and switch more often",
                          "the default (50 %)"),
              true);
    describe (intensitySlider, "Intensity", sliderHelp ("How strongly the modulation generator swings", "the default"), true);

    const struct
    {
        Quillfern_Selector& selector;
        Quillfern_Connector& connector;
        Quillfern_ModSlider& depth;
        const char* stage;
    } rows[] = {
        { pitchSourceSelector, pitchConnector, pitchDepthSlider, "Pitch" },
        { filterSourceSelector, filterConnector, filterDepthSlider, "Filter" },
        { flangerSourceSelector, flangerConnector, flangerDepthSlider, "Flanger" },
        { levelSourceSelector, levelConnector, levelDepthSlider, "Level" },
        { panSourceSelector, panConnector, panDepthSlider, "Pan" },
    };

    for (const auto& row : rows)
    {
        const juce::String stage (row.stage);
        describe (row.selector, stage + " source", "Which output of the generator (X, Y or Z) drives the " + stage.toLowerCase() + "; the arrow keys step through them", true);
        describe (row.connector, stage + " link", "Lit while the " + stage.toLowerCase() + " is modulated", false);
        describe (row.depth, stage + " depth",
                  sliderHelp ("How far the source moves the " + stage.toLowerCase() + "; below 0 % it moves it the other way", "the centre (0 %)"), true);
    }

    describe (motionSelector, "Motion", "Free runs on; Restart starts the generator again each time the transport starts; "
                                        "Song ties the generator to the song position",
              true);
    describe (seedSlider, "Seed", sliderHelp ("Where the generator starts (0: the classic start)", "0"), true);
    describe (randomSeedButton, "Random seed", "Pick a new random seed", true);
    describe (syncSelector, "Sync", "On: Speed follows the host's tempo at the chosen Rate", true);
    describe (rateSlider, "Rate", sliderHelp ("The note value that one unit of the generator's time lasts when Sync is on", "the default"), true);
    describe (followSlider, "Follow", sliderHelp ("How far the input's loudness speeds the generator up: at 100 % a full-scale input runs it four times as fast", "0 %"), true);
    describe (mixSlider, "Mix", sliderHelp ("How much of the effect is heard: 0 % is the input alone, 100 % the effect alone", "100 %"), true);
    describe (noteRestartSelector, "Note Restart", "On: every MIDI note starts the generator again from its start point", true);
    describe (outputSlider, "Output", sliderHelp ("The level after the mix", "0 dB"), true);
    describe (scaleUpButton, "Larger window", "Make the window larger", true);
    describe (canvas, "Modulation path", "The generator's recent path: X across, Z up, Y as the colour", false);

    setFocusContainerType (FocusContainerType::keyboardFocusContainer);
}

Quillfern_Editor::~Quillfern_Editor()
{
    stopTimer();
    setLookAndFeel (nullptr);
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

    if (button == &scaleDownButton)
        editorInfo.stepScale (-1);
    else if (button == &scaleUpButton)
        editorInfo.stepScale (+1);
    else
        return;

    // Written on every click, also when the clamp kept the scale, so the file always holds what is shown.
    const auto problem = preferenceManager.setPreferenceText (kPreference_EditorScale, editorInfo.getScaleText());

    // Said once while the same failure lasts, not on every click.
    if (problem.isNotEmpty() && problem != lastScaleSaveProblem)
        showScaleSaveProblem (problem);

    lastScaleSaveProblem = problem;
}

void Quillfern_Editor::showScaleSaveProblem (const juce::String& problem)
{
    // Through the preset library's alert hook: the one place this plug-in's warning boxes go.
    auto& alert = processor.presetManager.presentAlert;

    if (alert != nullptr)
        alert (juce::MessageBoxOptions()
                   .withIconType (juce::MessageBoxIconType::WarningIcon)
                   .withTitle (kManufacturer + " " + kProductName)
                   .withMessage ("Unable to save the editor size in \"" + preferenceManager.getSettingsFile().getFullPathName()
                                 + "\": " + problem + ". The new size lasts until the plug-in is closed.")
                   .withButton (TRANS ("OK"))
                   .withAssociatedComponent (nullptr));
}

// Each depth slider's tick shows where the processor's last block left that stage.
void Quillfern_Editor::showLiveAmounts()
{
    Quillfern_ModSlider* const depths[] { &pitchDepthSlider, &filterDepthSlider, &flangerDepthSlider, &levelDepthSlider, &panDepthSlider };
    static_assert (std::size (depths) == std::tuple_size_v<decltype (processor.liveAmounts)>);

    for (size_t i = 0; i < std::size (depths); ++i)
        depths[i]->setLiveMarker (processor.liveAmounts[i].load (std::memory_order_relaxed));
}

// Hidden, minimised or closed by the host: nothing would be seen, so nothing is drawn. The
// first tick after it shows again catches up. Asking whether it shows is a round trip to the
// window system, after which JUCE is handed what that left waiting.
void Quillfern_Editor::timerCallback()
{
    if (isShowing())
        showLatest();

    dispatchWaitingWindowEvents();
}

void Quillfern_Editor::showLatest()
{
    // The canvas repaints where the trail moved, and not at all while it stands still.
    processor.trail.copyTo (trailSnapshot.x.data(), trailSnapshot.y.data(), trailSnapshot.z.data());
    canvas.showTrail (trailSnapshot.x, trailSnapshot.y, trailSnapshot.z);

    showLiveAmounts();

    // While Sync drives Speed the slider shows the synced Speed and takes no edits; its text
    // changes without a change of Speed then, and also with Sync on but no host tempo.
    auto* speed = valueTreeState.getParameter (kParameter_Speed);

    if (const auto driven = processor.syncedSpeedText.drivenSpeed(); driven >= 0.0f)
        speedSlider.holdAt (speed->convertTo0to1 (driven));
    else
        speedSlider.release();

    if (speed->getCurrentValueAsText() != speedSlider.getValueText())
        speedSlider.parameterChanged (speed, speed->convertFrom0to1 (speed->getValue()));
}
} // namespace quillfern
