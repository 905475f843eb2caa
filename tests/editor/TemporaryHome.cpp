#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The editor reads and writes the settings file and the preset folders under the home folder.
// Every test process gets a fresh home of its own before anything can open them, so tests
// never see the user's real settings and can run in parallel.
struct TemporaryHome
{
    TemporaryHome()
    {
        std::error_code error;
        auto pattern = (std::filesystem::temp_directory_path (error) / "orvel-editor-home-XXXXXX").string();

        if (mkdtemp (pattern.data()) != nullptr)
        {
            path = pattern;
            setenv ("HOME", path.c_str(), 1);
        }
        else
        {
            std::abort(); // never fall back to the real home folder
        }
    }

    ~TemporaryHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }

    std::string path;
};

const TemporaryHome temporaryHome;

// Tests of one process share the home folder: each starts with it empty.
struct EmptyHomePerTest : testing::EmptyTestEventListener
{
    void OnTestStart (const testing::TestInfo&) override
    {
        std::error_code ignored;

        for (const auto& entry : std::filesystem::directory_iterator (temporaryHome.path, ignored))
            std::filesystem::remove_all (entry.path(), ignored);
    }
};

const bool emptyHomeRegistered = [] {
    testing::UnitTest::GetInstance()->listeners().Append (new EmptyHomePerTest());
    return true;
}();
} // namespace
