#include "Runtime/Utilities/CommandLine.h"

#include "Runtime/Utilities/StringUtilities.h"

namespace
{
    std::vector<std::string> s_Arguments;
    bool s_Batchmode = false;
    bool s_Automated = false;
    std::string s_CopyBuffer;

    bool IsOption(const std::string& argument, const char* name)
    {
        return argument.size() >= 1 && argument[0] == '-' && StrICmp(argument.c_str() + 1, name) == 0;
    }
}

void SetupArgv(int argc, const char* const* argv)
{
    s_Arguments.clear();
    for (int i = 0; i < argc; ++i)
        s_Arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    s_Batchmode = CommandLineHasArgument("batchmode");
    s_Automated = CommandLineHasArgument("automated");
}

bool CommandLineHasArgument(const char* name)
{
    for (const std::string& argument : s_Arguments)
        if (IsOption(argument, name))
            return true;
    return false;
}

bool IsBatchmode()
{
    return s_Batchmode;
}

bool IsAutomated()
{
    return s_Automated;
}

bool IsHumanControllingUs()
{
    return !(s_Batchmode || s_Automated);
}

std::vector<std::string> GetValuesForArgument(const char* name)
{
    std::vector<std::string> values;
    bool matched = false;
    for (const std::string& argument : s_Arguments)
    {
        if (!matched)
        {
            matched = IsOption(argument, name);
            continue;
        }
        if (!argument.empty() && argument[0] == '-')
            break;
        values.push_back(argument);
    }
    return values;
}

std::string GetFirstValueForArgument(const char* name)
{
    std::vector<std::string> values = GetValuesForArgument(name);
    return values.empty() ? std::string() : values[0];
}

std::string GetCopyBuffer()
{
    return s_CopyBuffer;
}

void SetCopyBuffer(const std::string& text)
{
    s_CopyBuffer = text;
}
