#include "ClapTestHost.h"

#include "ClapStreams.h"

#include <chrono>
#include <cmath>
#include <cstring>

#if ! defined(_WIN32)
    #include <poll.h>
#endif

namespace quillfern::test
{
namespace
{
uint32_t nowMs()
{
    using namespace std::chrono;
    return (uint32_t) duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

const clap_host_thread_check threadCheck {
    [] (const clap_host* h) { return std::this_thread::get_id() == static_cast<ClapTestHost*> (h->host_data)->mainThread; },
    [] (const clap_host* h) { return std::this_thread::get_id() == static_cast<ClapTestHost*> (h->host_data)->audioThread.id(); },
};
} // namespace

// Each extension's calls, counted; those CLAP allows on the main thread only are checked.
#define ORVEL_HOST(h) (*static_cast<ClapTestHost*> ((h)->host_data))

const void* ClapTestHost::getExtension (const clap_host* h, const char* id)
{
    static const clap_host_params params {
        [] (const clap_host* h, clap_param_rescan_flags flags) {
            ORVEL_HOST (h).expectMainThread ("params.rescan");
            ++ORVEL_HOST (h).calls.paramsRescan;
            ORVEL_HOST (h).calls.paramsRescanFlags |= flags;
        },
        [] (const clap_host* h, clap_id, clap_param_clear_flags) {
            ORVEL_HOST (h).expectMainThread ("params.clear");
            ++ORVEL_HOST (h).calls.paramsClear;
        },
        [] (const clap_host* h) { ++ORVEL_HOST (h).calls.paramsRequestFlush; },
    };
    static const clap_host_state state {
        [] (const clap_host* h) {
            ORVEL_HOST (h).expectMainThread ("state.mark_dirty");
            ++ORVEL_HOST (h).calls.markDirty;
        },
    };
    static const clap_host_latency latency {
        [] (const clap_host* h) {
            ORVEL_HOST (h).expectMainThread ("latency.changed");
            ++ORVEL_HOST (h).calls.latencyChanged;
        },
    };
    static const clap_host_tail tail {
        [] (const clap_host* h) { ++ORVEL_HOST (h).calls.tailChanged; },
    };
    static const clap_host_log log {
        [] (const clap_host* h, clap_log_severity severity, const char* message) {
            std::lock_guard<std::mutex> guard (ORVEL_HOST (h).recordLock);
            ORVEL_HOST (h).logged.push_back (std::to_string (severity) + ": " + (message != nullptr ? message : "(null)"));
        },
    };
    static const clap_host_gui gui {
        [] (const clap_host* h) { ++ORVEL_HOST (h).calls.resizeHintsChanged; },
        [] (const clap_host* h, uint32_t width, uint32_t height) {
            ++ORVEL_HOST (h).calls.requestResize;
            ORVEL_HOST (h).calls.resizeWidth = width;
            ORVEL_HOST (h).calls.resizeHeight = height;
            return true;
        },
        [] (const clap_host* h) { return ++ORVEL_HOST (h).calls.requestShow, true; },
        [] (const clap_host* h) { return ++ORVEL_HOST (h).calls.requestHide, true; },
        [] (const clap_host* h, bool) {
            ORVEL_HOST (h).expectMainThread ("gui.closed");
            ++ORVEL_HOST (h).calls.guiClosed;
        },
    };
    static const clap_host_audio_ports audioPorts {
        [] (const clap_host*, uint32_t) { return true; },
        [] (const clap_host* h, uint32_t) {
            ORVEL_HOST (h).expectMainThread ("audio-ports.rescan");
            ++ORVEL_HOST (h).calls.audioPortsRescan;
        },
    };
    static const clap_host_note_ports notePorts {
        [] (const clap_host*) -> uint32_t { return CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI; },
        [] (const clap_host* h, uint32_t) {
            ORVEL_HOST (h).expectMainThread ("note-ports.rescan");
            ++ORVEL_HOST (h).calls.notePortsRescan;
        },
    };
    static const clap_host_timer_support timerSupport {
        [] (const clap_host* h, uint32_t periodMs, clap_id* timerId) {
            auto& self = ORVEL_HOST (h);
            self.expectMainThread ("timer-support.register_timer");
            *timerId = self.nextTimer++;
            self.timers[*timerId] = { periodMs, nowMs() };
            return true;
        },
        [] (const clap_host* h, clap_id timerId) {
            ORVEL_HOST (h).expectMainThread ("timer-support.unregister_timer");
            return ORVEL_HOST (h).timers.erase (timerId) == 1;
        },
    };
    static const clap_host_posix_fd_support fdSupport {
        [] (const clap_host* h, int fd, clap_posix_fd_flags_t flags) {
            ORVEL_HOST (h).expectMainThread ("posix-fd-support.register_fd");
            return ORVEL_HOST (h).fds.emplace (fd, flags).second;
        },
        [] (const clap_host* h, int fd, clap_posix_fd_flags_t flags) {
            ORVEL_HOST (h).expectMainThread ("posix-fd-support.modify_fd");
            auto found = ORVEL_HOST (h).fds.find (fd);
            return found != ORVEL_HOST (h).fds.end() ? (found->second = flags, true) : false;
        },
        [] (const clap_host* h, int fd) {
            ORVEL_HOST (h).expectMainThread ("posix-fd-support.unregister_fd");
            return ORVEL_HOST (h).fds.erase (fd) == 1;
        },
    };

    (void) h;
    const std::pair<const char*, const void*> offered[]
    {
        { CLAP_EXT_THREAD_CHECK, &threadCheck }, { CLAP_EXT_PARAMS, &params }, { CLAP_EXT_STATE, &state },
            { CLAP_EXT_LATENCY, &latency }, { CLAP_EXT_TAIL, &tail }, { CLAP_EXT_LOG, &log },
            { CLAP_EXT_GUI, &gui }, { CLAP_EXT_AUDIO_PORTS, &audioPorts }, { CLAP_EXT_NOTE_PORTS, &notePorts },
            { CLAP_EXT_TIMER_SUPPORT, &timerSupport },
#if ! defined(_WIN32)
            { CLAP_EXT_POSIX_FD_SUPPORT, &fdSupport },
#endif
    };

    for (const auto& [name, extension] : offered)
        if (id != nullptr && std::strcmp (id, name) == 0)
            return extension;

    return nullptr;
}

void ClapTestHost::expectMainThread (const char* call)
{
    if (std::this_thread::get_id() != mainThread)
    {
        std::lock_guard<std::mutex> guard (recordLock);
        wrongThread.push_back (call);
    }
}

ClapTestHost::ClapTestHost (const ClapModule& module, const char* pluginId)
{
    host.clap_version = CLAP_VERSION;
    host.host_data = this;
    host.name = "Orvel test host";
    host.vendor = "Quillfern";
    host.url = "https://quillfern.audio";
    host.version = "1.0";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host* h) { ++ORVEL_HOST (h).calls.requestRestart; };
    host.request_process = [] (const clap_host* h) { ++ORVEL_HOST (h).calls.requestProcess; };
    host.request_callback = [] (const clap_host* h) { ++ORVEL_HOST (h).calls.requestCallback; };

    if (! module.loaded() || module.factory->get_plugin_count (module.factory) == 0)
        return;

    if (pluginId == nullptr)
        pluginId = module.factory->get_plugin_descriptor (module.factory, 0)->id;

    plugin = module.factory->create_plugin (module.factory, &host, pluginId);

    if (plugin != nullptr && ! plugin->init (plugin))
    {
        plugin->destroy (plugin);
        plugin = nullptr;
    }
}

ClapTestHost::~ClapTestHost()
{
    if (plugin == nullptr)
        return;

    deactivate();
    plugin->destroy (plugin);
}

bool ClapTestHost::activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    if (plugin == nullptr || active)
        return false;

    active = plugin->activate (plugin, sampleRate, minFrames, maxFrames);

    if (active)
        audioThread.run ([this] { processing = plugin->start_processing (plugin); });

    return active && processing;
}

void ClapTestHost::deactivate()
{
    if (processing)
        audioThread.run ([this] { plugin->stop_processing (plugin); });

    processing = false;

    if (active)
        plugin->deactivate (plugin);

    active = false;
}

clap_process_status ClapTestHost::processOnThisThread (const Block& block)
{
    clap_audio_buffer in {};
    in.data32 = const_cast<float**> (block.inputs);
    in.channel_count = block.inputChannels;
    clap_audio_buffer out {};
    out.data32 = const_cast<float**> (block.outputs);
    out.channel_count = block.outputChannels;

    ClapOutputEvents sent;
    clap_process process {};
    process.steady_time = -1;
    process.frames_count = block.frames;
    process.transport = block.transport;
    process.audio_inputs = &in;
    process.audio_outputs = &out;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = block.events.list();
    process.out_events = sent.list();
    return plugin->process (plugin, &process);
}

clap_process_status ClapTestHost::process (const Block& block)
{
    clap_process_status status = CLAP_PROCESS_ERROR;
    audioThread.run ([&] { status = processOnThisThread (block); });
    return status;
}

clap_process_status ClapTestHost::process (const float* const* inputs, float* const* outputs, uint32_t channels, uint32_t frames,
                                           const ClapInputEvents& events, const clap_event_transport* transport)
{
    return process ({ inputs, channels, outputs, channels, frames, events, transport });
}

std::vector<uint8_t> ClapTestHost::saveState (uint64_t maxChunk)
{
    ClapMemoryOStream out (maxChunk);
    const auto* s = state();

    if (s == nullptr || ! s->save (plugin, out.stream()))
        return {};

    return std::move (out.bytes);
}

bool ClapTestHost::loadState (const std::vector<uint8_t>& bytes, uint64_t maxChunk)
{
    ClapMemoryIStream in (bytes, maxChunk);
    const auto* s = state();
    return s != nullptr && s->load (plugin, in.stream());
}

clap_id ClapTestHost::paramId (const std::string& name) const
{
    const auto* p = params();

    for (uint32_t i = 0; p != nullptr && i < p->count (plugin); ++i)
    {
        clap_param_info info {};

        if (p->get_info (plugin, i, &info) && name == info.name)
            return info.id;
    }

    return CLAP_INVALID_ID;
}

double ClapTestHost::paramValue (clap_id id) const
{
    double value = 0.0;
    const auto* p = params();
    return p != nullptr && p->get_value (plugin, id, &value) ? value : std::nan ("");
}

void ClapTestHost::runMainLoop (int milliseconds)
{
    const auto end = nowMs() + (uint32_t) milliseconds;
    const auto* timerExtension = extension<clap_plugin_timer_support> (CLAP_EXT_TIMER_SUPPORT);
#if ! defined(_WIN32)
    const auto* fdExtension = extension<clap_plugin_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT);
#endif

    do
    {
        if (calls.requestCallback.exchange (0) > 0 && plugin != nullptr)
            plugin->on_main_thread (plugin);

        // Copies: the plug-in may register or unregister from inside its own callback.
        for (auto [id, timer] : std::map<clap_id, Timer> (timers))
            if (timerExtension != nullptr && nowMs() - timer.lastRun >= timer.periodMs && timers.count (id) == 1)
            {
                timers[id].lastRun = nowMs();
                timerExtension->on_timer (plugin, id);
            }

#if ! defined(_WIN32)
        std::vector<pollfd> polled;

        for (const auto& [fd, flags] : fds)
            polled.push_back ({ fd, (short) (((flags & CLAP_POSIX_FD_READ) != 0 ? POLLIN : 0) | ((flags & CLAP_POSIX_FD_WRITE) != 0 ? POLLOUT : 0)), 0 });

        if (poll (polled.data(), (nfds_t) polled.size(), 1) > 0 && fdExtension != nullptr)
            for (const auto& p : polled)
                if (p.revents != 0 && fds.count (p.fd) == 1)
                    fdExtension->on_fd (plugin, p.fd,
                                        ((p.revents & POLLIN) != 0 ? (uint32_t) CLAP_POSIX_FD_READ : 0u) | ((p.revents & POLLOUT) != 0 ? (uint32_t) CLAP_POSIX_FD_WRITE : 0u)
                                            | ((p.revents & (POLLERR | POLLHUP)) != 0 ? (uint32_t) CLAP_POSIX_FD_ERROR : 0u));
#else
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
#endif
    } while (nowMs() < end);
}

std::vector<std::string> ClapTestHost::logs() const
{
    std::lock_guard<std::mutex> guard (recordLock);
    return logged;
}

std::vector<std::string> ClapTestHost::wrongThreadCalls() const
{
    std::lock_guard<std::mutex> guard (recordLock);
    return wrongThread;
}
} // namespace quillfern::test
