#pragma once
// Streams that receive web archive data: LZMA-compressed or plain, kept in memory.

#include "Runtime/WebArchive/WebArchiveFormat.h"

namespace Nerra
{
    constexpr size_t kLzmaHeaderSize = 13;
    constexpr size_t kDecodeBufferSize = 262144;
    constexpr size_t kSharedDictionarySize = 8388608;

    struct LzmaDecoderState;

    class CompressedFileStream : public FileStream
    {
    public:
        CompressedFileStream();
        ~CompressedFileStream() override;

        void Complete() override;
        void Feed(const uint8_t* data, size_t length) override;
        uint32_t GetTotalSize() const override { return totalSize; }
        uint32_t GetProcessedSize() const override { return processedSize.load(std::memory_order_acquire); }

        // Bytes of LZMA dictionary held at the moment (0 once the decoder is released).
        size_t GetDictionarySize() const;

        // Takes length new bytes from the decode buffer; the processed size is still the old value.
        virtual void WriteDecompressed(size_t length) = 0;

    protected:
        void ReleaseDecoder();

        bool lzmaHeaderRead = false;
        LzmaDecoderState* decoder = nullptr;
        uint32_t totalSize = 0;
        std::atomic<uint32_t> processedSize{0};
        uint8_t* decodeBuffer = nullptr;
    };

    class CompressedFileStreamMemory : public CompressedFileStream
    {
    public:
        void AddEntry(const std::string& name, uint32_t begin, uint32_t end) override;
        void Complete() override;
        int GetKind() const override { return kCompressedMemory; }
        void WriteDecompressed(size_t length) override;

        const WebArchiveBlocks& GetBlocks() const { return blocks; }

    private:
        WebArchiveBlocks blocks;
        bool blockFailureReported = false;
    };

    class UncompressedFileStream : public FileStream
    {
    public:
        void AddEntry(const std::string& name, uint32_t begin, uint32_t end) override;
        void Complete() override;
        void Feed(const uint8_t* data, size_t length) override;
        int GetKind() const override { return kUncompressedMemory; }
        uint32_t GetTotalSize() const override { return expectedSize; }
        uint32_t GetProcessedSize() const override { return receivedSize.load(std::memory_order_acquire); }

        void SetExpectedSize(uint32_t size) { expectedSize = size; }
        const WebArchiveBlocks& GetBlocks() const { return blocks; }

    protected:
        // Adds length bytes to the received size; false (and logged) when that passes the expected size.
        bool AcceptLength(size_t length);

        uint32_t expectedSize = 0;
        std::atomic<uint32_t> receivedSize{0};

    private:
        WebArchiveBlocks blocks;
        bool blockFailureReported = false;
    };

    // Frees the shared dictionary buffer (run at shutdown; also usable by tests).
    void FreeSharedLzmaDictionary();
    // Whether the shared dictionary buffer is handed out at the moment.
    bool IsSharedLzmaDictionaryInUse();
}
