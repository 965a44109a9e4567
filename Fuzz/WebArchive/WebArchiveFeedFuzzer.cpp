// A web archive fed to the stream its header asks for, in pieces as the loader hands them over.
#include "Runtime/WebArchive/WebArchiveFormat.h"
#include "Runtime/WebArchive/WebArchiveStreams.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Nerra::WebArchiveHeader header;
    if (Nerra::ParseWebArchiveHeader(header, data, data + size) != Nerra::kWebArchiveParsed)
        return 0;
    std::unique_ptr<Nerra::FileStream> stream;
    if (header.compressed)
        stream = std::make_unique<Nerra::CompressedFileStreamMemory>();
    else
    {
        if (header.completeFileSize < header.headerSize)
            return 0;
        auto plain = std::make_unique<Nerra::UncompressedFileStream>();
        plain->SetExpectedSize(header.completeFileSize - header.headerSize);
        stream = std::move(plain);
    }
    stream->expectedCrc = size > 0 ? data[size - 1] : 0;

    // Piece sizes come from the data itself so that the fuzzer explores the splits.
    const uint8_t* at = data + header.headerSize;
    const uint8_t* end = data + size;
    size_t step = 1 + (size % 4093);
    while (at < end && stream->errorText.empty())
    {
        const size_t piece = std::min<size_t>(step, static_cast<size_t>(end - at));
        stream->Feed(at, piece);
        at += piece;
        step = step * 3 + 1;
    }
    if (stream->IsMemoryStream())
    {
        const Nerra::WebArchiveBlocks& blocks = header.compressed
            ? static_cast<Nerra::CompressedFileStreamMemory*>(stream.get())->GetBlocks()
            : static_cast<Nerra::UncompressedFileStream*>(stream.get())->GetBlocks();
        Nerra::ReadDirectoryFromBlocks(*stream, blocks, true);
        // Blocks never exceed the data that arrived by more than one block.
        if (blocks.blocks.size() > stream->GetProcessedSize() / Nerra::kWebArchiveBlockSize + 1)
            __builtin_trap();
    }
    stream->Complete();
    return 0;
}
