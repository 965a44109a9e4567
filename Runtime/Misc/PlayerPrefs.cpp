#include "Runtime/Misc/PlayerPrefs.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Files/File.h"
#include "Runtime/Platform/Platform.h"
#include "Runtime/Utilities/Log.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    // Type tags, as the platform's number encodings name them: 'i' integer, 'c' boolean, 'f' float,
    // 'd' double; 's' string.
    struct Value
    {
        char type;
        long long integer;
        double real;
        std::string text;
    };
    typedef std::map<std::string, Value> ValueMap;

    ValueMap* s_Values;
    std::string s_FilePath;
    PlayerPrefs::BeforeReplaceHook s_BeforeReplace;

    const char kFileHeader[] = "NerraPlayerPrefs 1\n";

    std::string PlatformKey(const std::string& key)
    {
        std::string result = key;
        for (char& c : result)
        {
            if (c == '@')
                c = '_';
        }
        return result;
    }

    std::string DefaultFilePath()
    {
        const std::string library = GetLibraryPath();
        return library.empty() ? std::string() : AppendPathName(library, "PlayerPrefs");
    }

    // Reads "<length>:<bytes>" at pos.
    bool ReadCounted(const std::string& data, size_t& pos, std::string& out)
    {
        size_t length = 0;
        size_t digits = 0;
        while (pos < data.size() && data[pos] >= '0' && data[pos] <= '9' && digits < 10)
        {
            length = length * 10 + size_t(data[pos] - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0 || pos >= data.size() || data[pos] != ':')
            return false;
        ++pos;
        if (length > data.size() - pos)
            return false;
        out.assign(data, pos, length);
        pos += length;
        return true;
    }

    void AppendCounted(std::string& out, const std::string& text)
    {
        out += std::to_string(text.size());
        out += ':';
        out += text;
    }

    // One record: "<tag> <counted key> <counted value>\n". A damaged file keeps the records before the damage.
    void ParseFile(const std::string& data, ValueMap& values)
    {
        if (data.compare(0, sizeof(kFileHeader) - 1, kFileHeader) != 0)
            return;
        size_t pos = sizeof(kFileHeader) - 1;
        while (pos < data.size())
        {
            Value value;
            value.type = data[pos++];
            if (pos >= data.size() || data[pos++] != ' ')
                return;
            std::string key, text;
            if (!ReadCounted(data, pos, key) || pos >= data.size() || data[pos++] != ' ' ||
                !ReadCounted(data, pos, text) || pos >= data.size() || data[pos++] != '\n')
                return;
            value.integer = 0;
            value.real = 0;
            char* end = nullptr;
            errno = 0;
            switch (value.type)
            {
            case 'i':
            case 'c':
                value.integer = strtoll(text.c_str(), &end, 10);
                break;
            case 'f':
            case 'd':
                value.real = strtod(text.c_str(), &end);
                break;
            case 's':
                value.text = text;
                end = nullptr;
                break;
            default:
                return;
            }
            if (end != nullptr && (*end != '\0' || end == text.c_str()))
                return;
            values[key] = value;
        }
    }

    ValueMap& Values()
    {
        if (s_Values == nullptr)
        {
            s_Values = new ValueMap();
            if (s_FilePath.empty())
                s_FilePath = DefaultFilePath();
            std::string data;
            if (!s_FilePath.empty() && ReadStringFromFile(&data, s_FilePath))
                ParseFile(data, *s_Values);
        }
        return *s_Values;
    }

    const Value* Find(const std::string& key)
    {
        ValueMap& values = Values();
        ValueMap::const_iterator it = values.find(PlatformKey(key));
        return it == values.end() ? nullptr : &it->second;
    }

    void Store(const std::string& key, const Value& value)
    {
        Values()[PlatformKey(key)] = value;
    }

    Value MakeValue(char type)
    {
        Value value;
        value.type = type;
        value.integer = 0;
        value.real = 0;
        return value;
    }

    bool WriteAll(int fd, const std::string& data)
    {
        size_t written = 0;
        while (written < data.size())
        {
            const ssize_t n = write(fd, data.data() + written, data.size() - written);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                return false;
            }
            written += size_t(n);
        }
        return true;
    }
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    Value stored = MakeValue('i');
    stored.integer = value;
    Store(key, stored);
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    Value stored = MakeValue('f');
    stored.real = value;
    Store(key, stored);
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    Value stored = MakeValue('s');
    stored.text = value;
    Store(key, stored);
    return true;
}

void PlayerPrefs::SetBoolValue(const std::string& key, bool value)
{
    Value stored = MakeValue('c');
    stored.integer = value ? 1 : 0;
    Store(key, stored);
}

void PlayerPrefs::SetDoubleValue(const std::string& key, double value)
{
    Value stored = MakeValue('d');
    stored.real = value;
    Store(key, stored);
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    const Value* value = Find(key);
    if (value == nullptr || (value->type != 'i' && value->type != 'c'))
        return defaultValue;
    return int(value->integer);
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    const Value* value = Find(key);
    if (value == nullptr || (value->type != 'f' && value->type != 'd'))
        return defaultValue;
    return float(value->real);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    const Value* value = Find(key);
    if (value == nullptr || value->type != 's')
        return defaultValue;
    return value->text;
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    return Find(key) != nullptr;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    Values().erase(PlatformKey(key));
}

void PlayerPrefs::DeleteAll()
{
    Values().clear();
}

bool PlayerPrefs::Save()
{
    ValueMap& values = Values();
    if (s_FilePath.empty())
        return false;

    std::string data = kFileHeader;
    char number[64];
    for (const auto& entry : values)
    {
        const Value& value = entry.second;
        std::string text;
        switch (value.type)
        {
        case 'i':
        case 'c':
            text = std::to_string(value.integer);
            break;
        case 'f':
            snprintf(number, sizeof(number), "%.9g", value.real);
            text = number;
            break;
        case 'd':
            snprintf(number, sizeof(number), "%.17g", value.real);
            text = number;
            break;
        default:
            text = value.text;
            break;
        }
        data += value.type;
        data += ' ';
        AppendCounted(data, entry.first);
        data += ' ';
        AppendCounted(data, text);
        data += '\n';
    }

    const std::string folder = DeleteLastPathNameComponent(s_FilePath);
    if (!folder.empty())
        CreateDirectoryRecursive(folder);
    const std::string temporary = s_FilePath + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
    {
        ErrorStringMsg("PlayerPrefs: could not write '%s'.", temporary.c_str());
        return false;
    }
    const bool written = WriteAll(fd, data) && fsync(fd) == 0;
    close(fd);
    if (!written)
    {
        unlink(temporary.c_str());
        ErrorStringMsg("PlayerPrefs: could not write '%s'.", temporary.c_str());
        return false;
    }
    if (s_BeforeReplace)
        s_BeforeReplace();
    if (rename(temporary.c_str(), s_FilePath.c_str()) != 0)
    {
        unlink(temporary.c_str());
        ErrorStringMsg("PlayerPrefs: could not replace '%s'.", s_FilePath.c_str());
        return false;
    }
    return true;
}

void PlayerPrefs::SetFilePath(const std::string& path)
{
    delete s_Values;
    s_Values = nullptr;
    s_FilePath = path;
}

std::string PlayerPrefs::GetFilePath()
{
    if (s_FilePath.empty())
        s_FilePath = DefaultFilePath();
    return s_FilePath;
}

void PlayerPrefs::SetBeforeReplaceHook(BeforeReplaceHook hook)
{
    s_BeforeReplace = hook;
}

bool GetBoolPreference(const std::string& key, bool defaultValue)
{
    const std::string value = PlayerPrefs::GetString(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetBoolPreference(const std::string& key, bool value)
{
    PlayerPrefs::SetString(key, value ? "yes" : "no");
}
