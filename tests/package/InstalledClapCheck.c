/* Loads the CLAP plug-in from where a release file put it, as a host does: the entry, the
   factory's one descriptor (ID, name, vendor, version, features), an instance with its
   parameters, activated and run over one block. Prints what it found; exits 1 on a fault.
     InstalledClapCheck PATH VERSION */
#include <clap/clap.h>

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#define OPEN(path) ((void*) LoadLibraryA (path))
#define SYMBOL(module, name) ((void*) GetProcAddress ((HMODULE) (module), name))
#else
#include <dlfcn.h>
#define OPEN(path) dlopen (path, RTLD_NOW | RTLD_LOCAL)
#define SYMBOL(module, name) dlsym (module, name)
#endif

static int fail (const char* what)
{
    fprintf (stderr, "FAIL: %s\n", what);
    return 1;
}

static const void* noExtension (const clap_host_t* host, const char* id)
{
    (void) host;
    (void) id;
    return NULL;
}

static void noRequest (const clap_host_t* host) { (void) host; }

static uint32_t noEvents (const clap_input_events_t* list)
{
    (void) list;
    return 0;
}

static const clap_event_header_t* noEvent (const clap_input_events_t* list, uint32_t index)
{
    (void) list;
    (void) index;
    return NULL;
}

static bool dropEvent (const clap_output_events_t* list, const clap_event_header_t* event)
{
    (void) list;
    (void) event;
    return true;
}

static bool hasFeature (const clap_plugin_descriptor_t* descriptor, const char* feature)
{
    for (const char* const* f = descriptor->features; f != NULL && *f != NULL; ++f)
        if (strcmp (*f, feature) == 0)
            return true;

    return false;
}

int main (int argc, char** argv)
{
    if (argc != 3)
        return fail ("usage: InstalledClapCheck PATH VERSION");

    void* module = OPEN (argv[1]);

    if (module == NULL)
        return fail ("the module does not load");

    const clap_plugin_entry_t* entry = (const clap_plugin_entry_t*) SYMBOL (module, "clap_entry");

    if (entry == NULL || ! clap_version_is_compatible (entry->clap_version) || ! entry->init (argv[1]))
        return fail ("no compatible clap_entry");

    const clap_plugin_factory_t* factory = (const clap_plugin_factory_t*) entry->get_factory (CLAP_PLUGIN_FACTORY_ID);

    if (factory == NULL || factory->get_plugin_count (factory) != 1)
        return fail ("no factory of one plug-in");

    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor (factory, 0);

    if (d == NULL || strcmp (d->name, "Orvel v3") != 0 || strcmp (d->vendor, "Quillfern") != 0 || strcmp (d->version, argv[2]) != 0
        || ! hasFeature (d, CLAP_PLUGIN_FEATURE_AUDIO_EFFECT) || ! hasFeature (d, CLAP_PLUGIN_FEATURE_STEREO))
        return fail ("the descriptor");

    clap_host_t host = { CLAP_VERSION_INIT, NULL, "InstalledClapCheck", "", "", "1", noExtension, noRequest, noRequest, noRequest };
    const clap_plugin_t* plugin = factory->create_plugin (factory, &host, d->id);

    if (plugin == NULL || ! plugin->init (plugin))
        return fail ("the plug-in does not start");

    const clap_plugin_params_t* params = (const clap_plugin_params_t*) plugin->get_extension (plugin, CLAP_EXT_PARAMS);
    const uint32_t numParameters = params != NULL ? params->count (plugin) : 0;

    if (numParameters == 0)
        return fail ("no parameters");

    enum { frames = 256 };
    float left[frames] = { 0 }, right[frames] = { 0 };
    left[0] = 1.0f;
    float* channels[2] = { left, right };
    clap_audio_buffer_t audio = { channels, NULL, 2, 0, 0 };
    clap_input_events_t in = { NULL, noEvents, noEvent };
    clap_output_events_t out = { NULL, dropEvent };
    clap_process_t block = { -1, frames, NULL, &audio, &audio, 1, 1, &in, &out };

    if (! plugin->activate (plugin, 48000.0, 1, frames) || ! plugin->start_processing (plugin)
        || plugin->process (plugin, &block) == CLAP_PROCESS_ERROR)
        return fail ("the plug-in does not process");

    plugin->stop_processing (plugin);
    plugin->deactivate (plugin);
    plugin->destroy (plugin);
    entry->deinit();
    printf ("%s %s (%s): %u parameters, one block processed\n", d->name, d->version, d->id, numParameters);
    return 0;
}
