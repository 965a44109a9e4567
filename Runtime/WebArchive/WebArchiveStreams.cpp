/*
 * Turns web archive bytes that arrive piece by piece into memory blocks. Compressed pieces go from
 * Feed through LzmaDecoderState::Decode into decodeBuffer, and WriteDecompressed copies them on
 * into the blocks; plain pieces go into the blocks directly. In both cases the size counter moves
 * only after the bytes are stored, so it tells other threads how much they can read. Complete
 * comes after the last piece, since it reads the directory from the blocks. Decoders of all
 * streams share one 8 MB dictionary buffer behind a mutex.
 */
#include "Runtime/WebArchive/WebArchiveStreams.h"
#include "Runtime/Allocator/Memory.h"
#include "Runtime/Utilities/Log.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <lzma/LzmaDec.h>
}

namespace Nerra
{
    namespace
    {
        // The process-wide 8 MB dictionary buffer, reused by the next decoder that asks for exactly that size.
        struct SharedDictionary
        {
            Mutex mutex;
            void* buffer = nullptr;
            bool inUse = false;
        };

        SharedDictionary& GetSharedDictionary()
        {
            // Made on first use; the language makes sure this happens once even when several
            // threads arrive together.
            static SharedDictionary shared;
            return shared;
        }

        void* LzmaAlloc(void*, size_t size)
        {
            if (size == 0)
                return nullptr;
            // Only a request of exactly 8388608 bytes can get the shared buffer. A larger
            // dictionary that doubles its way up from 262144 passes this size too and borrows the
            // buffer until its next growth. If the buffer is taken or cannot be had, the request
            // falls through to an allocation of its own.
            if (size == kSharedDictionarySize)
            {
                SharedDictionary& shared = GetSharedDictionary();
                MutexAutoLock lock(shared.mutex);
                if (!shared.inUse)
                {
                    if (shared.buffer == nullptr)
                        shared.buffer = AllocateMemoryWithOptions(kSharedDictionarySize, 16, kMemFile, kAllocateOptionMayFail);
                    if (shared.buffer != nullptr)
                    {
                        shared.inUse = true;
                        return shared.buffer;
                    }
                }
            }
            return AllocateMemoryWithOptions(size, 16, kMemFile, kAllocateOptionMayFail);
        }

        void LzmaFree(void*, void* address)
        {
            if (address == nullptr)
                return;
            SharedDictionary& shared = GetSharedDictionary();
            {
                MutexAutoLock lock(shared.mutex);
                // The address alone tells which kind of memory this is. The shared buffer is only
                // marked free and stays allocated for the next decoder.
                if (address == shared.buffer)
                {
                    shared.inUse = false;
                    return;
                }
            }
            FreeMemory(address, kMemFile);
        }

        ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

        void ReportBlockFailure(bool noTable, uint32_t totalSize)
        {
            if (noTable)
                PrintConsole("Could not allocate decompress buffer blocks array (size %d)\n", static_cast<int>(totalSize));
            else
                PrintConsole("Could not allocate small decompress buffer block (size %d)\n", static_cast<int>(kWebArchiveBlockSize));
        }
    }

    // The decoder with a dictionary that grows with the output up to the size the properties ask for, so
    // that a declared dictionary size alone allocates nothing. Until it reaches that size it never wraps, so
    // growing keeps its contents in place. A dictionary of exactly 8 MB is the shared buffer from the start.
    struct LzmaDecoderState
    {
        CLzmaDec decoder;
        SizeT targetSize = 0;

        ~LzmaDecoderState()
        {
            // The SDK frees its probability tables, but the dictionary came from Reserve and is
            // freed here. LzmaDec_Construct must have run before, as it sets both pointers to
            // null.
            LzmaDec_FreeProbs(&decoder, &g_LzmaAllocator);
            LzmaFree(nullptr, decoder.dic);
        }

        // Room for `room` more bytes at the current position; false when the memory cannot be had.
        bool Reserve(SizeT room)
        {
            // At its full size the dictionary is used as a ring, which Decode wraps, so it never
            // has to grow again.
            if (decoder.dicBufSize == targetSize)
                return true;
            const SizeT needed = decoder.dicPos + room;
            if (needed <= decoder.dicBufSize)
                return true;
            // Sizes double from 262144 up to the target. With a 64 MB target, position 262144 and
            // 262144 more bytes wanted, 524288 are allocated; the next step is 1048576. A target
            // of 65536 caps even the first request, so true can also mean less room than was asked
            // for, and Decode then works in several rounds.
            SizeT size = std::max<SizeT>(needed, decoder.dicBufSize * 2);
            size = std::min<SizeT>(std::max<SizeT>(size, kDecodeBufferSize), targetSize);
            // The old buffer is kept until the copy is done, so a failed allocation leaves the
            // decoder as it was.
            Byte* grown = static_cast<Byte*>(LzmaAlloc(nullptr, size));
            if (grown == nullptr)
                return false;
            if (decoder.dicPos > 0)
                std::memcpy(grown, decoder.dic, decoder.dicPos);
            LzmaFree(nullptr, decoder.dic);
            decoder.dic = grown;
            decoder.dicBufSize = size;
            return true;
        }

        // Decodes up to *outLength bytes into out, the way the SDK's buffer interface does.
        SRes Decode(Byte* out, SizeT* outLength, const Byte* in, SizeT* inLength, ELzmaFinishMode finish)
        {
            SizeT outLeft = *outLength, inLeft = *inLength;
            *outLength = 0;
            *inLength = 0;
            for (;;)
            {
                // Only a full-size dictionary wraps. A smaller one has to grow instead, because
                // wrapping would overwrite bytes that later matches can still refer to.
                if (decoder.dicPos == decoder.dicBufSize && decoder.dicBufSize == targetSize)
                    decoder.dicPos = 0;
                if (!Reserve(std::min<SizeT>(outLeft, kDecodeBufferSize)))
                    return SZ_ERROR_MEM;
                const SizeT start = decoder.dicPos;
                SizeT limit;
                ELzmaFinishMode mode;
                // Output that does not fit before the dictionary's end is decoded up to that end,
                // and the caller's finish mode is kept for the last round. With a dictionary of
                // 65536 and 262144 bytes wanted there are four rounds, the first three through
                // this branch.
                if (outLeft > decoder.dicBufSize - start)
                {
                    limit = decoder.dicBufSize;
                    mode = LZMA_FINISH_ANY;
                }
                else
                {
                    limit = start + outLeft;
                    mode = finish;
                }
                SizeT consumed = inLeft;
                ELzmaStatus status;
                const SRes result = LzmaDec_DecodeToDic(&decoder, limit, in, &consumed, mode, &status);
                in += consumed;
                inLeft -= consumed;
                *inLength += consumed;
                const SizeT produced = decoder.dicPos - start;
                if (produced > 0)
                    std::memcpy(out, decoder.dic + start, produced);
                out += produced;
                outLeft -= produced;
                *outLength += produced;
                if (result != SZ_OK)
                    return result;
                // No output means that the input has run out or the stream has ended. The decoder
                // keeps a partly received symbol itself and continues it in the next call.
                if (produced == 0 || outLeft == 0)
                    return SZ_OK;
            }
        }
    };

    void FreeSharedLzmaDictionary()
    {
        SharedDictionary& shared = GetSharedDictionary();
        MutexAutoLock lock(shared.mutex);
        // A buffer that is handed out stays, because a decoder is still using it as its
        // dictionary.
        if (shared.buffer != nullptr && !shared.inUse)
        {
            FreeMemory(shared.buffer, kMemFile);
            shared.buffer = nullptr;
        }
    }

    bool IsSharedLzmaDictionaryInUse()
    {
        SharedDictionary& shared = GetSharedDictionary();
        MutexAutoLock lock(shared.mutex);
        return shared.inUse;
    }

    CompressedFileStream::CompressedFileStream() = default;

    CompressedFileStream::~CompressedFileStream()
    {
        ReleaseDecoder();
    }

    size_t CompressedFileStream::GetDictionarySize() const
    {
        return decoder != nullptr ? decoder->decoder.dicBufSize : 0;
    }

    void CompressedFileStream::ReleaseDecoder()
    {
        // Runs from Complete and again from the destructor, so both pointers are cleared to keep
        // the memory from being freed twice. Deleting the decoder also hands back the shared
        // dictionary if it held it.
        delete decoder;
        decoder = nullptr;
        FreeMemory(decodeBuffer, kMemFile);
        decodeBuffer = nullptr;
    }

    void CompressedFileStream::Complete()
    {
        ReleaseDecoder();
    }

    void CompressedFileStream::Feed(const uint8_t* data, size_t length)
    {
        if (!lzmaHeaderRead)
        {
            // The first call must bring all 13 header bytes, since a shorter piece is not kept for
            // joining with the next one.
            if (length < kLzmaHeaderSize)
            {
                errorText = FormatString("Invalid Nerra Web File (LZMA header to short, got %d, needed %d).",
                                                 static_cast<int>(length), static_cast<int>(kLzmaHeaderSize));
                return;
            }
            decoder = new LzmaDecoderState;
            // Needed before anything can fail: the delete below frees the tables and the
            // dictionary through the pointers cleared here.
            LzmaDec_Construct(&decoder->decoder);
            SRes result = LzmaDec_AllocateProbs(&decoder->decoder, data, LZMA_PROPS_SIZE, &g_LzmaAllocator);
            if (result == SZ_OK)
            {
                decoder->targetSize = decoder->decoder.prop.dicSize;
                // LzmaDec_AllocateProbs checks the properties and allocates the tables but leaves
                // the dictionary fields alone, so they start out empty here for Reserve to grow.
                decoder->decoder.dicBufSize = 0;
                decoder->decoder.dicPos = 0;
                if (decoder->targetSize == kSharedDictionarySize)
                    result = decoder->Reserve(kSharedDictionarySize) ? SZ_OK : SZ_ERROR_MEM;
            }
            if (result != SZ_OK)
            {
                delete decoder;
                decoder = nullptr;
                errorText = FormatString(
                    "Invalid Nerra Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                    static_cast<int>(result), data[0], data[1], data[2], data[3], data[4]);
                return;
            }
            LzmaDec_Init(&decoder->decoder);
            // Little-endian bytes after the five property bytes: 00 00 01 00 gives 65536.
            totalSize = uint32_t(data[5]) | (uint32_t(data[6]) << 8) | (uint32_t(data[7]) << 16) | (uint32_t(data[8]) << 24);
            decodeBuffer = static_cast<uint8_t*>(AllocateMemoryWithOptions(kDecodeBufferSize, 16, kMemFile, kAllocateOptionMayFail));
            if (decodeBuffer == nullptr)
            {
                errorText = "Invalid Nerra Web File (Decompression Failure).";
                return;
            }
            data += kLzmaHeaderSize;
            length -= kLzmaHeaderSize;
            lzmaHeaderRead = true;
        }

        // An error is final for the stream, and after Complete there is no decoder left; later
        // pieces are ignored in both cases.
        if (!errorText.empty() || decoder == nullptr)
            return;

        for (;;)
        {
            const uint32_t processed = processedSize.load(std::memory_order_relaxed);
            SizeT room = kDecodeBufferSize;
            ELzmaFinishMode finish = LZMA_FINISH_ANY;
            // The sum is made in 64 bits so that it cannot wrap near 4 GB. With a total of 300000
            // the first round asks for 262144 bytes and the second for the remaining 37856, with
            // LZMA_FINISH_END because the output must end there. The processed size therefore
            // never passes the total.
            if (static_cast<uint64_t>(processed) + kDecodeBufferSize > totalSize)
            {
                room = totalSize - processed;
                finish = LZMA_FINISH_END;
            }
            SizeT consumed = length;
            const SRes result = decoder->Decode(decodeBuffer, &room, data, &consumed, finish);
            if (result != SZ_OK)
            {
                errorText = "Invalid Nerra Web File (Decompression Failure).";
                return;
            }
            // Either this piece is used up or the total is reached; bytes after the end of the
            // data are ignored.
            if (room == 0)
                return;
            WriteDecompressed(room);
            if (!errorText.empty())
                return;
            // Stored only after the write: WriteDecompressed takes the old value as its position,
            // and the release order lets a thread that reads the new size see the bytes too.
            processedSize.store(processed + static_cast<uint32_t>(room), std::memory_order_release);
            data += consumed;
            length -= consumed;
        }
    }

    void CompressedFileStreamMemory::AddEntry(const std::string& name, uint32_t begin, uint32_t end)
    {
        // An entry that reaches past the stored bytes is left out without an error. The others
        // point at this stream's blocks and so must not outlive it.
        if (end > blocks.GetStored())
            return;
        MutexAutoLock lock(entriesMutex);
        entries.push_back(DirectoryEntry{name, end, &blocks, begin});
    }

    void CompressedFileStreamMemory::Complete()
    {
        ReadDirectoryFromBlocks(*this, blocks, false);
        CheckWebArchiveCRC(*this);
        // Comes last, when the data is in the blocks and the decoder has no more work.
        CompressedFileStream::Complete();
    }

    void CompressedFileStreamMemory::WriteDecompressed(size_t length)
    {
        const uint32_t position = processedSize.load(std::memory_order_relaxed);
        // Blocks are made as the data arrives, never beyond the declared size.
        const uint64_t end = std::min<uint64_t>(static_cast<uint64_t>(position) + length, totalSize);
        {
            MutexAutoLock lock(entriesMutex);
            if (!blocks.Grow(end))
            {
                // An empty table after a failed Grow selects the message about the blocks array,
                // otherwise the one about a single block. It is printed once per stream.
                if (!blockFailureReported)
                    ReportBlockFailure(blocks.blocks.empty(), totalSize);
                blockFailureReported = true;
                errorText = "Invalid Nerra Web File (Decompression Failure).";
                return;
            }
        }
        // Written outside the lock: these bytes lie beyond the processed size, which Feed raises
        // only afterwards.
        blocks.Write(position, decodeBuffer, static_cast<size_t>(end - position));
    }

    void UncompressedFileStream::AddEntry(const std::string& name, uint32_t begin, uint32_t end)
    {
        if (end > blocks.GetStored())
            return;
        MutexAutoLock lock(entriesMutex);
        entries.push_back(DirectoryEntry{name, end, &blocks, begin});
    }

    void UncompressedFileStream::Complete()
    {
        ReadDirectoryFromBlocks(*this, blocks, false);
        CheckWebArchiveCRC(*this);
    }

    bool UncompressedFileStream::AcceptLength(size_t length)
    {
        // Added in 64 bits so that a large length cannot wrap past the check. With 1000 expected
        // and 900 received, 200 more make 1100 and are refused, while 100 more are accepted. On
        // success the counter is left for Feed to raise.
        const uint64_t received = static_cast<uint64_t>(receivedSize.load(std::memory_order_relaxed)) + length;
        if (received > expectedSize)
        {
            // The received size stays above the expected size, so the final length check fails.
            const uint32_t kept = static_cast<uint32_t>(std::min<uint64_t>(received, UINT32_MAX));
            receivedSize.store(kept, std::memory_order_release);
            ErrorStringMsg("Processing more than expected, %d < %d", static_cast<int>(kept), static_cast<int>(expectedSize));
            return false;
        }
        return true;
    }

    void UncompressedFileStream::Feed(const uint8_t* data, size_t length)
    {
        if (length == 0)
            return;
        // Read before AcceptLength, which overwrites the counter when it refuses a piece.
        const uint32_t position = receivedSize.load(std::memory_order_relaxed);
        // SetExpectedSize has to come before the first piece: with the initial 0 every non-empty
        // piece is refused.
        if (!AcceptLength(length))
            return;
        {
            MutexAutoLock lock(entriesMutex);
            if (!blocks.Grow(static_cast<uint64_t>(position) + length))
            {
                if (!blockFailureReported)
                    ReportBlockFailure(blocks.blocks.empty(), expectedSize);
                blockFailureReported = true;
                // The size stays behind, so the final length check fails.
                return;
            }
        }
        blocks.Write(position, data, length);
        // The 32-bit sum cannot overflow, as AcceptLength has held it to the expected size. The
        // release order publishes the bytes written just before.
        receivedSize.store(position + static_cast<uint32_t>(length), std::memory_order_release);
    }
}
