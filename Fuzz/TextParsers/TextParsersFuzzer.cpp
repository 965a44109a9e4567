// Version texts, decimal numbers, hex digits and multi-line console text, as they arrive from files.
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtilities.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{
    int DiscardConsole(int, const char*, va_list)
    {
        return 0;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy gives the C-string parsers a terminator. A zero byte inside the input ends
    // terminated early, while text keeps its full size.
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* terminated = text.c_str();

    ParseNumericVersion(text);
    int consumed = 0;
    StringToFloat(terminated, &consumed);
    if (consumed < 0 || (size_t)consumed > text.size())
        __builtin_trap();

    // Two digits make one byte, so a trailing odd character is left out and the array caps the
    // count: 200 characters give 100 pairs, cut to 64.
    unsigned char bytes[64];
    size_t pairs = text.size() / 2 < sizeof(bytes) ? text.size() / 2 : sizeof(bytes);
    HexStringToBytes(terminated, pairs, bytes);
    if (BytesToHexString(bytes, pairs).size() != pairs * 2)
        __builtin_trap();

    SplitNonEmpty(text.data(), text.size(), '\n');
    GetPathNameExtension(text);
    DeletePathNameExtension(text);
    PathBeginsWithFolder(text, "Assets/");
    AppendPathName(text, text);

    SetConsolePrintHook(&DiscardConsole);
    // The first byte sets a limit from 1 to 40, for example 85 gives 85 % 40 + 1 = 6; empty input
    // has no first byte and passes -1.
    PrintConsoleLines(terminated, size > 0 ? (int)(data[0] % 40) + 1 : -1);
    PrintConsoleLines(terminated, -1);
    SetConsolePrintHook(nullptr);
    return 0;
}
