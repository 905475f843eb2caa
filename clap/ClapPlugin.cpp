#include "clap/ClapPlugin.h"

#include "clap/ClapLayouts.h"
#include "clap/ClapParameters.h"
#include "clap/ClapStateStream.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace quillfern
{
namespace
{
// Set while a value of the host's is being applied, so that it is not told back to the host.
thread_local bool applyingHostValues = false;

// Set inside process() and an active flush(): news found there goes out with their events.
thread_local bool insideAudioCall = false;

struct ThreadFlag
{
    explicit ThreadFlag (bool& flagToSet) : flag (flagToSet), previous (flagToSet) { flag = true; }
    ~ThreadFlag() { flag = previous; }

    bool& flag;
    const bool previous;
};

#if JUCE_LINUX || JUCE_BSD
constexpr const char* windowApi = CLAP_WINDOW_API_X11;
#elif JUCE_WINDOWS
constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
#else
constexpr const char* windowApi = ""; // no editor window elsewhere
#endif

bool isWindowApi (const char* api) noexcept
{
    return api != nullptr && *windowApi != '\0' && std::strcmp (api, windowApi) == 0;
}

// Room for the note-ons of one block piece (3 bytes each and the buffer's header); more are
// left out rather than allocated on the audio thread.
constexpr int reservedNoteBytes = 4096 * 16;

// A state is a few kilobytes; anything past this is not one.
constexpr size_t maximumStateBytes = 64 * 1024 * 1024;

template <typename Event>
const Event& as (const clap_event_header_t& header) noexcept
{
    return *reinterpret_cast<const Event*> (&header);
}

bool splitsBlock (std::uint16_t type) noexcept
{
    return type == CLAP_EVENT_PARAM_VALUE || type == CLAP_EVENT_TRANSPORT;
}
} // namespace

ClapPlugin::ClapPlugin (const clap_host_t& hostToUse, const clap_plugin_descriptor_t& descriptor)
    : host (hostToUse)
{
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin_t* p) { return of (p).init(); };
    plugin.destroy = [] (const clap_plugin_t* p) { delete &of (p); };
    plugin.activate = [] (const clap_plugin_t* p, double rate, std::uint32_t, std::uint32_t maximumFrames) {
        return of (p).activate (rate, maximumFrames);
    };
    plugin.deactivate = [] (const clap_plugin_t* p) { of (p).deactivate(); };
    plugin.start_processing = [] (const clap_plugin_t* p) {
        auto& self = of (p);

        if (! self.isAudioThread() || ! self.active)
            return false;

        self.processing = true;
        return true;
    };
    plugin.stop_processing = [] (const clap_plugin_t* p) {
        if (of (p).isAudioThread())
            of (p).processing = false;
    };
    plugin.reset = [] (const clap_plugin_t* p) {
        auto& self = of (p);

        if (self.isAudioThread() && self.processor != nullptr)
            self.processor->reset();
    };
    plugin.process = [] (const clap_plugin_t* p, const clap_process_t* process) {
        return process != nullptr ? of (p).process (*process) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin_t* p, const char* id) { return of (p).getExtension (id); };
    plugin.on_main_thread = [] (const clap_plugin_t* p) { of (p).onMainThread(); };
}

ClapPlugin::~ClapPlugin()
{
    if (eventLoop != nullptr)
    {
        eventLoop->withMessageThread ([this] {
            cancelPendingUpdate();
            destroyEditor();

            if (processor != nullptr)
            {
                processor->removeListener (this);
                processor.reset();
            }
        });
    }

    eventLoop.reset();
    juceInitialiser.reset();
}

bool ClapPlugin::isMainThread() const noexcept
{
    return hostThreadCheck == nullptr || hostThreadCheck->is_main_thread (&host);
}

bool ClapPlugin::isAudioThread() const noexcept
{
    return hostThreadCheck == nullptr || hostThreadCheck->is_audio_thread (&host);
}

bool ClapPlugin::init()
{
    const auto extension = [this] (const char* id) { return host.get_extension != nullptr ? host.get_extension (&host, id) : nullptr; };
    hostThreadCheck = static_cast<const clap_host_thread_check_t*> (extension (CLAP_EXT_THREAD_CHECK));

    if (hostThreadCheck != nullptr && (hostThreadCheck->is_main_thread == nullptr || hostThreadCheck->is_audio_thread == nullptr))
        hostThreadCheck = nullptr;

    if (! isMainThread() || processor != nullptr)
        return false;

    hostParams = static_cast<const clap_host_params_t*> (extension (CLAP_EXT_PARAMS));
    hostLatency = static_cast<const clap_host_latency_t*> (extension (CLAP_EXT_LATENCY));
    hostGui = static_cast<const clap_host_gui_t*> (extension (CLAP_EXT_GUI));

    juceInitialiser.emplace();
    eventLoop = std::make_unique<ClapEventLoop> (host);

    eventLoop->withMessageThread ([this] {
        processor = juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Undefined);

        if (processor == nullptr)
            return;

        clapLayouts::apply (*processor, clapLayouts::layouts[0]);
        processor->setPlayHead (&playHead);
        processor->addListener (this);
    });

    return processor != nullptr;
}

bool ClapPlugin::activate (double rate, std::uint32_t maximumFrames)
{
    if (! isMainThread() || active || processor == nullptr || ! (rate > 0.0) || ! std::isfinite (rate))
        return false;

    sampleRate = rate;
    const auto blockLength = (int) std::clamp<std::uint32_t> (maximumFrames, 1, 65536);
    notes.ensureSize ((size_t) reservedNoteBytes);
    processor->setNonRealtime (offline.load());
    processor->setRateAndBufferSizeDetails (rate, blockLength);
    processor->prepareToPlay (rate, blockLength);
    active = true;
    return true;
}

void ClapPlugin::deactivate()
{
    if (! isMainThread() || ! active)
        return;

    active = false;
    processing = false;
    processor->releaseResources();
}

// The block runs in pieces that end at each parameter change and transport change, so a
// value reaches the audio at its sample; the processor reads its parameters once per piece
// and glides its smoothed ones from there. Without such events the block is one piece, as
// the VST3 runs it.
clap_process_status ClapPlugin::process (const clap_process_t& block) noexcept
{
    if (! active.load (std::memory_order_relaxed) || ! isAudioThread())
        return CLAP_PROCESS_ERROR;

    const ThreadFlag audioCall { insideAudioCall };
    processor->setNonRealtime (offline.load (std::memory_order_relaxed));

    const auto numSamples = block.frames_count;
    float* channels[2] {};
    auto numChannels = 0;

    if (block.audio_outputs_count > 0 && block.audio_outputs != nullptr && block.audio_outputs[0].data32 != nullptr)
    {
        const auto& output = block.audio_outputs[0];
        numChannels = (int) std::min<std::uint32_t> (output.channel_count, 2);

        for (int channel = 0; channel < numChannels; ++channel)
            if ((channels[channel] = output.data32[channel]) == nullptr)
                numChannels = 0;
    }

    // The processor works in place on the output.
    if (block.audio_inputs_count > 0 && block.audio_inputs != nullptr && block.audio_inputs[0].data32 != nullptr)
    {
        const auto& input = block.audio_inputs[0];

        for (int channel = 0; channel < std::min (numChannels, (int) input.channel_count); ++channel)
        {
            const auto* source = input.data32[channel];

            if (source != nullptr && source != channels[channel])
                std::copy (source, source + numSamples, channels[channel]);
        }
    }

    playHead.setTransport (block.transport, sampleRate);
    notes.clear();

    const auto* in = block.in_events;
    const auto numEvents = in != nullptr ? in->size (in) : 0;
    std::uint32_t start = 0;

    for (std::uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* header = in->get (in, i);

        if (header == nullptr || header->space_id != CLAP_CORE_EVENT_SPACE_ID)
            continue;

        const auto time = std::min (header->time, numSamples);

        if (splitsBlock (header->type) && time > start && time < numSamples)
        {
            processPiece (channels, numChannels, start, time - start);
            start = time;
        }

        applyEvent (*header, start);
    }

    processPiece (channels, numChannels, start, numSamples - start);
    sendEchoes (block.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::processPiece (float* const* channels, int numChannels, std::uint32_t start, std::uint32_t length) noexcept
{
    juce::AudioBuffer<float> buffer (channels, numChannels, (int) start, (int) length);
    playHead.setOffset (start);

    if (processor->isSuspended())
        buffer.clear();
    else
        processor->processBlock (buffer, notes);

    notes.clear();
}

void ClapPlugin::applyEvent (const clap_event_header_t& header, std::uint32_t pieceStart) noexcept
{
    const auto offset = (int) (header.time > pieceStart ? header.time - pieceStart : 0);

    // A note-on goes into the piece's buffer as MIDI, for Note Restart; nothing else of the
    // notes is used.
    const auto addNoteOn = [this, offset] (int channel, int key, int velocity) {
        const juce::uint8 bytes[] { (juce::uint8) (0x90 | (channel & 0x0f)), (juce::uint8) (key & 0x7f), (juce::uint8) velocity };

        if (notes.data.size() + (int) (sizeof (bytes) + sizeof (std::int32_t) + sizeof (std::uint16_t)) <= reservedNoteBytes)
            notes.addEvent (bytes, (int) sizeof (bytes), offset);
    };

    switch (header.type)
    {
        case CLAP_EVENT_PARAM_VALUE:
        {
            // No parameter is polyphonic, so a value for one note counts for all: hosts fill the
            // note fields unevenly (Qtractor 0.9.31 sends note ID 0 with key -1).
            const auto& event = as<clap_event_param_value_t> (header);

            if (auto* parameter = clapParameters::find (*processor, event.param_id))
                setFromHost (*parameter, clapParameters::toNormalised (*parameter, event.value));

            break;
        }

        case CLAP_EVENT_TRANSPORT:
            playHead.setTransportAt (as<clap_event_transport_t> (header), header.time);
            break;

        case CLAP_EVENT_NOTE_ON:
        {
            const auto& event = as<clap_event_note_t> (header);

            if (event.port_index <= 0 && event.key >= 0 && event.velocity > 0.0)
                addNoteOn (std::max<int> (0, event.channel), event.key, juce::jlimit (1, 127, (int) std::lround (event.velocity * 127.0)));

            break;
        }

        case CLAP_EVENT_MIDI:
        {
            const auto& event = as<clap_event_midi_t> (header);

            if (event.port_index == 0 && (event.data[0] & 0xf0) == 0x90 && event.data[2] != 0)
                addNoteOn (event.data[0] & 0x0f, event.data[1], event.data[2] & 0x7f);

            break;
        }

        default:
            break;
    }
}

// As the VST3 wrapper applies a host's value: through the processor's listeners (the
// processor's own value cache and the editor follow them), only when it differs.
void ClapPlugin::setFromHost (juce::AudioProcessorParameter& parameter, float normalised) noexcept
{
    if (parameter.getValue() == normalised)
        return;

    const ThreadFlag hostValues { applyingHostValues };
    parameter.setValueNotifyingHost (normalised);
}

void ClapPlugin::flushParameters (const clap_input_events_t* in, const clap_output_events_t* out) noexcept
{
    if (processor == nullptr || ! (active ? isAudioThread() : isMainThread()))
        return;

    const ThreadFlag audioCall { insideAudioCall };
    const auto numEvents = in != nullptr ? in->size (in) : 0;

    for (std::uint32_t i = 0; i < numEvents; ++i)
        if (const auto* header = in->get (in, i); header != nullptr && header->space_id == CLAP_CORE_EVENT_SPACE_ID
            && header->type == CLAP_EVENT_PARAM_VALUE)
            applyEvent (*header, 0);

    sendEchoes (out);
}

void ClapPlugin::sendEchoes (const clap_output_events_t* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    const auto& parameters = processor->getParameters();
    echoes.send (*out, [&parameters] (int index) {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        return parameter != nullptr ? clapParameters::toClap (*parameter, parameter->getValue()) : 0.0;
    });
}

// The plug-in's own changes (the editor, a preset from its own bar): the host hears of them
// in the next process() or flush(); outside one it is asked for a flush.
void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    if (! applyingHostValues)
        echoMarked (echoes.markValue (index));
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    echoMarked (echoes.markBegin (index));
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    echoMarked (echoes.markEnd (index));
}

void ClapPlugin::echoMarked (bool firstNews) noexcept
{
    if (firstNews && ! insideAudioCall && ! processing.load (std::memory_order_relaxed))
        requestMainThreadCallback();
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    auto rescan = 0u;

    if (details.parameterInfoChanged)
        rescan |= CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO;

    if (rescan != 0)
        pendingRescan.fetch_or (rescan);

    if (details.latencyChanged)
        pendingLatency = true;

    if ((rescan != 0 || details.latencyChanged) && ! insideAudioCall)
        requestMainThreadCallback();
}

// The host is told its news from its main thread, after the call that made them has
// returned: nothing calls the host back from inside a call of its own. Where the host's main
// thread runs JUCE's messages, a message does it too, for hosts that never call
// on_main_thread (Qtractor 0.9.31 leaves request_callback empty).
void ClapPlugin::requestMainThreadCallback() noexcept
{
    if (callbackRequested.exchange (true))
        return;

    if (host.request_callback != nullptr)
        host.request_callback (&host);

    if (eventLoop != nullptr && eventLoop->isHostDriven())
        triggerAsyncUpdate();
}

void ClapPlugin::handleAsyncUpdate()
{
    onMainThread();
}

void ClapPlugin::onMainThread()
{
    if (! isMainThread())
        return;

    callbackRequested = false;

    if (const auto rescan = pendingRescan.exchange (0); rescan != 0 && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, rescan);

    if (pendingLatency.exchange (false) && hostLatency != nullptr && hostLatency->changed != nullptr)
    {
        if (active)
            host.request_restart (&host);
        else
            hostLatency->changed (&host);
    }

    if (pendingResize.exchange (false) && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&host, requestedWidth.load(), requestedHeight.load());

    if (echoes.hasNews() && ! processing && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

bool ClapPlugin::saveState (const clap_ostream_t& stream)
{
    if (! isMainThread() || processor == nullptr || stream.write == nullptr)
        return false;

    juce::MemoryBlock data;
    processor->getStateInformation (data);
    return clapStateStream::writeAll (stream, data);
}

bool ClapPlugin::loadState (const clap_istream_t& stream)
{
    if (! isMainThread() || processor == nullptr || stream.read == nullptr)
        return false;

    juce::MemoryBlock data;

    // An empty stream holds no state: refused, so the host does not take it for one.
    if (! clapStateStream::readAll (stream, data, maximumStateBytes) || data.isEmpty()
        || data.getSize() > (size_t) std::numeric_limits<int>::max())
        return false;

    {
        // The host set these values itself: they are not its news.
        const ThreadFlag hostValues { applyingHostValues };
        processor->setStateInformation (data.getData(), (int) data.getSize());
    }

    pendingRescan.fetch_or (CLAP_PARAM_RESCAN_VALUES);
    requestMainThreadCallback();
    return true;
}

bool ClapPlugin::createEditor (const char* api, bool isFloating)
{
    if (! isMainThread() || processor == nullptr || editorWindow != nullptr || isFloating || ! isWindowApi (api))
        return false;

    eventLoop->withMessageThread ([this] {
        auto window = std::make_unique<ClapEditorWindow> (*processor);

        if (! window->hasEditor())
            return;

        window->onSizeChanged = [this] (std::uint32_t width, std::uint32_t height) {
            requestedWidth = width;
            requestedHeight = height;
            pendingResize = true;
            requestMainThreadCallback();
        };
        editorWindow = std::move (window);
    });

    if (editorWindow == nullptr)
        return false;

    eventLoop->editorOpened();
    return true;
}

void ClapPlugin::destroyEditor()
{
    if (editorWindow == nullptr)
        return;

    eventLoop->withMessageThread ([this] { editorWindow.reset(); });
    eventLoop->editorClosed();
}

//==============================================================================
const void* ClapPlugin::getExtension (const char* id) const noexcept
{
    if (id == nullptr)
        return nullptr;

    const std::pair<const char*, const void*> extensions[]
    {
        { CLAP_EXT_AUDIO_PORTS, &audioPortsExtension },
            { CLAP_EXT_AUDIO_PORTS_CONFIG, &audioPortsConfigExtension },
            { CLAP_EXT_NOTE_PORTS, &notePortsExtension },
            { CLAP_EXT_PARAMS, &paramsExtension },
            { CLAP_EXT_STATE, &stateExtension },
            { CLAP_EXT_LATENCY, &latencyExtension },
            { CLAP_EXT_TAIL, &tailExtension },
            { CLAP_EXT_RENDER, &renderExtension },
            { CLAP_EXT_GUI, *windowApi != '\0' ? &guiExtension : nullptr },
#if JUCE_LINUX || JUCE_BSD
            { CLAP_EXT_TIMER_SUPPORT, &timerExtension },
            { CLAP_EXT_POSIX_FD_SUPPORT, &posixFdExtension },
#endif
    };

    for (const auto& [name, extension] : extensions)
        if (std::strcmp (id, name) == 0)
            return extension;

    return nullptr;
}

const clap_plugin_audio_ports_t ClapPlugin::audioPortsExtension {
    [] (const clap_plugin_t* p, bool) -> std::uint32_t { return of (p).isMainThread() ? 1 : 0; },
    [] (const clap_plugin_t* p, std::uint32_t index, bool isInput, clap_audio_port_info_t* info) {
        auto& self = of (p);

        if (! self.isMainThread() || index != 0 || info == nullptr || self.processor == nullptr)
            return false;

        const auto inputs = self.processor->getMainBusNumInputChannels();
        const auto outputs = self.processor->getMainBusNumOutputChannels();
        const auto channels = isInput ? inputs : outputs;
        *info = {};
        info->id = 0;
        std::strncpy (info->name, isInput ? "Input" : "Output", sizeof (info->name) - 1);
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = (std::uint32_t) channels;
        info->port_type = channels == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
        info->in_place_pair = inputs == outputs ? 0 : CLAP_INVALID_ID;
        return true;
    },
};

const clap_plugin_audio_ports_config_t ClapPlugin::audioPortsConfigExtension {
    [] (const clap_plugin_t* p) -> std::uint32_t { return of (p).isMainThread() ? (std::uint32_t) clapLayouts::layouts.size() : 0; },
    [] (const clap_plugin_t* p, std::uint32_t index, clap_audio_ports_config_t* config) {
        if (! of (p).isMainThread() || index >= clapLayouts::layouts.size() || config == nullptr)
            return false;

        const auto& layout = clapLayouts::layouts[index];
        *config = {};
        config->id = layout.id;
        std::strncpy (config->name, layout.name, sizeof (config->name) - 1);
        config->input_port_count = 1;
        config->output_port_count = 1;
        config->has_main_input = true;
        config->main_input_channel_count = (std::uint32_t) layout.inputs;
        config->main_input_port_type = layout.inputs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
        config->has_main_output = true;
        config->main_output_channel_count = (std::uint32_t) layout.outputs;
        config->main_output_port_type = layout.outputs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO;
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id) {
        auto& self = of (p);
        const auto* layout = clapLayouts::find (id);
        return self.isMainThread() && ! self.active && layout != nullptr && self.processor != nullptr
            && clapLayouts::apply (*self.processor, *layout);
    },
};

const clap_plugin_note_ports_t ClapPlugin::notePortsExtension {
    [] (const clap_plugin_t* p, bool isInput) -> std::uint32_t { return of (p).isMainThread() && isInput ? 1 : 0; },
    [] (const clap_plugin_t* p, std::uint32_t index, bool isInput, clap_note_port_info_t* info) {
        if (! of (p).isMainThread() || index != 0 || ! isInput || info == nullptr)
            return false;

        *info = {};
        info->id = 0;
        info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI;
        info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
        std::strncpy (info->name, "Notes", sizeof (info->name) - 1);
        return true;
    },
};

const clap_plugin_params_t ClapPlugin::paramsExtension {
    [] (const clap_plugin_t* p) -> std::uint32_t {
        auto& self = of (p);
        return self.isMainThread() && self.processor != nullptr ? (std::uint32_t) self.processor->getParameters().size() : 0;
    },
    [] (const clap_plugin_t* p, std::uint32_t index, clap_param_info_t* info) {
        auto& self = of (p);

        if (! self.isMainThread() || self.processor == nullptr || info == nullptr)
            return false;

        auto* parameter = clapParameters::find (*self.processor, clapParameters::idOf ((int) index));

        if (parameter == nullptr)
            return false;

        clapParameters::fillInfo (*parameter, (int) index, *info);
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id, double* value) {
        auto& self = of (p);
        auto* parameter = self.isMainThread() && self.processor != nullptr ? clapParameters::find (*self.processor, id) : nullptr;

        if (parameter == nullptr || value == nullptr)
            return false;

        *value = clapParameters::toClap (*parameter, parameter->getValue());
        return true;
    },
    [] (const clap_plugin_t* p, clap_id id, double value, char* text, std::uint32_t capacity) {
        auto& self = of (p);
        auto* parameter = self.isMainThread() && self.processor != nullptr ? clapParameters::find (*self.processor, id) : nullptr;
        return parameter != nullptr && clapParameters::valueToText (*parameter, value, text, capacity);
    },
    [] (const clap_plugin_t* p, clap_id id, const char* text, double* value) {
        auto& self = of (p);
        auto* parameter = self.isMainThread() && self.processor != nullptr ? clapParameters::find (*self.processor, id) : nullptr;
        return parameter != nullptr && value != nullptr && clapParameters::textToValue (*parameter, text, *value);
    },
    [] (const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out) {
        of (p).flushParameters (in, out);
    },
};

const clap_plugin_state_t ClapPlugin::stateExtension {
    [] (const clap_plugin_t* p, const clap_ostream_t* stream) { return stream != nullptr && of (p).saveState (*stream); },
    [] (const clap_plugin_t* p, const clap_istream_t* stream) { return stream != nullptr && of (p).loadState (*stream); },
};

const clap_plugin_latency_t ClapPlugin::latencyExtension {
    [] (const clap_plugin_t* p) -> std::uint32_t {
        auto& self = of (p);
        return self.isMainThread() && self.processor != nullptr ? (std::uint32_t) std::max (0, self.processor->getLatencySamples()) : 0;
    },
};

const clap_plugin_tail_t ClapPlugin::tailExtension {
    [] (const clap_plugin_t* p) -> std::uint32_t {
        auto& self = of (p);

        if (self.processor == nullptr || ! (self.isMainThread() || self.isAudioThread()))
            return 0;

        const auto samples = self.processor->getTailLengthSeconds() * self.sampleRate;
        return samples >= (double) std::numeric_limits<std::int32_t>::max() ? (std::uint32_t) std::numeric_limits<std::int32_t>::max()
                                                                            : (std::uint32_t) std::max (0.0, samples);
    },
};

// Offline rendering takes the processor's non-real-time path, as the VST3's offline mode does.
const clap_plugin_render_t ClapPlugin::renderExtension {
    [] (const clap_plugin_t*) { return false; },
    [] (const clap_plugin_t* p, clap_plugin_render_mode mode) {
        auto& self = of (p);

        if (! self.isMainThread() || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
            return false;

        self.offline = mode == CLAP_RENDER_OFFLINE;

        if (! self.active && self.processor != nullptr)
            self.processor->setNonRealtime (self.offline);

        return true;
    },
};

bool ClapPlugin::editorSize (const clap_plugin_t* p, std::uint32_t* width, std::uint32_t* height)
{
    auto& self = of (p);

    if (! self.isMainThread() || self.editorWindow == nullptr || width == nullptr || height == nullptr)
        return false;

    self.eventLoop->withMessageThread ([&] { self.editorWindow->getPhysicalSize (*width, *height); });
    return true;
}

const clap_plugin_gui_t ClapPlugin::guiExtension {
    [] (const clap_plugin_t*, const char* api, bool isFloating) {
        return isWindowApi (api) && ! isFloating;
    },
    [] (const clap_plugin_t*, const char** api, bool* isFloating) {
        if (api == nullptr || isFloating == nullptr || *windowApi == '\0')
            return false;

        *api = windowApi;
        *isFloating = false;
        return true;
    },
    [] (const clap_plugin_t* p, const char* api, bool isFloating) { return of (p).createEditor (api, isFloating); },
    [] (const clap_plugin_t* p) {
        if (of (p).isMainThread())
            of (p).destroyEditor();
    },
    // JUCE reads the display's scale itself (Xft.dpi, or the monitor's on Windows).
    [] (const clap_plugin_t*, double) { return false; },
    editorSize,
    [] (const clap_plugin_t*) { return false; }, // the editor sizes itself to its scale
    [] (const clap_plugin_t* p, clap_gui_resize_hints_t* hints) {
        if (! of (p).isMainThread() || hints == nullptr)
            return false;

        *hints = {};
        hints->can_resize_horizontally = false;
        hints->can_resize_vertically = false;
        hints->preserve_aspect_ratio = false;
        return true;
    },
    editorSize, // whatever the host asks for, the editor keeps its size
    [] (const clap_plugin_t* p, std::uint32_t width, std::uint32_t height) {
        auto& self = of (p);

        if (! self.isMainThread() || self.editorWindow == nullptr)
            return false;

        std::uint32_t currentWidth = 0, currentHeight = 0;
        self.eventLoop->withMessageThread ([&] { self.editorWindow->getPhysicalSize (currentWidth, currentHeight); });
        return width == currentWidth && height == currentHeight;
    },
    [] (const clap_plugin_t* p, const clap_window_t* window) {
        auto& self = of (p);

        if (! self.isMainThread() || self.editorWindow == nullptr || window == nullptr || ! isWindowApi (window->api))
            return false;

#if JUCE_WINDOWS
        auto* parent = (void*) window->win32;
#else
        auto* parent = (void*) (juce::pointer_sized_uint) window->x11;
#endif
        self.eventLoop->withMessageThread ([&] { self.editorWindow->attachTo (parent); });
        return true;
    },
    [] (const clap_plugin_t*, const clap_window_t*) { return false; },
    [] (const clap_plugin_t*, const char*) {},
    [] (const clap_plugin_t* p) {
        auto& self = of (p);

        if (! self.isMainThread() || self.editorWindow == nullptr)
            return false;

        self.eventLoop->withMessageThread ([&] { self.editorWindow->setVisible (true); });
        return true;
    },
    [] (const clap_plugin_t* p) {
        auto& self = of (p);

        if (! self.isMainThread() || self.editorWindow == nullptr)
            return false;

        self.eventLoop->withMessageThread ([&] { self.editorWindow->setVisible (false); });
        return true;
    },
};

const clap_plugin_timer_support_t ClapPlugin::timerExtension {
    [] (const clap_plugin_t* p, clap_id timer) {
        if (of (p).isMainThread() && of (p).eventLoop != nullptr)
            of (p).eventLoop->onTimer (timer);
    },
};

const clap_plugin_posix_fd_support_t ClapPlugin::posixFdExtension {
    [] (const clap_plugin_t* p, int fd, clap_posix_fd_flags_t) {
        if (of (p).isMainThread() && of (p).eventLoop != nullptr)
            of (p).eventLoop->onFd (fd);
    },
};
} // namespace quillfern
