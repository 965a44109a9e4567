// Header parse, then the directory read and CRC check over whatever follows the header.
#include "Runtime/WebArchive/WebArchiveFormat.h"
#include "Runtime/WebArchive/WebArchiveStreams.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Nerra::WebArchiveHeader header;
    const int result = Nerra::ParseWebArchiveHeader(header, data, data + size);
    // A rejected header skips nothing, so the whole input becomes the body. The trap on a larger
    // skip also keeps size - skip below from wrapping round.
    size_t skip = result == Nerra::kWebArchiveParsed ? header.headerSize : 0;
    if (skip > size)
        __builtin_trap();

    Nerra::UncompressedFileStream stream;
    stream.SetExpectedSize(static_cast<uint32_t>(size - skip));
    stream.expectedCrc = 1;
    stream.Feed(data + skip, size - skip);
    // Everything has been fed by now, so the directory is read from complete blocks.
    Nerra::ReadDirectoryFromBlocks(stream, stream.GetBlocks(), true);
    stream.Complete();
    return 0;
}
