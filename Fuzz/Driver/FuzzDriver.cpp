// Runs a fuzz entry point once over every file of the folders (or files) named on the command line.
// Used where libFuzzer is not linked, so that the seed corpus is a regression test.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
    bool RunOne(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
        {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return false;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        return true;
    }
}

int main(int argc, char** argv)
{
    size_t ran = 0;
    bool ok = true;
    for (int i = 1; i < argc; ++i)
    {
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
