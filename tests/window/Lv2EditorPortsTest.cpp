// The built LV2's editor (its X11 UI) opened by a host of our own, on an instance the host
// keeps active as Ardour, jalv and Qtractor do, and on one it activated and deactivated
// again before the UI opened, as Audacity's effect dialog does.
#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "support/Lv2Bundle.h"
#include "support/XErrorsNotFatal.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <X11/Xlib.h>

#include <vector>

namespace
{
struct Write
{
    uint32_t port;
    float value;
};

void recordWrite (LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    if (format == 0 && size == sizeof (float))
        static_cast<std::vector<Write>*> (controller)->push_back ({ port, *static_cast<const float*> (buffer) });
}

// Flanger Depth as the instance's saved state holds it.
float savedFlangerDepth (const LV2_Descriptor& descriptor, LV2_Handle handle)
{
    juce::String text;
    const auto* state = static_cast<const LV2_State_Interface*> (descriptor.extension_data (LV2_STATE__interface));
    state->save (
        handle, [] (LV2_State_Handle h, uint32_t, const void* value, size_t size, uint32_t, uint32_t) {
            *static_cast<juce::String*> (h) = juce::String::fromUTF8 (static_cast<const char*> (value), (int) size);
            return (LV2_State_Status) LV2_STATE_SUCCESS;
        },
        &text, 0, nullptr);

    juce::MemoryBlock block;
    block.fromBase64Encoding (text);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (xml != nullptr)
        if (auto* parameters = xml->getChildByName ("Parameters"))
            if (auto* param = parameters->getChildByAttribute ("id", "FlangerDepth"))
                return (float) param->getDoubleAttribute ("value");

    return -1000.0f;
}

// An instance the host deactivated plays nothing, so its ports are the one place its values
// come from: the editor takes a port's new value and writes no value of its own over them.
// On an active instance the processor reads its ports itself, and the editor starts the
// host's controls from the plug-in's values.
TEST (Lv2Editor, editorOfAnInactiveInstanceTakesTheHostsPorts)
{
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);

    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (ORVEL_LV2_BINARY));
    const auto* descriptor = ((LV2_Descriptor_Function) library.getFunction ("lv2_descriptor")) (0);
    const auto* uiDescriptor = ((LV2UI_DescriptorFunction) library.getFunction ("lv2ui_descriptor")) (0);
    ASSERT_TRUE (descriptor != nullptr && uiDescriptor != nullptr);

    const auto binary = juce::File (ORVEL_LV2_BINARY);
    const auto bundle = binary.getParentDirectory().getFullPathName() + "/";
    const auto flangerPort = quillfern::test::lv2PortIndices (binary).at ("FlangerDepth");

    for (const auto active : { true, false })
    {
        SCOPED_TRACE (active ? "active" : "deactivated");

        quillfern::test::UridMap urids;
        auto* handle = quillfern::test::instantiateLv2 (*descriptor, 48000.0, bundle, urids);
        ASSERT_NE (handle, nullptr);

        descriptor->activate (handle);

        if (! active)
            descriptor->deactivate (handle);

        const auto parent = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 900, 600, 0, 0, 0);
        XSync (display, False);
        const LV2_Feature map { LV2_URID__map, &urids.feature }, instance { LV2_INSTANCE_ACCESS_URI, handle }, parentFeature { LV2_UI__parent, (void*) parent };
        const LV2_Feature* uiFeatures[] { &map, &instance, &parentFeature, nullptr };
        std::vector<Write> writes;
        LV2UI_Widget widget = nullptr;
        auto* ui = uiDescriptor->instantiate (uiDescriptor, ORVEL_LV2_URI, bundle.toRawUTF8(), recordWrite, &writes, &widget, uiFeatures);
        ASSERT_NE (ui, nullptr);
        EXPECT_EQ (writes.empty(), ! active);

        const auto writesBefore = writes.size();
        const float jetFlanger = 90.0f;
        uiDescriptor->port_event (ui, flangerPort, sizeof (float), 0, &jetFlanger);
        EXPECT_EQ (writes.size(), writesBefore) << "the host heard back from inside its own call";
        EXPECT_EQ (savedFlangerDepth (*descriptor, handle), active ? 0.0f : 90.0f);

        uiDescriptor->cleanup (ui);
        XDestroyWindow (display, parent);

        if (active)
            descriptor->deactivate (handle);

        descriptor->cleanup (handle);
    }

    XCloseDisplay (display);
}
} // namespace
