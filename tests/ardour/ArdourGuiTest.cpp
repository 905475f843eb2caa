// Runs Debian's Ardour 7 with its GUI, on the virtual display the test runs on, on a session
// with the built VST3 whose editor Ardour opens as it loads the session: the plug-in's message
// thread is then Ardour's GUI thread, as for a user with the plug-in's window open. A Lua hook
// inside the GUI (gui_presets_hook.lua) chooses presets from Ardour's preset list as its menu
// does; Ardour must go on answering and show each preset's values.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "ArdourProcess.h"
#include "processor/PluginProcessor.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <thread>

namespace
{
using quillfern::test::BackgroundProcess;
using quillfern::test::parseReport;
using quillfern::test::runProcess;

constexpr auto sessionName = "orvel-gui";
const juce::StringArray chosenPresets { "Storm Front", "Jet Flanger" };

juce::File scratch() { return juce::File (ORVEL_ARDOUR_GUI_SCRATCH); }
juce::File home() { return scratch().getChildFile ("home"); }
juce::File config() { return home().getChildFile (".config"); }
juce::File cache() { return home().getChildFile (".cache"); }
juce::File sessionFolder() { return scratch().getChildFile (sessionName); }
juce::File sessionFile() { return sessionFolder().getChildFile (juce::String (sessionName) + ".ardour"); }
juce::File resultFile() { return scratch().getChildFile ("result.txt"); }
juce::File bundle() { return juce::File (ORVEL_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory(); }

std::map<juce::String, juce::String> ardourEnvironment()
{
    return { { "HOME", home().getFullPathName() },
             { "XDG_CONFIG_HOME", config().getFullPathName() },
             { "XDG_CACHE_HOME", cache().getFullPathName() },
             { "XDG_DATA_HOME", home().getChildFile (".local/share").getFullPathName() },
             { "VST3_PATH", bundle().getParentDirectory().getFullPathName() },
             { "ORVEL_SCRIPTS", ORVEL_ARDOUR_SCRIPTS },
             { "ORVEL_SESSION_DIR", sessionFolder().getFullPathName() },
             { "ORVEL_SESSION_NAME", sessionName },
             { "ORVEL_GUI_RESULT", resultFile().getFullPathName() },
             { "ORVEL_GUI_PRESETS", chosenPresets.joinIntoString (";") } };
}

// Ardour's own settings for a first start that asks nothing: no new-user wizard (the file
// that says Ardour ran before), the dummy backend shown and started at once with the state
// of a dummy engine, so that neither the engine dialog nor a changed-device box waits.
void writeArdourSettings()
{
    const auto folder = config().getChildFile ("ardour7");
    folder.createDirectory();
    folder.getChildFile (".a7").create();
    folder.getChildFile ("config").replaceWithText (R"xml(<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
)xml");
}

// The hook as Ardour keeps its GUI's Lua callbacks (the file ui_scripts): the script's factory
// as source, which Ardour's script manager loads and calls for the callback, on the signal
// LuaTimerS (bit 46 of Ardour 7.3's 49 GUI signals, written most significant first).
void writeLuaHook()
{
    const auto source = juce::File (ORVEL_ARDOUR_SCRIPTS).getChildFile ("gui_presets_hook.lua").loadFileAsString();
    const auto chunk = "s = {} s['n'] = \"orvel-gui-check\" s['s'] = \"\" s['f'] = [=====[" + source + "]=====] s['a'] = {}";
    juce::String signals = juce::String::repeatedString ("0", 49);
    signals = signals.replaceSection (48 - 46, 1, "1");

    juce::XmlElement scripts ("UIScripts");
    scripts.createNewChildElement ("ActionScript");
    auto* callback = scripts.createNewChildElement ("ActionHooks")->createNewChildElement ("LuaCallback");
    callback->setAttribute ("lua", "5.3");
    callback->setAttribute ("id", "990001");
    callback->setAttribute ("name", "orvel-gui-check");
    callback->setAttribute ("signals", signals);
    callback->addTextElement (juce::Base64::toBase64 (chunk.toRawUTF8(), chunk.getNumBytesAsUTF8()));
    scripts.writeTo (config().getChildFile ("ardour7/ui_scripts"));
}

// Ardour reopens the windows a session says were open: the plug-in's editor among them.
bool openTheEditorWithTheSession()
{
    auto session = juce::parseXML (sessionFile());

    if (session == nullptr)
        return false;

    juce::String windowName;

    if (auto* routes = session->getChildByName ("Routes"))
        for (auto* route : routes->getChildWithTagNameIterator ("Route"))
            for (auto* processor : route->getChildWithTagNameIterator ("Processor"))
                if (processor->getStringAttribute ("type") == "vst3")
                    windowName = "P-" + route->getStringAttribute ("id") + "-" + processor->getStringAttribute ("id");

    if (windowName.isEmpty())
        return false;

    auto* extra = session->getChildByName ("Extra");

    if (extra == nullptr)
        extra = session->createNewChildElement ("Extra");

    auto* window = extra->createNewChildElement ("UI")->createNewChildElement ("Window");
    window->setAttribute ("name", windowName);
    window->setAttribute ("visible", 1);
    window->setAttribute ("x-off", 200);
    window->setAttribute ("y-off", 100);
    window->setAttribute ("x-size", 700);
    window->setAttribute ("y-size", 600);
    window->setAttribute ("custom-ui", 1);
    return session->writeTo (sessionFile());
}

// Whether a window on the display is titled with the plug-in's name and format, as Ardour
// titles a plug-in's window.
bool findWindowTitled (Display* display, Window window, const juce::String& part)
{
    char* name = nullptr;

    if (XFetchName (display, window, &name) != 0 && name != nullptr)
    {
        const bool found = juce::String (name).contains (part) && juce::String (name).contains ("[VST3]");
        XFree (name);

        if (found)
            return true;
    }

    Window root, parent;
    Window* children = nullptr;
    unsigned int count = 0;

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return false;

    bool found = false;

    for (unsigned int i = 0; i < count && ! found; ++i)
        found = findWindowTitled (display, children[i], part);

    if (children != nullptr)
        XFree (children);

    return found;
}

bool thePluginWindowIsOpen()
{
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return false;

    const auto found = findWindowTitled (display, DefaultRootWindow (display), "Orvel v3");
    XCloseDisplay (display);
    return found;
}

// The result file's lines, split at the tabs.
std::vector<juce::StringArray> resultLines()
{
    std::vector<juce::StringArray> lines;

    for (const auto& line : juce::StringArray::fromLines (resultFile().loadFileAsString()))
        if (line.isNotEmpty())
            lines.push_back (juce::StringArray::fromTokens (line, "\t", {}));

    return lines;
}

bool resultSays (const juce::String& first)
{
    for (const auto& line : resultLines())
        if (line[0] == first)
            return true;

    return false;
}

// The program's values as the plug-in itself loads it, normalised, by parameter name.
std::map<juce::String, double> valuesOfProgram (const juce::String& name)
{
    QuillfernTemplateAudioProcessor reference;

    for (int i = 0; i < reference.getNumPrograms(); ++i)
        if (reference.getProgramName (i) == name)
            reference.setCurrentProgram (i);

    std::map<juce::String, double> values;

    for (auto* parameter : reference.getParameters())
        values[parameter->getName (128)] = parameter->getValue();

    return values;
}

TEST (ArdourGui, presetsChosenInArdoursMenuWithTheEditorOpenLeaveArdourAnsweringWithTheirValues)
{
    scratch().deleteRecursively();
    home().createDirectory();
    setenv ("HOME", home().getFullPathName().toRawUTF8(), 1); // the reference processor's files

    const auto scanned = quillfern::test::scanForArdour (juce::File (ORVEL_ARDOUR_VST3_SCANNER), bundle(), juce::File (ORVEL_VST3_BINARY),
                                                         ardourEnvironment(), cache().getChildFile ("ardour7/vst"));
    ASSERT_TRUE (scanned.isEmpty()) << scanned;

    const auto created = runProcess ({ ORVEL_ARDOUR_LUA, juce::File (ORVEL_ARDOUR_SCRIPTS).getChildFile ("create_plain_session.lua").getFullPathName() },
                                     ardourEnvironment(), 90);
    ASSERT_EQ (parseReport (created.output)["save"], "true") << created.describe() << "\n"
                                                             << created.output;
    ASSERT_TRUE (openTheEditorWithTheSession());
    writeArdourSettings();
    writeLuaHook();

    BackgroundProcess ardour ({ ORVEL_ARDOUR_GUI, "--no-splash", "--no-announcements", sessionFile().getFullPathName() },
                              ardourEnvironment(), scratch().getChildFile ("ardour.log"));
    ASSERT_TRUE (ardour.started());

    bool windowSeen = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (120);

    while (std::chrono::steady_clock::now() < deadline && ardour.isRunning() && ! resultSays ("done"))
    {
        windowSeen = windowSeen || thePluginWindowIsOpen();
        std::this_thread::sleep_for (std::chrono::milliseconds (250));
    }

    const auto log = scratch().getChildFile ("ardour.log").loadFileAsString();
    const auto result = resultFile().loadFileAsString();
    ASSERT_TRUE (ardour.isRunning()) << "Ardour ended\n"
                                     << result << log.getLastCharacters (3000);
    ASSERT_TRUE (resultSays ("plugin")) << "the session or the hook did not load\n"
                                        << result << log.getLastCharacters (3000);
    EXPECT_TRUE (windowSeen) << "Ardour did not open the plug-in's window";
    ASSERT_TRUE (resultSays ("done")) << "Ardour stopped answering after it chose a preset:\n"
                                      << result;
    EXPECT_FALSE (resultSays ("error")) << result;

    for (const auto& preset : chosenPresets)
    {
        SCOPED_TRACE (preset);
        std::map<juce::String, double> shown;
        bool loaded = false;

        for (const auto& line : resultLines())
        {
            if (line[0] == "loaded" && line[1] == preset)
                loaded = line[2] == "true";

            if (line[0] == "value" && line[1] == preset)
                shown[line[2]] = line[3].getDoubleValue();
        }

        EXPECT_TRUE (loaded);

        for (const auto& [name, value] : valuesOfProgram (preset))
        {
            ASSERT_EQ (shown.count (name), 1u) << name;
            EXPECT_NEAR (shown[name], value, 1.0e-6) << name;
        }
    }
}
} // namespace
