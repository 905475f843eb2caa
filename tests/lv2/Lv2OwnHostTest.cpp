// The built LV2 loaded by a host of our own, written against LV2's C interface, that
// passes its options and the transport as other hosts do: the block length typed as
// Audacity types it, the position only when it changes as jalv and Qtractor send it.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/PluginProcessor.h"
#include "support/Lv2Bundle.h"
#include "support/TestPlayHead.h"
#include "support/TestSignals.h"

#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

using quillfern::test::UridMap;

std::map<juce::String, uint32_t> portIndices() { return quillfern::test::lv2PortIndices (juce::File (ORVEL_LV2_BINARY)); }

struct BlockLength
{
    const char* name;
    const char* key;
    const char* type;
    std::vector<unsigned char> bytes;
};

template <typename T>
std::vector<unsigned char> bytesOf (T value, size_t size = sizeof (T))
{
    std::vector<unsigned char> bytes (size, 0xee); // what lies past a short value is not ours
    std::memcpy (bytes.data(), &value, sizeof (T));
    return bytes;
}

struct Transport
{
    int64_t frame = 0;
    bool playing = false;
    bool withTempo = true; // Audacity sends the speed and the frame alone
};

class OwnHost
{
public:
    explicit OwnHost (const BlockLength& length = { "", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, bytesOf<int32_t> (blockSize) })
        : lengthBytes (length.bytes)
    {
        library.open (ORVEL_LV2_BINARY);
        auto* entry = (LV2_Descriptor_Function) library.getFunction ("lv2_descriptor");

        if (entry == nullptr || (descriptor = entry (0)) == nullptr)
            return;

        options[0] = { LV2_OPTIONS_INSTANCE, 0, urids (length.key), (uint32_t) lengthBytes.size(), urids (length.type), lengthBytes.data() };
        options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

        const auto bundle = juce::File (ORVEL_LV2_BINARY).getParentDirectory().getFullPathName() + "/";
        handle = descriptor->instantiate (descriptor, sampleRate, bundle.toRawUTF8(), features);

        if (handle == nullptr)
            return;

        for (const auto& [symbol, index] : ports)
        {
            if (symbol.startsWith ("audio_in_"))
                descriptor->connect_port (handle, index, input[(size_t) symbol.getTrailingIntValue() - 1].data());
            else if (symbol.startsWith ("audio_out_"))
                descriptor->connect_port (handle, index, output[(size_t) symbol.getTrailingIntValue() - 1].data());
            else if (symbol == "in" || symbol == "time" || symbol == "out")
                descriptor->connect_port (handle, index, sequences[symbol].data());
            else
                descriptor->connect_port (handle, index, &controls[symbol]);
        }

        for (auto& [symbol, value] : controls)
            value = defaultOf (symbol);

        descriptor->activate (handle);
    }

    ~OwnHost()
    {
        if (handle != nullptr)
        {
            descriptor->deactivate (handle);
            descriptor->cleanup (handle);
        }
    }

    bool instantiated() const { return handle != nullptr; }

    void set (const char* symbol, float plainValue) { controls.at (symbol) = plainValue; }

    void deactivate() { descriptor->deactivate (handle); }
    void activate() { descriptor->activate (handle); }

    // Runs one block; a position, when given, goes to the time input at its first frame (and
    // to the input that takes MIDI too, as Audacity sends it to every atom input).
    void run (juce::AudioBuffer<float>& audio, int start, const Transport* position, bool toEveryInput = false)
    {
        for (auto& [symbol, buffer] : sequences)
        {
            lv2_atom_forge_set_buffer (&forge, (uint8_t*) buffer.data(), buffer.size() * sizeof (uint64_t));
            LV2_Atom_Forge_Frame frame;
            lv2_atom_forge_sequence_head (&forge, &frame, 0);

            if ((symbol == "time" || (symbol == "in" && toEveryInput)) && position != nullptr)
            {
                lv2_atom_forge_frame_time (&forge, 0);
                LV2_Atom_Forge_Frame object;
                lv2_atom_forge_object (&forge, &object, 0, urids (LV2_TIME__Position));
                lv2_atom_forge_key (&forge, urids (LV2_TIME__frame));
                lv2_atom_forge_long (&forge, position->frame);
                lv2_atom_forge_key (&forge, urids (LV2_TIME__speed));
                lv2_atom_forge_float (&forge, position->playing ? 1.0f : 0.0f);

                if (position->withTempo)
                {
                    lv2_atom_forge_key (&forge, urids (LV2_TIME__beatsPerMinute));
                    lv2_atom_forge_float (&forge, 120.0f);
                    lv2_atom_forge_key (&forge, urids (LV2_TIME__beatsPerBar));
                    lv2_atom_forge_float (&forge, 4.0f);
                    lv2_atom_forge_key (&forge, urids (LV2_TIME__beatUnit));
                    lv2_atom_forge_int (&forge, 4);
                    lv2_atom_forge_key (&forge, urids (LV2_TIME__beat));
                    lv2_atom_forge_double (&forge, (double) position->frame / sampleRate * 2.0);
                }

                lv2_atom_forge_pop (&forge, &object);
            }

            lv2_atom_forge_pop (&forge, &frame);

            if (symbol == "out")
                reinterpret_cast<LV2_Atom*> (buffer.data())->size = (uint32_t) (buffer.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        }

        for (int c = 0; c < 2; ++c)
            std::copy_n (audio.getReadPointer (c, start), blockSize, input[(size_t) c].data());

        descriptor->run (handle, blockSize);

        for (int c = 0; c < 2; ++c)
            std::copy_n (output[(size_t) c].data(), blockSize, audio.getWritePointer (c, start));
    }

    using State = std::map<uint32_t, std::pair<std::string, uint32_t>>;

    State saveState()
    {
        State state;
        const auto* iface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        iface->save (
            handle, [] (LV2_State_Handle h, uint32_t key, const void* value, size_t size, uint32_t type, uint32_t) {
                (*static_cast<State*> (h))[key] = { std::string (static_cast<const char*> (value), size), type };
                return (LV2_State_Status) LV2_STATE_SUCCESS;
            },
            &state, 0, features);
        return state;
    }

    void restoreState (State& state)
    {
        const auto* iface = static_cast<const LV2_State_Interface*> (descriptor->extension_data (LV2_STATE__interface));
        iface->restore (
            handle, [] (LV2_State_Handle h, uint32_t key, size_t* size, uint32_t* type, uint32_t* flags) -> const void* {
                auto& values = *static_cast<State*> (h);
                const auto it = values.find (key);

                if (it == values.end())
                    return nullptr;

                *size = it->second.first.size();
                *type = it->second.second;
                *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
                return it->second.first.data();
            },
            &state, 0, features);
    }

private:
    static float defaultOf (const juce::String& symbol)
    {
        const auto ttl = juce::File (ORVEL_LV2_BINARY).getParentDirectory().getChildFile ("dsp.ttl").loadFileAsString();
        return ttl.fromFirstOccurrenceOf ("lv2:symbol \"" + symbol + "\"", false, false)
            .fromFirstOccurrenceOf ("lv2:default ", false, false)
            .getFloatValue();
    }

    UridMap urids;
    std::vector<unsigned char> lengthBytes;
    LV2_Options_Option options[2] {};
    LV2_Feature mapFeature { LV2_URID__map, &urids.feature };
    LV2_Feature optionsFeature { LV2_OPTIONS__options, options };
    LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Feature* features[4] { &mapFeature, &optionsFeature, &boundedFeature, nullptr };
    LV2_Atom_Forge forge = [this] {
        LV2_Atom_Forge f;
        lv2_atom_forge_init (&f, &urids.feature);
        return f;
    }();

    juce::DynamicLibrary library;
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::map<juce::String, uint32_t> ports = portIndices();
    std::map<juce::String, float> controls;
    std::map<juce::String, std::vector<uint64_t>> sequences { { "in", std::vector<uint64_t> (4096) },
                                                              { "time", std::vector<uint64_t> (4096) },
                                                              { "out", std::vector<uint64_t> (8192) } };
    std::array<std::vector<float>, 2> input { std::vector<float> (blockSize), std::vector<float> (blockSize) };
    std::array<std::vector<float>, 2> output { std::vector<float> (blockSize), std::vector<float> (blockSize) };
};

TEST (Lv2OwnHost, instantiatesWithTheBlockLengthTypedAsHostsPassIt)
{
    const BlockLength lengths[] {
        { "Int, four bytes", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, bytesOf<int32_t> (blockSize) },
        { "Int, eight bytes (Audacity)", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, bytesOf<int64_t> (blockSize) },
        { "Int, four bytes in an eight-byte field", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, bytesOf<int32_t> (blockSize, 8) },
        { "Long", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Long, bytesOf<int64_t> (blockSize) },
        { "Float", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Float, bytesOf<float> (blockSize) },
        { "Double", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Double, bytesOf<double> (blockSize) },
        { "nominal length only", LV2_BUF_SIZE__nominalBlockLength, LV2_ATOM__Int, bytesOf<int32_t> (blockSize) },
    };

    const auto input = quillfern::test::makeNoise (2, blockSize * 4, 3);

    for (const auto& length : lengths)
    {
        SCOPED_TRACE (length.name);
        OwnHost host (length);
        ASSERT_TRUE (host.instantiated());

        auto audio = input;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
            host.run (audio, start, nullptr);

        EXPECT_GT (audio.getMagnitude (0, audio.getNumSamples()), 0.0f);
    }

    // A host that names no block length at all is still refused: the bundle requires one.
    OwnHost without ({ "none", LV2_BUF_SIZE__sequenceSize, LV2_ATOM__Int, bytesOf<int32_t> (blockSize) });
    EXPECT_FALSE (without.instantiated());
}

// Plays, stops and locates; a host of the first kind sends the position every cycle, one of
// the second only at those three changes. Both must give the processor's own samples with
// a play head that knows the position at every block, as the VST3 does.
TEST (Lv2OwnHost, positionSentOnlyOnChangesRendersLikeTheVst3)
{
    constexpr int numBlocks = 80;
    const auto transportAt = [] (int block) {
        if (block < 40)
            return Transport { (int64_t) block * blockSize, true };
        if (block < 50)
            return Transport { 40 * blockSize, false };
        return Transport { 96000 + (int64_t) (block - 50) * blockSize, true };
    };
    const auto changesAt = [] (int block) { return block == 0 || block == 40 || block == 50; };

    const struct
    {
        const char* name;
        float motion; // Free, Restart, Song
    } cases[] { { "Sync", 0.0f }, { "Restart + Sync", 1.0f }, { "Song + Sync", 2.0f } };

    const auto input = quillfern::test::makeNoise (2, numBlocks * blockSize, 9);
    const std::map<const char*, float> settings { { "Sync", 1.0f }, { "PitchDepth", 100.0f }, { "FlangerDepth", 100.0f }, { "FilterDepth", 60.0f }, { "Rate", 13.0f } }; // 1/4: 2 Hz at 120 bpm

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        const auto renderReference = [&] (double bpm) {
            QuillfernTemplateAudioProcessor reference;
            quillfern::test::TestPlayHead playHead;
            playHead.sampleRate = sampleRate;
            playHead.bpm = bpm;
            reference.setPlayHead (&playHead);

            for (const auto& [id, value] : settings)
                reference.valueTreeState.getParameter (id)->setValueNotifyingHost (reference.valueTreeState.getParameterRange (id).convertTo0to1 (value));

            auto* motion = reference.valueTreeState.getParameter ("Motion");
            motion->setValueNotifyingHost (reference.valueTreeState.getParameterRange ("Motion").convertTo0to1 (c.motion));
            reference.prepareToPlay (sampleRate, blockSize);

            auto expected = input;
            juce::MidiBuffer midi;

            for (int b = 0; b < numBlocks; ++b)
            {
                const auto transport = transportAt (b);
                playHead.position = transport.frame;
                playHead.playing = transport.playing;
                juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
                reference.processBlock (block, midi);
            }

            return expected;
        };

        const auto expected = renderReference (120.0);
        ASSERT_FALSE (quillfern::test::sameSamples (expected, renderReference (0.0))) << "the settings do not follow the tempo";

        for (const auto everyCycle : { true, false })
        {
            SCOPED_TRACE (everyCycle ? "every cycle" : "on changes");
            OwnHost host;
            ASSERT_TRUE (host.instantiated());

            for (const auto& [id, value] : settings)
                host.set (id, value);

            host.set ("Motion", c.motion);
            auto audio = input;

            for (int b = 0; b < numBlocks; ++b)
            {
                const auto transport = transportAt (b);
                host.run (audio, b * blockSize, everyCycle || changesAt (b) ? &transport : nullptr);
            }

            EXPECT_TRUE (quillfern::test::sameSamples (audio, expected));
        }
    }
}

// The parameters are control ports: a host's change reaches the sound, and a port left at
// its default does not undo a state the host restored (a session saved before the ports).
TEST (Lv2OwnHost, controlPortsHoldTheParameters)
{
    const auto input = quillfern::test::makeNoise (2, blockSize * 64, 4);
    const auto render = [&] (OwnHost& host) {
        auto audio = input;
        for (int start = 0; start < audio.getNumSamples(); start += blockSize)
            host.run (audio, start, nullptr);
        return audio;
    };

    OwnHost atDefaults, quieter;
    ASSERT_TRUE (atDefaults.instantiated() && quieter.instantiated());
    quieter.set ("Output", -20.0f);
    const auto loud = render (atDefaults);
    const auto quiet = render (quieter);
    // The last blocks, once Output's smoothing has settled.
    const auto tail = [] (const juce::AudioBuffer<float>& audio) { return audio.getRMSLevel (0, blockSize * 56, blockSize * 8); };
    EXPECT_NEAR (tail (quiet) / tail (loud), 0.1f, 0.005f);

    auto state = quieter.saveState();
    OwnHost restored;
    ASSERT_TRUE (restored.instantiated());
    restored.restoreState (state);
    EXPECT_TRUE (quillfern::test::sameSamples (render (restored), quiet));
}

// Audacity applies an effect to every selected track through one instance: activated,
// deactivated and activated again, then each track's blocks in turn with nothing between
// them, and at every block a position that stands at frame 0 while it plays. The clip must
// sound as played through from the song's start, not restarted at every block.
TEST (Lv2OwnHost, audacitysStandingPositionPlaysTheClipFromTheSongsStart)
{
    constexpr int numBlocks = 60;
    const auto input = quillfern::test::makeNoise (2, numBlocks * blockSize, 5);
    const std::map<const char*, float> settings { { "PitchDepth", 100.0f }, { "FlangerDepth", 100.0f }, { "FilterDepth", 60.0f }, { "Speed", 4.0f } };

    for (const auto motion : { 1.0f, 2.0f }) // Restart, Song
    {
        SCOPED_TRACE (motion == 1.0f ? "Restart" : "Song");

        QuillfernTemplateAudioProcessor reference;
        quillfern::test::TestPlayHead playHead;
        playHead.sampleRate = sampleRate;
        playHead.playing = true;
        reference.setPlayHead (&playHead);

        for (const auto& [id, value] : settings)
            reference.valueTreeState.getParameter (id)->setValueNotifyingHost (reference.valueTreeState.getParameterRange (id).convertTo0to1 (value));

        reference.valueTreeState.getParameter ("Motion")->setValueNotifyingHost (reference.valueTreeState.getParameterRange ("Motion").convertTo0to1 (motion));
        reference.prepareToPlay (sampleRate, blockSize);

        auto expected = input;
        juce::MidiBuffer midi;

        for (int b = 0; b < numBlocks; ++b)
        {
            playHead.position = (juce::int64) b * blockSize;
            juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
            reference.processBlock (block, midi);
        }

        OwnHost host ({ "", LV2_BUF_SIZE__maxBlockLength, LV2_ATOM__Int, bytesOf<int64_t> (blockSize) });
        ASSERT_TRUE (host.instantiated());

        for (const auto& [id, value] : settings)
            host.set (id, value);

        host.set ("Motion", motion);
        host.deactivate();
        host.activate();

        const Transport standing { 0, true, false };
        auto audio = input;

        for (int b = 0; b < numBlocks; ++b)
            host.run (audio, b * blockSize, &standing, true);

        EXPECT_TRUE (quillfern::test::sameSamples (audio, expected));
    }
}
} // namespace
