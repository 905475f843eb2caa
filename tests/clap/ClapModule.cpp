#include "ClapModule.h"

#if defined(_WIN32)
    #include <windows.h>
#else
    #include <dlfcn.h>
#endif

namespace quillfern::test
{
namespace
{
void* openLibrary (const std::string& path, std::string& failure)
{
#if defined(_WIN32)
    const auto length = MultiByteToWideChar (CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide ((size_t) length, L'\0');
    MultiByteToWideChar (CP_UTF8, 0, path.c_str(), -1, wide.data(), length);
    auto* library = (void*) LoadLibraryW (wide.c_str());

    if (library == nullptr)
        failure = "LoadLibrary failed with error " + std::to_string (GetLastError());

    return library;
#else
    auto* library = dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        failure = dlerror();

    return library;
#endif
}

void* symbolOf (void* library, const char* name)
{
#if defined(_WIN32)
    return (void*) GetProcAddress ((HMODULE) library, name);
#else
    return dlsym (library, name);
#endif
}
} // namespace

ClapModule::ClapModule (const std::string& path) : file (path)
{
    library = openLibrary (path, failure);

    if (library == nullptr)
        return;

    entry = static_cast<const clap_plugin_entry*> (symbolOf (library, "clap_entry"));

    if (entry == nullptr)
    {
        failure = "no clap_entry symbol";
        return;
    }

    if (! clap_version_is_compatible (entry->clap_version))
    {
        failure = "the entry's CLAP version is not compatible";
        return;
    }

    initialised = entry->init (path.c_str());

    if (! initialised)
    {
        failure = "the entry's init failed";
        return;
    }

    factory = static_cast<const clap_plugin_factory*> (entry->get_factory (CLAP_PLUGIN_FACTORY_ID));

    if (factory == nullptr)
        failure = "the entry gives no plug-in factory";
}

ClapModule::~ClapModule()
{
    if (initialised)
        entry->deinit();
}

ClapModule& builtClapModule()
{
    static ClapModule module (ORVEL_CLAP_BINARY);
    return module;
}
} // namespace quillfern::test
