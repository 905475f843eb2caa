#pragma once

#include <clap/clap.h>

#include <cstdint>
#include <vector>

namespace quillfern::test
{
/** The events a host hands to process() or flush(): copies of what was added, in the order
    added unless sorted() is called (a careless host's list is in neither order).
*/
class ClapInputEvents
{
public:
    ClapInputEvents();
    ClapInputEvents (const ClapInputEvents& other);
    ClapInputEvents& operator= (const ClapInputEvents& other);

    ClapInputEvents& add (const clap_event_header& event);
    ClapInputEvents& noteOn (uint32_t time, int16_t key, int16_t channel = 0, double velocity = 0.8);
    ClapInputEvents& noteOff (uint32_t time, int16_t key, int16_t channel = 0);
    ClapInputEvents& midi (uint32_t time, uint8_t status, uint8_t data1, uint8_t data2);
    /** A value for the whole plug-in: no note, port, channel or key (all -1), unless given. */
    ClapInputEvents& paramValue (uint32_t time, clap_id param, double value, int32_t noteId = -1, int16_t port = -1,
                                 int16_t channel = -1, int16_t key = -1);
    ClapInputEvents& transport (const clap_event_transport& transport);

    /** Stable by time, as CLAP requires of a host. */
    ClapInputEvents& sorted();

    /** The events whose time falls in [start, start + length), moved to the block's time. */
    ClapInputEvents within (uint32_t start, uint32_t length) const;

    uint32_t size() const noexcept { return (uint32_t) offsets.size(); }
    const clap_event_header* get (uint32_t index) const noexcept;
    const clap_input_events* list() const noexcept { return &view; }

private:
    void bind() noexcept;

    std::vector<std::uint64_t> storage; // 8-byte words keep every event aligned
    std::vector<size_t> offsets;        // in words
    clap_input_events view {};
};

/** What a plug-in pushes to the host, kept as copies; try_push refuses after `capacity`. */
class ClapOutputEvents
{
public:
    explicit ClapOutputEvents (size_t capacity = 4096);
    ClapOutputEvents (const ClapOutputEvents&) = delete;
    ClapOutputEvents& operator= (const ClapOutputEvents&) = delete;

    const clap_output_events* list() const noexcept { return &view; }
    uint32_t size() const noexcept { return events.size(); }
    const clap_event_header* get (uint32_t index) const noexcept { return events.get (index); }
    void clear() { events = ClapInputEvents(); }

private:
    ClapInputEvents events;
    size_t capacity;
    clap_output_events view {};
};

/** A transport as a host sends it: playing or not, at a sample position, with a tempo and a
    4/4 bar when bpm > 0; beats and seconds both follow from the position.
*/
clap_event_transport makeTransport (bool playing, int64_t position, double sampleRate, double bpm);
} // namespace quillfern::test
