// The editor as an LV2 GTK 3 UI, for GTK 3 hosts that cannot embed the wrapper's X11 UI:
// Audacity 3.2 as Debian builds it points suil at a folder without its X11-in-GTK3 module,
// and takes no other UI once one of the X11 kind is listed. A GtkSocket holds a GtkPlug whose
// X window is the parent of the wrapper's own X11 UI, which this module drives as a host
// would. GTK is the host's: only a GTK 3 host loads a UI of this type, so the module links
// no GTK of its own and never brings one into a host of another toolkit.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <gtk/gtkx.h>

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The X11 UI's idle interface runs its message loop; as often as a display refreshes.
constexpr guint idleIntervalMs = 16;

struct Editor
{
    void* library = nullptr;
    const LV2UI_Descriptor* x11 = nullptr;
    LV2UI_Handle x11Handle = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;
    guint idleSource = 0;
    GtkWidget* socket = nullptr;
    GtkWidget* plug = nullptr;
    const LV2UI_Resize* hostResize = nullptr;
    LV2UI_Resize resize {};

    ~Editor()
    {
        if (idleSource != 0)
            g_source_remove (idleSource);

        // The X11 UI goes first: its window lives inside the plug's, and an X error about a
        // window gone before it would end a GTK host.
        if (x11Handle != nullptr)
            x11->cleanup (x11Handle);

        if (plug != nullptr)
        {
            gtk_widget_destroy (plug);
            g_object_unref (plug);
        }

        if (socket != nullptr)
        {
            g_signal_handlers_disconnect_by_data (socket, this);
            g_object_unref (socket);
        }

        if (library != nullptr)
            dlclose (library);
    }
};

int resizeFromEditor (LV2UI_Feature_Handle handle, int width, int height)
{
    auto& editor = *static_cast<Editor*> (handle);
    gtk_widget_set_size_request (editor.socket, width, height);
    gtk_window_resize (GTK_WINDOW (editor.plug), width, height);

    if (editor.hostResize != nullptr && editor.hostResize->ui_resize != nullptr)
        editor.hostResize->ui_resize (editor.hostResize->handle, width, height);

    return 0;
}

void embedPlug (GtkWidget* socket, gpointer data)
{
    auto& editor = *static_cast<Editor*> (data);
    gtk_socket_add_id (GTK_SOCKET (socket), gtk_plug_get_id (GTK_PLUG (editor.plug)));
    gtk_widget_show (editor.plug);
}

// The host destroys its widget before it cleans the UI up: the plug, in this process a child
// of the socket, leaves it then and would be destroyed (its delete event unanswered) with the
// editor's window inside it. It stays, hidden, until the cleanup. Nor does the plug's leaving
// destroy the socket, which is the host's.
gboolean keepPlug (GtkWidget*, GdkEvent*, gpointer) { return TRUE; }
gboolean keepSocket (GtkSocket*, gpointer) { return TRUE; }

gboolean runIdle (gpointer data)
{
    auto& editor = *static_cast<Editor*> (data);

    if (editor.idle != nullptr && editor.idle->idle != nullptr)
        editor.idle->idle (editor.x11Handle);

    return G_SOURCE_CONTINUE;
}

LV2UI_Handle instantiate (const LV2UI_Descriptor*,
                          const char* pluginUri,
                          const char* bundlePath,
                          LV2UI_Write_Function write,
                          LV2UI_Controller controller,
                          LV2UI_Widget* widget,
                          const LV2_Feature* const* features)
{
    if (! GDK_IS_X11_DISPLAY (gdk_display_get_default()))
        return nullptr;

    auto editor = std::make_unique<Editor>();
    editor->resize = { editor.get(), resizeFromEditor };

    // The host has loaded the plug-in's binary already; this finds the same copy.
    editor->library = dlopen ((std::string (bundlePath) + "/" ORVEL_LV2_BINARY_NAME).c_str(), RTLD_NOW | RTLD_LOCAL);
    const auto entry = editor->library != nullptr ? (LV2UI_DescriptorFunction) dlsym (editor->library, "lv2ui_descriptor") : nullptr;
    editor->x11 = entry != nullptr ? entry (0) : nullptr;

    if (editor->x11 == nullptr)
        return nullptr;

    editor->plug = gtk_plug_new (0);
    g_object_ref (editor->plug);
    g_signal_connect (editor->plug, "delete-event", G_CALLBACK (keepPlug), nullptr);
    gtk_widget_realize (editor->plug);

    editor->socket = gtk_socket_new();
    g_object_ref_sink (editor->socket);
    g_signal_connect_after (editor->socket, "realize", G_CALLBACK (embedPlug), editor.get());
    g_signal_connect (editor->socket, "plug-removed", G_CALLBACK (keepSocket), editor.get());

    std::vector<const LV2_Feature*> x11Features;

    for (auto* feature = features; feature != nullptr && *feature != nullptr; ++feature)
    {
        if (std::strcmp ((*feature)->URI, LV2_UI__resize) == 0)
            editor->hostResize = static_cast<const LV2UI_Resize*> ((*feature)->data);
        else if (std::strcmp ((*feature)->URI, LV2_UI__parent) != 0)
            x11Features.push_back (*feature);
    }

    const LV2_Feature parent { LV2_UI__parent, (void*) (uintptr_t) gtk_plug_get_id (GTK_PLUG (editor->plug)) };
    const LV2_Feature resize { LV2_UI__resize, &editor->resize };
    const LV2_Feature idle { LV2_UI__idleInterface, nullptr };
    x11Features.insert (x11Features.end(), { &parent, &resize, &idle, nullptr });

    LV2UI_Widget x11Widget = nullptr;
    editor->x11Handle = editor->x11->instantiate (editor->x11, pluginUri, bundlePath, write, controller, &x11Widget, x11Features.data());

    if (editor->x11Handle == nullptr)
        return nullptr;

    if (editor->x11->extension_data != nullptr)
        editor->idle = static_cast<const LV2UI_Idle_Interface*> (editor->x11->extension_data (LV2_UI__idleInterface));

    editor->idleSource = g_timeout_add (idleIntervalMs, runIdle, editor.get());
    *widget = editor->socket;
    return editor.release();
}

void cleanup (LV2UI_Handle handle) { delete static_cast<Editor*> (handle); }

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    auto& editor = *static_cast<Editor*> (handle);

    if (editor.x11->port_event != nullptr)
        editor.x11->port_event (editor.x11Handle, port, size, format, buffer);
}

const void* extensionData (const char*) { return nullptr; }

const LV2UI_Descriptor descriptor { ORVEL_LV2_GTK3_UI_URI, instantiate, cleanup, portEvent, extensionData };
} // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}
