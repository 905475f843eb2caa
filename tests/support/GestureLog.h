#pragma once

#include <cstddef>
#include <numeric>
#include <vector>

namespace quillfern::test
{
// What a host hears of its plug-in's parameters: gesture begins and ends and value changes,
// counted per parameter index and listed in the order they came, and the ways they go
// wrong (a change outside a gesture, a begin inside one, an end without one).
struct GestureLog
{
    enum class Event
    {
        begin,
        change,
        end
    };

    void clear (std::size_t numParameters)
    {
        begins.assign (numParameters, 0);
        ends.assign (numParameters, 0);
        changes.assign (numParameters, 0);
        open.assign (numParameters, false);
        events.clear();
        changesOutsideGesture = nestedBegins = endsWithoutBegin = 0;
    }

    // Each counts; listed says whether it also goes into the list of events.
    void begin (int index, bool listed = true)
    {
        nestedBegins += open[(std::size_t) index] ? 1 : 0;
        open[(std::size_t) index] = true;
        ++begins[(std::size_t) index];
        note (Event::begin, listed);
    }

    void change (int index, bool listed = true)
    {
        changesOutsideGesture += open[(std::size_t) index] ? 0 : 1;
        ++changes[(std::size_t) index];
        note (Event::change, listed);
    }

    void end (int index, bool listed = true)
    {
        endsWithoutBegin += open[(std::size_t) index] ? 0 : 1;
        open[(std::size_t) index] = false;
        ++ends[(std::size_t) index];
        note (Event::end, listed);
    }

    int totalBegins() const { return std::accumulate (begins.begin(), begins.end(), 0); }

    std::vector<int> begins, ends, changes;
    std::vector<bool> open;
    std::vector<Event> events; // sorted: every begin came before any change, every end after
    int changesOutsideGesture = 0, nestedBegins = 0, endsWithoutBegin = 0;

private:
    void note (Event event, bool listed)
    {
        if (listed)
            events.push_back (event);
    }
};
} // namespace quillfern::test
