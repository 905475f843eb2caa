#pragma once

#include <clap/events.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace quillfern
{
/** What the plug-in itself did to its parameters (the editor's gestures and edits, a preset
    loaded), waiting to be told to the host as output events. One set of flags per
    parameter, so any thread may mark and the thread in process() or flush() sends without
    a queue: the begin, the latest value and the end of a gesture, in that order. A gesture
    begun and ended between two sends still reaches the host as begin, value, end.
*/
template <int numParameters>
class ClapParameterEchoes
{
public:
    /** Returns whether this made news where there was none (the host may be asked to flush). */
    bool markBegin (int index) noexcept { return mark (index, beginPending); }
    bool markValue (int index) noexcept { return mark (index, valuePending); }
    bool markEnd (int index) noexcept { return mark (index, endPending); }

    bool hasNews() const noexcept { return news.load (std::memory_order_acquire); }

    /** Sends what is waiting at the block's first sample; value (index) gives the current
        value as the host sees it. */
    template <typename ValueOf>
    void send (const clap_output_events_t& out, ValueOf&& value) noexcept
    {
        if (! news.exchange (false, std::memory_order_acq_rel))
            return;

        for (int i = 0; i < numParameters; ++i)
        {
            const auto bits = flags[(size_t) i].exchange (0, std::memory_order_acq_rel);

            if (bits == 0)
                continue;

            if ((bits & beginPending) != 0 && ! gestureOpen[(size_t) i])
            {
                gestureOpen[(size_t) i] = true;
                pushGesture (out, i, CLAP_EVENT_PARAM_GESTURE_BEGIN);
            }

            if ((bits & valuePending) != 0)
                pushValue (out, i, value (i));

            if ((bits & endPending) != 0 && gestureOpen[(size_t) i])
            {
                gestureOpen[(size_t) i] = false;
                pushGesture (out, i, CLAP_EVENT_PARAM_GESTURE_END);
            }
        }
    }

private:
    static constexpr std::uint8_t beginPending = 1, valuePending = 2, endPending = 4;

    bool mark (int index, std::uint8_t bit) noexcept
    {
        if (index < 0 || index >= numParameters)
            return false;

        flags[(size_t) index].fetch_or (bit, std::memory_order_acq_rel);
        return ! news.exchange (true, std::memory_order_acq_rel);
    }

    static void pushGesture (const clap_output_events_t& out, int index, std::uint16_t type) noexcept
    {
        clap_event_param_gesture_t event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
        event.param_id = (clap_id) index;
        out.try_push (&out, &event.header);
    }

    static void pushValue (const clap_output_events_t& out, int index, double value) noexcept
    {
        clap_event_param_value_t event {};
        event.header = { sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = (clap_id) index;
        event.cookie = nullptr;
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = value;
        out.try_push (&out, &event.header);
    }

    std::array<std::atomic<std::uint8_t>, (size_t) numParameters> flags {};
    std::array<bool, (size_t) numParameters> gestureOpen {}; // as told to the host; the sending thread's
    std::atomic<bool> news { false };
};
} // namespace quillfern
