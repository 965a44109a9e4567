#include "Tools/WebArchiveWriter/WebArchiveWriter.h"

#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

namespace NerraTools
{
    void AppendU32BE(std::vector<uint8_t>& out, uint32_t value)
    {
        out.push_back(uint8_t(value >> 24));
        out.push_back(uint8_t(value >> 16));
        out.push_back(uint8_t(value >> 8));
        out.push_back(uint8_t(value));
    }

    namespace
    {
        void AppendString(std::vector<uint8_t>& out, const std::string& text)
        {
            out.insert(out.end(), text.begin(), text.end());
            out.push_back(0);
        }
    }

    std::vector<uint8_t> BuildWebArchiveData(const std::vector<WebArchiveFile>& files,
                                             std::vector<std::pair<uint32_t, uint32_t>>* ranges)
    {
        size_t directorySize = 4;
        for (const auto& file : files)
            directorySize += file.name.size() + 1 + 8;
        std::vector<uint8_t> out;
        AppendU32BE(out, uint32_t(files.size()));
        uint32_t offset = uint32_t(directorySize);
        for (const auto& file : files)
        {
            AppendString(out, file.name);
            AppendU32BE(out, offset);
            AppendU32BE(out, uint32_t(file.data.size()));
            if (ranges)
                ranges->emplace_back(offset, uint32_t(file.data.size()));
            offset += uint32_t(file.data.size());
        }
        for (const auto& file : files)
            out.insert(out.end(), file.data.begin(), file.data.end());
        return out;
    }

    std::vector<uint8_t> BuildWebArchiveHeader(bool compressed, uint32_t formatVersion, uint32_t requiredLevelCount,
                                               const std::vector<std::pair<uint32_t, uint32_t>>& levelEnds,
                                               uint32_t dataSize)
    {
        std::vector<uint8_t> out;
        AppendString(out, compressed ? "NerraWeb" : "NerraRaw");
        AppendU32BE(out, formatVersion);
        AppendString(out, "2.x.x");
        AppendString(out, "4.5.5z1");
        AppendU32BE(out, 0);
        const size_t headerSizeAt = out.size();
        AppendU32BE(out, 0);
        AppendU32BE(out, requiredLevelCount);
        AppendU32BE(out, uint32_t(levelEnds.size()));
        for (const auto& level : levelEnds)
        {
            AppendU32BE(out, level.first);
            AppendU32BE(out, level.second);
        }
        const size_t completeSizeAt = out.size();
        if (formatVersion >= 2)
            AppendU32BE(out, 0);
        if (formatVersion >= 3)
            AppendU32BE(out, 0);
        const uint32_t headerSize = uint32_t(out.size());
        for (int i = 0; i < 4; ++i)
            out[headerSizeAt + i] = uint8_t(headerSize >> (24 - 8 * i));
        if (formatVersion >= 2)
        {
            const uint32_t complete = headerSize + dataSize;
            for (int i = 0; i < 4; ++i)
                out[completeSizeAt + i] = uint8_t(complete >> (24 - 8 * i));
        }
        return out;
    }

    std::vector<uint8_t> CompressLzma(const std::vector<uint8_t>& data, uint32_t dictionarySize, int preset)
    {
        lzma_options_lzma options;
        if (lzma_lzma_preset(&options, uint32_t(preset)))
            throw std::runtime_error("lzma preset");
        options.dict_size = dictionarySize;
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
            throw std::runtime_error("lzma encoder");
        std::vector<uint8_t> out(data.size() + data.size() / 2 + 4096);
        stream.next_in = data.data();
        stream.avail_in = data.size();
        stream.next_out = out.data();
        stream.avail_out = out.size();
        lzma_ret ret;
        while ((ret = lzma_code(&stream, LZMA_FINISH)) == LZMA_OK)
        {
            const size_t used = out.size() - stream.avail_out;
            out.resize(out.size() * 2);
            stream.next_out = out.data() + used;
            stream.avail_out = out.size() - used;
        }
        if (ret != LZMA_STREAM_END)
            throw std::runtime_error("lzma encode");
        out.resize(out.size() - stream.avail_out);
        lzma_end(&stream);
        // The .lzma encoder writes an unknown size (all ones); the archive header carries the real size.
        for (int i = 0; i < 8; ++i)
            out[5 + i] = uint8_t((uint64_t(data.size()) >> (8 * i)) & 0xFF);
        return out;
    }

    WebArchive WriteWebArchive(const std::vector<WebArchiveFile>& files, const WebArchiveOptions& options)
    {
        WebArchive archive;
        archive.uncompressed = BuildWebArchiveData(files, &archive.fileRanges);
        uLong crc = crc32(0L, Z_NULL, 0);
        for (const auto& file : files)
            if (!file.data.empty()) // zlib answers 0 for a null buffer
                crc = crc32(crc, file.data.data(), uInt(file.data.size()));
        archive.crc = uint32_t(crc);

        std::vector<uint8_t> payload = options.compressed
            ? CompressLzma(archive.uncompressed, options.dictionarySize, options.lzmaPreset)
            : archive.uncompressed;

        std::vector<size_t> counts = options.levelFileCounts;
        if (counts.empty())
            counts.push_back(files.size());
        std::vector<std::pair<uint32_t, uint32_t>> levelEnds;
        for (size_t count : counts)
        {
            uint32_t end;
            if (archive.fileRanges.empty())
                end = uint32_t(archive.uncompressed.size());
            else if (count == 0)
                end = archive.fileRanges[0].first;
            else
                end = archive.fileRanges[count - 1].first + archive.fileRanges[count - 1].second;
            levelEnds.emplace_back(uint32_t(payload.size()), end);
        }
        std::vector<uint8_t> header = BuildWebArchiveHeader(options.compressed, options.formatVersion,
                                                            options.requiredLevelCount, levelEnds,
                                                            uint32_t(payload.size()));
        archive.headerSize = uint32_t(header.size());
        archive.bytes = std::move(header);
        archive.bytes.insert(archive.bytes.end(), payload.begin(), payload.end());
        return archive;
    }

    std::vector<uint8_t> MakeTestData(size_t size, uint32_t seed)
    {
        std::vector<uint8_t> out(size);
        uint32_t state = seed * 2654435761u + 1;
        for (size_t i = 0; i < size; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // Words from a small alphabet with runs, so LZMA finds matches but not trivially.
            out[i] = uint8_t("abcdefghijklmnop \n"[(state >> 24) % 18]);
            if ((state & 0x300) == 0 && i > 64)
                out[i] = out[i - 1 - ((state >> 12) & 63)];
        }
        return out;
    }
}
