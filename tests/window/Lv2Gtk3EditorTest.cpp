// The built LV2's GTK 3 UI in a GTK window of a host of our own, opened and closed in the
// order Audacity's effect dialog uses: an instance activated and deactivated once, and the
// host's widget destroyed before the UI is cleaned up.
#include <gtest/gtest.h>

#include "support/Lv2Bundle.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <chrono>
#include <thread>

namespace
{
void runGtkFor (std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;

    while (std::chrono::steady_clock::now() < end)
    {
        while (gtk_events_pending())
            gtk_main_iteration();

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

// The deepest shown window of the editor's size below the given one, and how deep it lies.
std::pair<Window, int> deepestEditorSizedWindow (Display* display, Window window, int level = 0)
{
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::pair<Window, int> deepest { 0, 0 };

    if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
        return deepest;

    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;

        if (XGetWindowAttributes (display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && attributes.width >= 500 && attributes.height >= 400 && level + 1 > deepest.second)
            deepest = { children[i], level + 1 };

        if (const auto below = deepestEditorSizedWindow (display, children[i], level + 1); below.second > deepest.second)
            deepest = below;
    }

    XFree (children);
    return deepest;
}

bool exists (Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes (display, window, &attributes) != 0;
}

TEST (Lv2Gtk3Editor, showsTheEditorInAGtkWindowAndClosesWhenTheHostDestroysItsWidgetFirst)
{
    ASSERT_TRUE (gtk_init_check (nullptr, nullptr));
    // The queries of windows that are gone must not end the test.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    auto* library = dlopen (ORVEL_LV2_BINARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr);
    const auto* descriptor = ((LV2_Descriptor_Function) dlsym (library, "lv2_descriptor")) (0);

    const auto binary = juce::File (ORVEL_LV2_BINARY);
    const auto bundle = binary.getParentDirectory().getFullPathName() + "/";
    auto* uiLibrary = dlopen (binary.getSiblingFile ("Orvel-v3-gtk3-ui.so").getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (uiLibrary, nullptr) << dlerror();
    const auto* uiDescriptor = ((LV2UI_DescriptorFunction) dlsym (uiLibrary, "lv2ui_descriptor")) (0);
    ASSERT_NE (uiDescriptor, nullptr);
    EXPECT_STREQ (uiDescriptor->URI, ORVEL_LV2_URI ":Gtk3UI");

    quillfern::test::UridMap urids;
    auto* handle = quillfern::test::instantiateLv2 (*descriptor, 44100.0, bundle, urids);
    ASSERT_NE (handle, nullptr);
    descriptor->activate (handle);
    descriptor->deactivate (handle);

    const LV2_Feature map { LV2_URID__map, &urids.feature }, instance { LV2_INSTANCE_ACCESS_URI, handle };
    const LV2_Feature* uiFeatures[] { &map, &instance, nullptr };
    LV2UI_Widget widget = nullptr;
    auto* ui = uiDescriptor->instantiate (
        uiDescriptor, ORVEL_LV2_URI, bundle.toRawUTF8(), [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {}, nullptr, &widget, uiFeatures);
    ASSERT_TRUE (ui != nullptr && widget != nullptr);

    auto* window = gtk_window_new (GTK_WINDOW_TOPLEVEL);
    gtk_container_add (GTK_CONTAINER (window), static_cast<GtkWidget*> (widget));
    gtk_widget_show_all (window);
    runGtkFor (std::chrono::milliseconds (1500));

    auto* display = GDK_WINDOW_XDISPLAY (gtk_widget_get_window (window));
    // The host's window holds the socket's, which holds the plug's, which holds the editor's.
    const auto [editorWindow, depth] = deepestEditorSizedWindow (display, GDK_WINDOW_XID (gtk_widget_get_window (window)));
    EXPECT_EQ (depth, 3);

    // The editor's window stays until the editor lets go of it: one destroyed under it is an X
    // error at the cleanup, and GDK's handler ends a GTK host on such an error.
    gtk_widget_destroy (window);
    runGtkFor (std::chrono::milliseconds (200));
    XSync (display, False);
    EXPECT_TRUE (exists (display, editorWindow));

    uiDescriptor->cleanup (ui);
    runGtkFor (std::chrono::milliseconds (200));
    XSync (display, False);
    EXPECT_FALSE (exists (display, editorWindow));

    descriptor->cleanup (handle);
}
} // namespace
