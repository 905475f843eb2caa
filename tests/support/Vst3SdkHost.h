#pragma once

// Pieces of a VST3 host of our own, speaking to the built module through the SDK's own
// interfaces (JUCE's copy of their headers): where JUCE's host would hide what the plug-in
// calls when, or cannot send what a test must send. Include the SDK's headers first.

#include <juce_core/juce_core.h>

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivsthostapplication.h>

#include <algorithm>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
    #include <dlfcn.h>
#endif

namespace quillfern::test
{
// Objects a test owns for the whole run: counting references would only hide a fault.
#define ORVEL_TEST_UNCOUNTED_REFERENCES \
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; } \
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

class SdkHostApplication : public Steinberg::Vst::IHostApplication
{
public:
    explicit SdkHostApplication (const char16_t* hostName) : name (hostName) {}

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 result) override
    {
        const auto length = std::char_traits<char16_t>::length (name);
        std::copy (name, name + std::min<size_t> (length + 1, 128), result);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** obj) override
    {
        using Steinberg::FUnknownPrivate::iidEqual;

        if (iidEqual (iid, Steinberg::Vst::IHostApplication::iid) || iidEqual (iid, Steinberg::FUnknown::iid))
        {
            *obj = this;
            return Steinberg::kResultOk;
        }

        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    ORVEL_TEST_UNCOUNTED_REFERENCES

private:
    const char16_t* name;
};

// The event list a host hands to process(): the events as given, in order.
class SdkEventList : public Steinberg::Vst::IEventList
{
public:
    SdkEventList() = default;
    explicit SdkEventList (std::vector<Steinberg::Vst::Event> eventsIn) : events (std::move (eventsIn)) {}

    Steinberg::int32 PLUGIN_API getEventCount() override { return (Steinberg::int32) events.size(); }

    Steinberg::tresult PLUGIN_API getEvent (Steinberg::int32 index, Steinberg::Vst::Event& e) override
    {
        if (index < 0 || index >= getEventCount())
            return Steinberg::kResultFalse;

        e = events[(size_t) index];
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API addEvent (Steinberg::Vst::Event&) override { return Steinberg::kResultFalse; }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** obj) override
    {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

    ORVEL_TEST_UNCOUNTED_REFERENCES

    std::vector<Steinberg::Vst::Event> events;
};

#if JUCE_LINUX || JUCE_BSD
// The module's factory, the module loaded once and kept for the whole run, as hosts keep it;
// null when it does not load.
inline Steinberg::IPluginFactory* loadVst3Factory (const char* binary)
{
    auto* module = dlopen (binary, RTLD_NOW | RTLD_LOCAL);

    if (module == nullptr)
        return nullptr;

    auto* moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (module, "ModuleEntry"));
    auto* getFactory = reinterpret_cast<Steinberg::IPluginFactory* (*) ()> (dlsym (module, "GetPluginFactory"));

    if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (module))
        return nullptr;

    return getFactory();
}
#endif
} // namespace quillfern::test
