#include "Kits/Foundation/DeviceInfo.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace Kit
{
    namespace
    {
        constexpr const char* kVendorFile = "vendor-identifier";

        bool IsUuidText(const std::string& text)
        {
            if (text.size() != 36)
                return false;
            for (size_t i = 0; i < text.size(); ++i)
            {
                const char c = text[i];
                if (i == 8 || i == 13 || i == 18 || i == 23)
                {
                    if (c != '-')
                        return false;
                }
                else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
                    return false;
            }
            return true;
        }

        // A version 4 UUID from the system's random source.
        std::string NewUuid()
        {
            unsigned char bytes[16];
            std::random_device source;
            for (unsigned char& b : bytes)
                b = static_cast<unsigned char>(source() & 0xFF);
            bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
            bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
            char text[37];
            std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9],
                bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
            return text;
        }

        std::string DecodeEntities(const std::string& text)
        {
            static const struct
            {
                const char* entity;
                char c;
            } kEntities[] = { { "&amp;", '&' }, { "&lt;", '<' }, { "&gt;", '>' }, { "&quot;", '"' }, { "&apos;", '\'' } };
            std::string out;
            for (size_t i = 0; i < text.size();)
            {
                bool decoded = false;
                if (text[i] == '&')
                {
                    for (const auto& e : kEntities)
                    {
                        if (text.compare(i, std::char_traits<char>::length(e.entity), e.entity) == 0)
                        {
                            out += e.c;
                            i += std::char_traits<char>::length(e.entity);
                            decoded = true;
                            break;
                        }
                    }
                }
                if (!decoded)
                    out += text[i++];
            }
            return out;
        }
    }

    std::string IdentifierForVendor(const std::string& folder)
    {
        if (folder.empty())
            return std::string();
        const std::string path = folder + "/" + kVendorFile;
        {
            std::ifstream in(path, std::ios::binary);
            std::string text;
            if (in && std::getline(in, text) && IsUuidText(text))
                return text;
        }
        const std::string made = NewUuid();
        const std::string temporary = path + ".tmp" + std::to_string(getpid());
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return std::string();
        const std::string line = made + "\n";
        const bool written = write(fd, line.data(), line.size()) == ssize_t(line.size()) && fsync(fd) == 0;
        close(fd);
        if (!written || std::rename(temporary.c_str(), path.c_str()) != 0)
        {
            std::remove(temporary.c_str());
            return std::string();
        }
        return made;
    }

    std::string MainBundleInfoValue(const std::string& bundle, const std::string& key)
    {
        std::ifstream in(bundle + "/" + kBundleInfoFile, std::ios::binary);
        if (!in)
            return std::string();
        std::ostringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        const std::string wanted = "<key>" + key + "</key>";
        const size_t at = text.find(wanted);
        if (at == std::string::npos)
            return std::string();
        size_t cursor = at + wanted.size();
        while (cursor < text.size() && (text[cursor] == ' ' || text[cursor] == '\t' || text[cursor] == '\r' || text[cursor] == '\n'))
            ++cursor;
        const std::string open = "<string>";
        if (text.compare(cursor, open.size(), open) != 0)
            return std::string();
        const size_t start = cursor + open.size();
        const size_t end = text.find("</string>", start);
        if (end == std::string::npos)
            return std::string();
        return DecodeEntities(text.substr(start, end - start));
    }

    void CurrentLocale(std::string& language, std::string& country)
    {
        language.clear();
        country.clear();
        const char* value = nullptr;
        for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
        {
            const char* set = std::getenv(name);
            if (set != nullptr && *set != '\0')
            {
                value = set;
                break;
            }
        }
        if (value == nullptr)
            return;
        std::string text(value);
        const size_t cut = text.find_first_of(".@");
        if (cut != std::string::npos)
            text.resize(cut);
        if (text == "C" || text == "POSIX")
            return;
        const size_t underscore = text.find('_');
        language = text.substr(0, underscore);
        if (underscore != std::string::npos)
            country = text.substr(underscore + 1);
    }
}
