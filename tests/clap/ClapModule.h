#pragma once

#include <clap/clap.h>

#include <string>

namespace quillfern::test
{
/** A .clap file loaded as a host loads it: the library opened, its entry's init called with
    the file's path, and deinit called and the library kept open when this goes away (JUCE's
    threads inside the plug-in outlive the module otherwise). Check loaded() first; error()
    says which step failed.
*/
class ClapModule
{
public:
    explicit ClapModule (const std::string& path);
    ~ClapModule();

    ClapModule (const ClapModule&) = delete;
    ClapModule& operator= (const ClapModule&) = delete;

    bool loaded() const noexcept { return factory != nullptr; }
    const std::string& error() const noexcept { return failure; }
    const std::string& path() const noexcept { return file; }

    const clap_plugin_entry* entry = nullptr;
    const clap_plugin_factory* factory = nullptr;

private:
    std::string file, failure;
    void* library = nullptr;
    bool initialised = false;
};

/** The .clap this build made (ORVEL_CLAP_BINARY), loaded once for the whole test run. */
ClapModule& builtClapModule();
} // namespace quillfern::test
