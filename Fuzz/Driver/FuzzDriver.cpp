// Runs a fuzz entry point once over every file of the folders (or files) named on the command line.
// Used where libFuzzer is not linked, so that the seed corpus is a regression test. As with libFuzzer,
// -timeout=<seconds> ends the run with a failure when one input takes longer.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
    unsigned g_Timeout = 0;
    // The input running, for the message of a timeout (written from the signal handler).
    char g_Running[4096];

    void OnTimeout(int)
    {
        const char prefix[] = "input ran past the time limit: ";
        (void)!write(2, prefix, sizeof(prefix) - 1);
        (void)!write(2, g_Running, strlen(g_Running));
        (void)!write(2, "\n", 1);
        _exit(70);
    }

    bool RunOne(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return false;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::snprintf(g_Running, sizeof(g_Running), "%s", path.c_str());
        alarm(g_Timeout);
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        alarm(0);
        return true;
    }
}

int main(int argc, char** argv)
{
    size_t ran = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], "-timeout=", 9) == 0)
        {
            g_Timeout = unsigned(std::strtoul(argv[i] + 9, nullptr, 10));
            std::signal(SIGALRM, &OnTimeout);
            continue;
        }
        std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg))
        {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    ok = RunOne(entry.path()) && ok, ++ran;
        }
        else
        {
            ok = RunOne(arg) && ok;
            ++ran;
        }
    }
    std::printf("%zu inputs ran\n", ran);
    return ok && ran > 0 ? 0 : 1;
}
