#include "RenderOptions.h"

#include "PresetFile.h"

#include <cmath>
#include <cstdlib>

namespace quillfern
{
namespace
{
bool parseNumber (const juce::String& text, double& result)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return false;

    char* end = nullptr;
    result = std::strtod (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (result);
}

bool parseInteger (const juce::String& text, int& result)
{
    double value = 0.0;

    if (! parseNumber (text, value) || value != std::floor (value) || std::abs (value) > 1.0e9)
        return false;

    result = (int) value;
    return true;
}
} // namespace

juce::String getRenderUsage()
{
    return "usage: orvel-render [options] INPUT OUTPUT\n"
           "Renders INPUT (WAV, FLAC or another format JUCE reads; mono or stereo) through Orvel v3\n"
           "into OUTPUT (.wav or .flac, same channels and sample rate).\n"
           "\n"
           "  --preset FILE|NAME  start from the parameters of a preset file (.qf), or of the\n"
           "                      preset of that name in the Factory, then the User folder,\n"
           "                      then in the factory bank built into the plug-in\n"
           "  --set ID=VALUE      set a parameter by ID, after the preset: a value as its text\n"
           "                      shows it, with or without the unit (50, 50%, -6 dB, 2.5 Hz);\n"
           "                      a choice takes its index or its name (PanSource=Z, Rate=1/8),\n"
           "                      Seed a whole number\n"
           "  --tail SECONDS      render this long after the input ends, 0 to "
        + juce::String (maxTailSeconds) + " (default 0)\n"
                                          "  --start SECONDS     song position of the input's first sample, -"
        + juce::String (maxStartSeconds) + " to\n"
                                           "                      "
        + juce::String (maxStartSeconds) + " (default 0; Song's motion repeats every 3 hours)\n"
                                           "  --pre-roll SECONDS  first run this much silence with the transport stopped at the\n"
                                           "                      start, as a host's pre-roll, and leave it out of the output,\n"
                                           "                      0 to "
        + juce::String (maxPreRollSeconds) + " (default 0)\n"
                                             "  --tempo BPM         the song's tempo, for Sync (default: none)\n"
                                             "  --midi FILE         play the note-ons of a standard MIDI file (type 0 or 1, by its\n"
                                             "                      own tempo map; the file starts at song position 0, so notes\n"
                                             "                      before --start are left out), for NoteRestart=On\n"
                                             "  --block-size N      samples per processing block (default 512)\n"
                                             "  --bits N            WAV: 16, 24 or 32 (float, the default); FLAC: 16 or 24 (the default)\n"
                                             "  --list-parameters   print every parameter ID with its range, unit and default\n"
                                             "  --version           print the product and its version\n"
                                             "  --help              print this text\n";
}

juce::String parseRenderOptions (const juce::StringArray& arguments, RenderOptions& options)
{
    juce::StringArray positional;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        const auto takeValue = [&] (juce::String& value) {
            if (i + 1 >= arguments.size())
                return false;

            value = arguments[++i];
            return true;
        };

        juce::String value;

        if (argument == "--help" || argument == "-h")
        {
            options.showHelp = true;
        }
        else if (argument == "--list-parameters")
        {
            options.listParameters = true;
        }
        else if (argument == "--version")
        {
            options.showVersion = true;
        }
        else if (argument == "--preset")
        {
            if (! takeValue (value))
                return "--preset needs a file or a preset name";

            options.presetArgument = value;
            options.presetFile = findPresetFile (value);
        }
        else if (argument == "--midi")
        {
            if (! takeValue (value))
                return "--midi needs a MIDI file";

            options.midiFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
        }
        else if (argument == "--set")
        {
            if (! takeValue (value))
                return "--set needs ID=VALUE";

            const auto equals = value.indexOfChar ('=');

            if (equals <= 0)
                return "--set needs ID=VALUE, got \"" + value + "\"";

            options.settings.push_back ({ value.substring (0, equals).trim(), value.substring (equals + 1).trim() });
        }
        else if (argument == "--tail")
        {
            if (! takeValue (value) || ! parseNumber (value, options.tailSeconds)
                || options.tailSeconds < 0.0 || options.tailSeconds > (double) maxTailSeconds)
                return "--tail needs a number of seconds from 0 to " + juce::String (maxTailSeconds);
        }
        else if (argument == "--start")
        {
            if (! takeValue (value) || ! parseNumber (value, options.startSeconds) || std::abs (options.startSeconds) > (double) maxStartSeconds)
                return "--start needs a number of seconds from -" + juce::String (maxStartSeconds) + " to " + juce::String (maxStartSeconds);
        }
        else if (argument == "--pre-roll")
        {
            if (! takeValue (value) || ! parseNumber (value, options.preRollSeconds)
                || options.preRollSeconds < 0.0 || options.preRollSeconds > (double) maxPreRollSeconds)
                return "--pre-roll needs a number of seconds from 0 to " + juce::String (maxPreRollSeconds);
        }
        else if (argument == "--tempo")
        {
            if (! takeValue (value) || ! parseNumber (value, options.tempoBpm) || options.tempoBpm <= 0.0 || options.tempoBpm > 10000.0)
                return "--tempo needs a number of beats per minute above 0";
        }
        else if (argument == "--block-size")
        {
            if (! takeValue (value) || ! parseInteger (value, options.blockSize) || options.blockSize < 1 || options.blockSize > 65536)
                return "--block-size needs a whole number from 1 to 65536";
        }
        else if (argument == "--bits")
        {
            if (! takeValue (value) || ! parseInteger (value, options.bitsPerSample)
                || (options.bitsPerSample != 16 && options.bitsPerSample != 24 && options.bitsPerSample != 32))
                return "--bits needs 16, 24 or 32";
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            return "unknown option " + argument + " (see --help)";
        }
        else
        {
            positional.add (argument);
        }
    }

    if (options.showHelp || options.listParameters || options.showVersion)
        return {};

    if (positional.size() != 2)
        return "expected an input and an output file (see --help)";

    options.inputFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[0]);
    options.outputFile = juce::File::getCurrentWorkingDirectory().getChildFile (positional[1]);

    const auto extension = options.outputFile.getFileExtension().toLowerCase();
    const auto isWav = extension == ".wav";
    const auto isFlac = extension == ".flac";

    if (! isWav && ! isFlac)
        return "the output must be a .wav or .flac file: " + options.outputFile.getFullPathName();

    if (options.bitsPerSample == 0)
        options.bitsPerSample = isWav ? 32 : 24;

    const auto bitsSupported = options.bitsPerSample == 16 || options.bitsPerSample == 24
        || (isWav && options.bitsPerSample == 32);

    if (! bitsSupported)
        return juce::String (isWav ? "WAV" : "FLAC") + " output cannot have " + juce::String (options.bitsPerSample) + " bits";

    return {};
}
} // namespace quillfern
