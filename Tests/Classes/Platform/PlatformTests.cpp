/*
 * Tests the platform layer against the running Linux process: its clock, processor mask,
 * environment variables and executable path. The expected values come from the system itself or
 * from variables set for the test. Variables are changed through a scope object that undoes its
 * changes when it is destroyed, so one table row can't affect the next.
 */
#include "Runtime/Platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sched.h>
#include <unistd.h>

namespace
{
    // Sets or unsets environment variables for a scope.
    class EnvironmentScope
    {
    public:
        // Saves the present state before changing it. A null value unsets the variable, which is
        // not the same as setting it to an empty string, so the presence is saved beside the text.
        void Set(const char* name, const char* value)
        {
            const char* old = getenv(name);
            // The old text is copied before setenv runs, because the pointer from getenv may not
            // stay valid after it.
            m_Saved.push_back({name, old != nullptr, old ? old : ""});
            if (value != nullptr)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
        ~EnvironmentScope()
        {
            // Undoing runs from the newest change to the oldest. With TMPDIR unset and then set to
            // "/var/t", the last step restores the value from before both changes.
            for (auto it = m_Saved.rbegin(); it != m_Saved.rend(); ++it)
            {
                if (it->present)
                    setenv(it->name.c_str(), it->value.c_str(), 1);
                else
                    unsetenv(it->name.c_str());
            }
        }

    private:
        struct Saved
        {
            std::string name;
            bool present;
            std::string value;
        };
        std::vector<Saved> m_Saved;
    };

    TEST(PlatformTest, TimeSinceStartupIsMonotonic)
    {
        double first = GetTimeSinceStartup();
        usleep(2000);
        double second = GetTimeSinceStartup();
        EXPECT_GE(first, 0.0);
        EXPECT_GT(second, first);
    }

    TEST(PlatformTest, ProcessorCountIsTheProcessorsTheProcessMayRunOn)
    {
        cpu_set_t allowed;
        ASSERT_EQ(0, sched_getaffinity(0, sizeof(allowed), &allowed));
        EXPECT_EQ(CPU_COUNT(&allowed), GetProcessorCount());
        // sysconf answers -1 when it can't tell, so the bound is kept at 1 or more.
        EXPECT_LE((long)GetProcessorCount(), std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
        // Confined to one processor (as taskset does), the count follows.
        int first = 0;
        while (!CPU_ISSET(first, &allowed))
            ++first;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        ASSERT_EQ(0, sched_setaffinity(0, sizeof(one), &one));
        // The count is kept and the full mask restored before the check, so the thread doesn't
        // stay confined to one processor.
        const int confined = GetProcessorCount();
        ASSERT_EQ(0, sched_setaffinity(0, sizeof(allowed), &allowed));
        EXPECT_EQ(1, confined);
        EXPECT_GT(GetPhysicalMemoryMB(), 0);
    }

    TEST(PlatformTest, DataFoldersFollowTheXDGVariables)
    {
        struct Case
        {
            const char* home;
            const char* dataHome;
            const char* cacheHome;
            const char* documents;
            const char* caches;
        };
        // A trailing slash doesn't double the separator. An unset, empty or relative XDG value
        // falls back to the folder under HOME, and with neither HOME nor a data folder the
        // documents path is empty.
        const Case cases[] = {
            {"/h", "/x/data", "/x/cache/", "/x/data/Nerra", "/x/cache/Nerra"},
            {"/h", nullptr, nullptr, "/h/.local/share/Nerra", "/h/.cache/Nerra"},
            {"/h", "", "relative", "/h/.local/share/Nerra", "/h/.cache/Nerra"},
            {nullptr, nullptr, "/c", "", "/c/Nerra"},
        };
        for (const Case& c : cases)
        {
            EnvironmentScope scope;
            scope.Set("HOME", c.home);
            scope.Set("XDG_DATA_HOME", c.dataHome);
            scope.Set("XDG_CACHE_HOME", c.cacheHome);
            EXPECT_EQ(c.documents, GetDocumentsPath());
            EXPECT_EQ(c.documents, GetLibraryPath());
            EXPECT_EQ(c.caches, GetCachesPath());
        }
        EnvironmentScope scope;
        scope.Set("TMPDIR", nullptr);
        EXPECT_EQ("/tmp", GetTemporaryFilesPath());
        scope.Set("TMPDIR", "/var/t");
        EXPECT_EQ("/var/t", GetTemporaryFilesPath());
    }

    TEST(PlatformTest, BundlePathDefaultsToTheExecutableFolder)
    {
        char executable[4096];
        ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
        ASSERT_GT(length, 0);
        // readlink writes no terminating zero, so the string is built from the returned length.
        std::string expected(executable, (size_t)length);
        expected.resize(expected.rfind('/'));
        EXPECT_EQ(expected, GetApplicationBundlePath());
        SetApplicationBundlePath("/opt/game");
        EXPECT_EQ("/opt/game", GetApplicationBundlePath());
        SetApplicationBundlePath("");
    }
}
