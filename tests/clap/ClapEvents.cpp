#include "ClapEvents.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace quillfern::test
{
ClapInputEvents::ClapInputEvents() { bind(); }

ClapInputEvents::ClapInputEvents (const ClapInputEvents& other) : storage (other.storage), offsets (other.offsets) { bind(); }

ClapInputEvents& ClapInputEvents::operator= (const ClapInputEvents& other)
{
    storage = other.storage;
    offsets = other.offsets;
    bind();
    return *this;
}

void ClapInputEvents::bind() noexcept
{
    view.ctx = this;
    view.size = [] (const clap_input_events* l) { return static_cast<const ClapInputEvents*> (l->ctx)->size(); };
    view.get = [] (const clap_input_events* l, uint32_t index) { return static_cast<const ClapInputEvents*> (l->ctx)->get (index); };
}

ClapInputEvents& ClapInputEvents::add (const clap_event_header& event)
{
    const auto words = (event.size + sizeof (std::uint64_t) - 1) / sizeof (std::uint64_t);
    offsets.push_back (storage.size());
    storage.resize (storage.size() + words);
    std::memcpy (storage.data() + offsets.back(), &event, event.size);
    return *this;
}

const clap_event_header* ClapInputEvents::get (uint32_t index) const noexcept
{
    if (index >= offsets.size())
        return nullptr;

    return reinterpret_cast<const clap_event_header*> (storage.data() + offsets[index]);
}

namespace
{
clap_event_header headerOf (uint16_t type, uint32_t size, uint32_t time)
{
    return { size, time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
}
} // namespace

ClapInputEvents& ClapInputEvents::noteOn (uint32_t time, int16_t key, int16_t channel, double velocity)
{
    const clap_event_note note { headerOf (CLAP_EVENT_NOTE_ON, sizeof (clap_event_note), time), -1, 0, channel, key, velocity };
    return add (note.header);
}

ClapInputEvents& ClapInputEvents::noteOff (uint32_t time, int16_t key, int16_t channel)
{
    const clap_event_note note { headerOf (CLAP_EVENT_NOTE_OFF, sizeof (clap_event_note), time), -1, 0, channel, key, 0.0 };
    return add (note.header);
}

ClapInputEvents& ClapInputEvents::midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2)
{
    const clap_event_midi message { headerOf (CLAP_EVENT_MIDI, sizeof (clap_event_midi), time), 0, { status, data1, data2 } };
    return add (message.header);
}

ClapInputEvents& ClapInputEvents::paramValue (uint32_t time, clap_id param, double value, int32_t noteId, int16_t port,
                                              int16_t channel, int16_t key)
{
    const clap_event_param_value event { headerOf (CLAP_EVENT_PARAM_VALUE, sizeof (clap_event_param_value), time), param, nullptr, noteId, port, channel, key, value };
    return add (event.header);
}

ClapInputEvents& ClapInputEvents::transport (const clap_event_transport& transport) { return add (transport.header); }

ClapInputEvents& ClapInputEvents::sorted()
{
    std::vector<uint32_t> order (offsets.size());
    std::iota (order.begin(), order.end(), 0u);
    std::stable_sort (order.begin(), order.end(), [this] (uint32_t a, uint32_t b) { return get (a)->time < get (b)->time; });

    ClapInputEvents result;

    for (auto index : order)
        result.add (*get (index));

    return *this = result;
}

ClapInputEvents ClapInputEvents::within (uint32_t start, uint32_t length) const
{
    ClapInputEvents result;

    for (uint32_t i = 0; i < size(); ++i)
    {
        const auto* event = get (i);

        if (event->time >= start && event->time - start < length)
        {
            const auto before = result.storage.size();
            result.add (*event);
            reinterpret_cast<clap_event_header*> (result.storage.data() + before)->time -= start;
        }
    }

    return result;
}

ClapOutputEvents::ClapOutputEvents (size_t capacityIn) : capacity (capacityIn)
{
    view.ctx = this;
    view.try_push = [] (const clap_output_events* l, const clap_event_header* event) {
        auto& self = *static_cast<ClapOutputEvents*> (l->ctx);

        if (event == nullptr || self.events.size() >= self.capacity)
            return false;

        self.events.add (*event);
        return true;
    };
}

clap_event_transport makeTransport (bool playing, int64_t position, double sampleRate, double bpm)
{
    clap_event_transport t {};
    t.header = headerOf (CLAP_EVENT_TRANSPORT, sizeof (clap_event_transport), 0);
    const auto seconds = (double) position / sampleRate;
    t.flags = CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | (playing ? (uint32_t) CLAP_TRANSPORT_IS_PLAYING : 0u);
    t.song_pos_seconds = (clap_sectime) std::llround (seconds * (double) CLAP_SECTIME_FACTOR);

    if (bpm > 0.0)
    {
        const auto beats = seconds * bpm / 60.0;
        t.flags |= CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        t.tempo = bpm;
        t.song_pos_beats = (clap_beattime) std::llround (beats * (double) CLAP_BEATTIME_FACTOR);
        t.bar_number = (int32_t) std::floor (beats / 4.0);
        t.bar_start = (clap_beattime) t.bar_number * 4 * CLAP_BEATTIME_FACTOR;
        t.tsig_num = 4;
        t.tsig_denom = 4;
    }

    return t;
}
} // namespace quillfern::test
