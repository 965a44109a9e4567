#pragma once
// Writes web archives ("NerraWeb" with LZMA data, "NerraRaw" plain) for tests, benchmarks and sample data.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace NerraTools
{
    struct WebArchiveFile
    {
        std::string name;
        std::vector<uint8_t> data;
    };

    struct WebArchiveOptions
    {
        bool compressed = true;
        uint32_t formatVersion = 3;
        // Levels: the number of files each level needs, counted from the first file. Empty: one level of all files.
        std::vector<size_t> levelFileCounts;
        uint32_t requiredLevelCount = 1;
        // LZMA dictionary size; 8 MB is the size the loader keeps a shared buffer for.
        uint32_t dictionarySize = 8388608;
        int lzmaPreset = 0;
    };

    struct WebArchive
    {
        std::vector<uint8_t> bytes;
        uint32_t headerSize = 0;
        // CRC-32 of the files' contents in directory order, as the loader checks it.
        uint32_t crc = 0;
        // The uncompressed archive data: directory followed by the files.
        std::vector<uint8_t> uncompressed;
        // Per file: offset and size in the uncompressed data.
        std::vector<std::pair<uint32_t, uint32_t>> fileRanges;
    };

    // The directory and the files' contents, as they start the uncompressed archive data.
    std::vector<uint8_t> BuildWebArchiveData(const std::vector<WebArchiveFile>& files,
                                             std::vector<std::pair<uint32_t, uint32_t>>* ranges = nullptr);

    // The archive header for the given data size and level ends.
    std::vector<uint8_t> BuildWebArchiveHeader(bool compressed, uint32_t formatVersion, uint32_t requiredLevelCount,
                                               const std::vector<std::pair<uint32_t, uint32_t>>& levelEnds,
                                               uint32_t dataSize);

    // A standard LZMA stream (13-byte header with the uncompressed size) from liblzma's encoder.
    std::vector<uint8_t> CompressLzma(const std::vector<uint8_t>& data, uint32_t dictionarySize = 8388608, int preset = 0);

    WebArchive WriteWebArchive(const std::vector<WebArchiveFile>& files, const WebArchiveOptions& options = {});

    // Deterministic, moderately compressible test data.
    std::vector<uint8_t> MakeTestData(size_t size, uint32_t seed);

    void AppendU32BE(std::vector<uint8_t>& out, uint32_t value);
}
