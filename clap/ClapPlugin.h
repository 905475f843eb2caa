#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "clap/ClapEditorWindow.h"
#include "clap/ClapEventLoop.h"
#include "clap/ClapParameterEchoes.h"
#include "clap/ClapPlayHead.h"
#include "processor/ParameterTable.h"

#include <clap/clap.h>

#include <atomic>
#include <memory>
#include <optional>

namespace quillfern
{
/** One instance of the plug-in as a CLAP host sees it: the processor the other formats
    wrap, its editor, and the extensions (audio and note ports, parameters with events at
    their sample, state, latency, tail, render, the editor's window and, on Linux, the
    host's event loop for JUCE's messages). Every call is checked against the thread CLAP
    allows it on where the host offers thread-check, and refused there on a wrong one.
*/
class ClapPlugin : private juce::AudioProcessorListener,
                   private juce::AsyncUpdater
{
public:
    ClapPlugin (const clap_host_t& host, const clap_plugin_descriptor_t& descriptor);
    ~ClapPlugin() override;

    const clap_plugin_t* clapPlugin() const noexcept { return &plugin; }

private:
    static ClapPlugin& of (const clap_plugin_t* plugin) noexcept { return *static_cast<ClapPlugin*> (plugin->plugin_data); }

    bool init();
    bool activate (double sampleRate, std::uint32_t maximumFrames);
    void deactivate();
    clap_process_status process (const clap_process_t& process) noexcept;
    const void* getExtension (const char* id) const noexcept;
    void onMainThread();

    // Parameters.
    void flushParameters (const clap_input_events_t* in, const clap_output_events_t* out) noexcept;
    void applyEvent (const clap_event_header_t& header, std::uint32_t pieceStart) noexcept;
    void setFromHost (juce::AudioProcessorParameter& parameter, float normalised) noexcept;
    void sendEchoes (const clap_output_events_t* out) noexcept;
    void processPiece (float* const* channels, int numChannels, std::uint32_t start, std::uint32_t length) noexcept;

    // State.
    bool saveState (const clap_ostream_t& stream);
    bool loadState (const clap_istream_t& stream);

    // The editor.
    bool createEditor (const char* api, bool isFloating);
    void destroyEditor();

    bool isMainThread() const noexcept;
    bool isAudioThread() const noexcept;
    void requestMainThreadCallback() noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void echoMarked (bool firstNews) noexcept;
    void handleAsyncUpdate() override;

    static const clap_plugin_audio_ports_t audioPortsExtension;
    static const clap_plugin_audio_ports_config_t audioPortsConfigExtension;
    static const clap_plugin_note_ports_t notePortsExtension;
    static const clap_plugin_params_t paramsExtension;
    static const clap_plugin_state_t stateExtension;
    static const clap_plugin_latency_t latencyExtension;
    static const clap_plugin_tail_t tailExtension;
    static const clap_plugin_render_t renderExtension;
    static const clap_plugin_gui_t guiExtension;
    static bool editorSize (const clap_plugin_t*, std::uint32_t* width, std::uint32_t* height); // the editor's size in pixels
    static const clap_plugin_timer_support_t timerExtension;
    static const clap_plugin_posix_fd_support_t posixFdExtension;

    clap_plugin_t plugin;
    const clap_host_t& host;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_thread_check_t* hostThreadCheck = nullptr;

    std::optional<juce::ScopedJuceInitialiser_GUI> juceInitialiser;
    std::unique_ptr<ClapEventLoop> eventLoop;
    std::unique_ptr<juce::AudioProcessor> processor;
    std::unique_ptr<ClapEditorWindow> editorWindow;

    ClapPlayHead playHead;
    ClapParameterEchoes<numParameters> echoes;
    juce::MidiBuffer notes; // the note-ons of one block piece, in space reserved on activation
    double sampleRate = 44100.0;
    std::atomic<bool> active { false };
    std::atomic<bool> processing { false }; // between start_processing and stop_processing
    std::atomic<bool> offline { false };

    // News for the host, told from on_main_thread.
    std::atomic<std::uint32_t> pendingRescan { 0 };
    std::atomic<bool> pendingLatency { false };
    std::atomic<bool> pendingResize { false };
    std::atomic<bool> callbackRequested { false };
    std::atomic<std::uint32_t> requestedWidth { 0 }, requestedHeight { 0 };

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};
} // namespace quillfern
