// A host that holds a lock of its own around its calls into the plug-in and takes it again
// when the plug-in calls back (Ardour does so around a program change and in
// restartComponent), driving the plug-in's message thread from its own run loop, as Ardour's
// GUI does. A call back into the host from inside one of its calls would wait on itself there;
// this host counts such a call instead of hanging. It loads the built VST3 module through the
// SDK's interfaces, not JUCE's host, whose own handler hides what the plug-in calls when.

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_processors/format_types/juce_VST3Headers.h>

#include "processor/PluginProcessor.h"
#include "support/Vst3SdkHost.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <poll.h>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

namespace
{
using namespace Steinberg;

// Not recursive: the thread that holds it and asks again has called back from inside.
class HostLock
{
public:
    void lock()
    {
        mutex.lock();
        owner = std::this_thread::get_id();
    }

    void unlock()
    {
        owner = std::thread::id();
        mutex.unlock();
    }

    // What the host does when the plug-in calls it back: take the lock and let it go. False,
    // and counted, when that would wait forever.
    bool passThrough (const char* call)
    {
        if (owner.load() == std::this_thread::get_id())
        {
            reentrantCalls.push_back (call);
            return false;
        }

        if (! mutex.try_lock_for (std::chrono::seconds (5)))
        {
            blockedCalls.push_back (call);
            return false;
        }

        mutex.unlock();
        return true;
    }

    std::vector<std::string> reentrantCalls, blockedCalls;

private:
    std::timed_mutex mutex;
    std::atomic<std::thread::id> owner {};
};

struct ScopedHostLock
{
    explicit ScopedHostLock (HostLock& l) : lock (l) { lock.lock(); }
    ~ScopedHostLock() { lock.unlock(); }
    HostLock& lock;
};

class ComponentHandler : public Vst::IComponentHandler
{
public:
    ComponentHandler (HostLock& l, Vst::IEditController*& c) : lock (l), controller (c) {}

    tresult PLUGIN_API beginEdit (Vst::ParamID) override { return lock.passThrough ("beginEdit") ? kResultOk : kResultFalse; }
    tresult PLUGIN_API endEdit (Vst::ParamID) override { return lock.passThrough ("endEdit") ? kResultOk : kResultFalse; }

    tresult PLUGIN_API performEdit (Vst::ParamID id, Vst::ParamValue value) override
    {
        if (! lock.passThrough ("performEdit"))
            return kResultFalse;

        view[id] = value;
        return kResultOk;
    }

    // As a host does on kParamValuesChanged: its view of every value read again.
    tresult PLUGIN_API restartComponent (int32 flags) override
    {
        if (! lock.passThrough ("restartComponent"))
            return kResultFalse;

        if ((flags & Vst::kParamValuesChanged) != 0 && controller != nullptr)
        {
            ++valuesChangedRestarts;

            for (int32 i = 0; i < controller->getParameterCount(); ++i)
            {
                Vst::ParameterInfo info {};
                controller->getParameterInfo (i, info);
                view[info.id] = controller->getParamNormalized (info.id);
            }
        }

        return kResultOk;
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, Vst::IComponentHandler::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = this;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    ORVEL_TEST_UNCOUNTED_REFERENCES

    std::map<Vst::ParamID, double> view;
    int valuesChangedRestarts = 0;

private:
    HostLock& lock;
    Vst::IEditController*& controller;
};

// The editor's frame, which hands the plug-in the host's run loop: from then on the thread
// that pumps it is the plug-in's message thread.
class PlugFrame : public IPlugFrame,
                  public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override { return view->onSize (newSize); }

    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const auto& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        timers.push_back ({ handler, std::chrono::milliseconds (milliseconds), std::chrono::steady_clock::now() });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const auto& t) { return t.handler == handler; }), timers.end());
        return kResultTrue;
    }

    // The host's loop for a while: file descriptors that are ready, then timers that are due.
    void run (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
            std::vector<pollfd> fds;

            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });

            poll (fds.data(), (nfds_t) fds.size(), 5);

            for (size_t i = 0; i < fds.size(); ++i)
                if ((fds[i].revents & POLLIN) != 0)
                    for (const auto& h : std::vector<Handler> (handlers))
                        if (h.fd == fds[i].fd)
                            h.handler->onFDIsSet (h.fd);

            const auto now = std::chrono::steady_clock::now();

            for (auto& t : std::vector<Timer> (timers))
                if (now - t.last >= t.interval)
                    t.handler->onTimer();

            for (auto& t : timers)
                if (now - t.last >= t.interval)
                    t.last = now;
        }
    }

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    ORVEL_TEST_UNCOUNTED_REFERENCES

private:
    struct Handler
    {
        Linux::IEventHandler* handler;
        int fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point last;
    };

    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};
IPluginFactory* pluginFactory()
{
    static auto* factory = quillfern::test::loadVst3Factory (ORVEL_VST3_BINARY);
    return factory;
}

class LockingHost : public testing::Test
{
protected:
    void SetUp() override
    {
        display = XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "no X display";
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 700, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);

        auto* factory = pluginFactory();
        ASSERT_NE (factory, nullptr) << "the built VST3 module did not load";

        for (int32 i = 0; i < factory->countClasses() && component == nullptr; ++i)
        {
            PClassInfo info {};
            factory->getClassInfo (i, &info);

            if (std::string (info.category) == kVstAudioEffectClass)
                factory->createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component));
        }

        ASSERT_NE (component, nullptr);
        ASSERT_EQ (component->initialize (&host), kResultOk);

        TUID controllerId;
        ASSERT_EQ (component->getControllerClassId (controllerId), kResultOk);
        factory->createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller));
        ASSERT_NE (controller, nullptr);
        ASSERT_EQ (controller->initialize (&host), kResultOk);

        component->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&componentPoint));
        controller->queryInterface (Vst::IConnectionPoint::iid, reinterpret_cast<void**> (&controllerPoint));
        ASSERT_TRUE (componentPoint != nullptr && controllerPoint != nullptr);
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);
        controller->setComponentHandler (&handler);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            const auto title = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (info.title)));

            if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            {
                programId = info.id;
                programSteps = info.stepCount;
            }
            else
            {
                idsByName[title] = info.id;
            }
        }

        ASSERT_GT (programSteps, 5) << "no program list";

        // The editor in the host's window: this thread becomes the plug-in's message thread.
        view = controller->createView (Vst::ViewType::kEditor);
        ASSERT_NE (view, nullptr);
        view->setFrame (&frame);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (window), kPlatformTypeX11EmbedWindowID), kResultTrue);
        frame.run (std::chrono::milliseconds (300));
    }

    void TearDown() override
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame (nullptr);
            view->release();
        }

        if (controller != nullptr)
            controller->setComponentHandler (nullptr);

        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            componentPoint->release();
            controllerPoint->release();
        }

        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }

        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }

        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }
    }

    void chooseProgram (int program)
    {
        const ScopedHostLock locked (lock);
        controller->setParamNormalized (programId, (double) program / programSteps);
    }

    // What the host's menu shows: the value it last read of each parameter.
    std::map<juce::String, double> controllerValues() const
    {
        std::map<juce::String, double> values;

        for (const auto& [name, id] : idsByName)
            values[name] = controller->getParamNormalized (id);

        return values;
    }

    std::map<juce::String, double> hostView()
    {
        std::map<juce::String, double> values;

        for (const auto& [name, id] : idsByName)
            values[name] = handler.view.count (id) != 0 ? handler.view[id] : -1.0;

        return values;
    }

    static std::map<juce::String, double> valuesOf (juce::AudioProcessor& processor)
    {
        std::map<juce::String, double> values;

        for (auto* parameter : processor.getParameters())
            values[parameter->getName (128)] = parameter->getValue();

        return values;
    }

    static void expectSameValues (const std::map<juce::String, double>& actual, const std::map<juce::String, double>& expected)
    {
        for (const auto& [name, value] : expected)
        {
            ASSERT_EQ (actual.count (name), 1u) << name;
            EXPECT_NEAR (actual.at (name), value, 1.0e-6) << name;
        }
    }

    void runUntilTheHostRereadsTheValues (int restartsBefore)
    {
        for (int i = 0; i < 100 && handler.valuesChangedRestarts == restartsBefore; ++i)
            frame.run (std::chrono::milliseconds (20));

        EXPECT_GT (handler.valuesChangedRestarts, restartsBefore) << "the host was never told to read the values again";
        frame.run (std::chrono::milliseconds (100));
    }

    void expectNoCallFromInsideTheHostsCalls()
    {
        EXPECT_TRUE (lock.reentrantCalls.empty()) << "called back from inside the host's call: " << lock.reentrantCalls.front();
        EXPECT_TRUE (lock.blockedCalls.empty()) << "waited on the host's lock: " << lock.blockedCalls.front();
    }

    Display* display = nullptr;
    Window window = 0;
    HostLock lock;
    quillfern::test::SdkHostApplication host { u"Orvel lock test host" };
    PlugFrame frame;
    Vst::IComponent* component = nullptr;
    Vst::IEditController* controller = nullptr;
    ComponentHandler handler { lock, controller };
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    IPlugView* view = nullptr;
    Vst::ParamID programId = 0;
    int32 programSteps = 0;
    std::map<juce::String, Vst::ParamID> idsByName;
};

// Two programs chosen from the host's menu on its message thread, under its lock: the host's
// copy holds each program's values when its call returns, and the host hears of the change
// only after that.
TEST_F (LockingHost, aProgramChosenOnTheMessageThreadCallsNothingBackAndReachesTheHostsView)
{
    for (const int program : { 9, 5 })
    {
        SCOPED_TRACE (program);
        QuillfernTemplateAudioProcessor reference;
        reference.setCurrentProgram (program);

        const auto restartsBefore = handler.valuesChangedRestarts;
        chooseProgram (program);
        expectNoCallFromInsideTheHostsCalls();
        expectSameValues (controllerValues(), valuesOf (reference));

        runUntilTheHostRereadsTheValues (restartsBefore);
        expectNoCallFromInsideTheHostsCalls();
        expectSameValues (hostView(), valuesOf (reference));
    }
}

// A session or a preset file restored under the lock after a program (as Ardour restores a
// session: the program it last chose, then the state): nothing called back, and the state's
// values are the ones the host ends up with, not the program's.
TEST_F (LockingHost, aStateRestoredAfterAProgramCallsNothingBackAndWins)
{
    chooseProgram (9);
    const auto speed = idsByName.at ("Speed");
    {
        const ScopedHostLock locked (lock);
        controller->setParamNormalized (speed, 0.7731);
    }

    Steinberg::MemoryStream saved;
    ASSERT_EQ (component->getState (&saved), kResultOk);
    const auto expected = controllerValues();
    ASSERT_NEAR (expected.at ("Speed"), 0.7731, 1.0e-6);
    frame.run (std::chrono::milliseconds (200));

    const auto restartsBefore = handler.valuesChangedRestarts;
    {
        const ScopedHostLock locked (lock);
        controller->setParamNormalized (programId, 5.0 / programSteps);
        saved.seek (0, IBStream::kIBSeekSet, nullptr);
        ASSERT_EQ (component->setState (&saved), kResultOk);
        saved.seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (&saved); // JUCE's answer is kNotImplemented, which hosts accept
    }

    expectNoCallFromInsideTheHostsCalls();
    expectSameValues (controllerValues(), expected);

    runUntilTheHostRereadsTheValues (restartsBefore);
    expectNoCallFromInsideTheHostsCalls();
    expectSameValues (hostView(), expected);

    Steinberg::MemoryStream after;
    ASSERT_EQ (component->getState (&after), kResultOk);
    QuillfernTemplateAudioProcessor restored;
    restored.setStateInformation (after.getData(), (int) after.getSize());
    expectSameValues (expected, valuesOf (restored)); // the processor's own parameters (the wrapper adds Bypass)
}

// A parameter the host sets on its message thread under its lock is not echoed back.
TEST_F (LockingHost, aParameterSetByTheHostCallsNothingBack)
{
    for (const auto& [name, value] : { std::pair { "Speed", 0.3 }, { "Flanger Depth", 0.9 }, { "Motion", 1.0 } })
    {
        SCOPED_TRACE (name);
        {
            const ScopedHostLock locked (lock);
            controller->setParamNormalized (idsByName.at (name), value);
        }

        expectNoCallFromInsideTheHostsCalls();
        EXPECT_NEAR (controller->getParamNormalized (idsByName.at (name)), value, 1.0e-6);
        frame.run (std::chrono::milliseconds (100));
        expectNoCallFromInsideTheHostsCalls();
    }
}
} // namespace
