#pragma once

#include "ClapEvents.h"
#include "ClapModule.h"
#include "HostAudioThread.h"

#include <clap/clap.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillfern::test
{
/** One plug-in instance in a host of our own: the clap_host it is given offers thread-check
    (answering from the thread that made this host and from its audio thread), params, state,
    latency, tail, log, gui, audio- and note-ports, timer- and posix-fd-support, and records
    every call the plug-in makes. The main thread is the one that constructs this; audio
    calls go through audioThread unless a test means to call from the wrong thread.
*/
class ClapTestHost
{
public:
    /** Creates the module's first plug-in (or the one with this ID) and calls its init. */
    explicit ClapTestHost (const ClapModule& module, const char* pluginId = nullptr);
    /** Stops, deactivates and destroys what is still running. */
    ~ClapTestHost();

    ClapTestHost (const ClapTestHost&) = delete;
    ClapTestHost& operator= (const ClapTestHost&) = delete;

    /** Null when the factory made no plug-in or its init failed. */
    const clap_plugin* plugin = nullptr;

    template <typename Extension>
    const Extension* extension (const char* id) const
    {
        return plugin != nullptr ? static_cast<const Extension*> (plugin->get_extension (plugin, id)) : nullptr;
    }

    const clap_plugin_params* params() const { return extension<clap_plugin_params> (CLAP_EXT_PARAMS); }
    const clap_plugin_state* state() const { return extension<clap_plugin_state> (CLAP_EXT_STATE); }

    /** activate, then start_processing on the audio thread. */
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    /** stop_processing on the audio thread, then deactivate. */
    void deactivate();
    bool isActive() const noexcept { return active; }

    /** One block on the audio thread: separate input and output buffers of `channels`
        channels each, the events as given, the transport when not null.
    */
    clap_process_status process (const float* const* inputs, float* const* outputs, uint32_t channels, uint32_t frames,
                                 const ClapInputEvents& events = {}, const clap_event_transport* transport = nullptr);

    struct Block
    {
        const float* const* inputs;
        uint32_t inputChannels;
        float* const* outputs;
        uint32_t outputChannels;
        uint32_t frames;
        const ClapInputEvents& events;
        const clap_event_transport* transport = nullptr;
    };

    clap_process_status process (const Block& block);
    /** The same on the calling thread: a wrong thread unless it is audioThread. */
    clap_process_status processOnThisThread (const Block& block);

    /** The state through the stream; empty when save failed. */
    std::vector<uint8_t> saveState (uint64_t maxChunk = UINT64_MAX);
    bool loadState (const std::vector<uint8_t>& bytes, uint64_t maxChunk = UINT64_MAX);

    /** A parameter's ID by the name the plug-in gives it; CLAP_INVALID_ID when none. */
    clap_id paramId (const std::string& name) const;
    double paramValue (clap_id id) const;

    /** What a host's main loop does between other calls: the plug-in's callback when it
        asked for one, its timers when due, its file descriptors when ready.
    */
    void runMainLoop (int milliseconds);

    HostAudioThread audioThread;
    const std::thread::id mainThread = std::this_thread::get_id();

    struct Calls
    {
        std::atomic<int> paramsRescan { 0 }, paramsClear { 0 }, paramsRequestFlush { 0 }, markDirty { 0 }, latencyChanged { 0 },
            tailChanged { 0 }, requestResize { 0 }, requestRestart { 0 }, requestProcess { 0 }, requestCallback { 0 },
            guiClosed { 0 }, resizeHintsChanged { 0 }, requestShow { 0 }, requestHide { 0 }, audioPortsRescan { 0 },
            notePortsRescan { 0 };
        std::atomic<uint32_t> paramsRescanFlags { 0 };
        std::atomic<uint32_t> resizeWidth { 0 }, resizeHeight { 0 };
    } calls;

    /** What the plug-in logged, and calls of the host made on a thread the CLAP
        documentation does not allow for them.
    */
    std::vector<std::string> logs() const;
    std::vector<std::string> wrongThreadCalls() const;

    struct Timer
    {
        uint32_t periodMs;
        uint32_t lastRun;
    };
    std::map<clap_id, Timer> timers;
    std::map<int, clap_posix_fd_flags_t> fds;

private:
    static const void* getExtension (const clap_host* host, const char* id);
    static ClapTestHost& of (const clap_host* host) { return *static_cast<ClapTestHost*> (host->host_data); }
    void expectMainThread (const char* call);

    clap_host host {};
    bool active = false, processing = false;
    clap_id nextTimer = 1;
    mutable std::mutex recordLock;
    std::vector<std::string> logged, wrongThread;
};
} // namespace quillfern::test
