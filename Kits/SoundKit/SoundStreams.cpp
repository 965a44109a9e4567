// Streams: one stream thread per system opens each stream's source, decodes it into the stream's ring of
// frames and serves its loops and seeks; the mixer only reads the ring.

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstring>

#include "Kits/SoundKit/SoundKitState.h"

namespace FMOD
{
    namespace
    {
        // Slots are found by a stream frame modulo this number, in Refill and MixStream alike, and
        // both ring allocations are sized by it.
        constexpr unsigned int kRingFrames = 32768;
        // Type detection and the WAV or AIFF header parsing see no more than this first part of a
        // sound.
        constexpr size_t kProbeBytes = 65536;
        // The largest value, so the mixer's test for having reached the end is simply false while
        // no end is known.
        constexpr uint64_t kNoEnd = ~uint64_t(0);

        enum class Kind
        {
            Pcm,
            Mpeg,
            Vorbis,
            Tracker,
            User,  // a user stream: its PCM callbacks
        };
    }

    // A stream's bytes: memory, a file read through a buffer, or user-file callbacks.
    struct StreamSource
    {
        // Read looks at memory first, then at file, and otherwise uses the callbacks, so a source
        // is set up for one of the three.
        const unsigned char* memory = nullptr;
        unsigned char* owned = nullptr;  // a copy of memory the caller does not keep
        size_t memorySize = 0;

        FILE* file = nullptr;
        // Positions count from here: with an offset of 1000, position 24 is byte 1024 of the file.
        uint64_t fileOffset = 0;
        unsigned char* buffer = nullptr;  // the file buffer: streamBufferSize raw bytes
        size_t bufferSize = 0;
        // The buffer holds the positions from bufferStart up to bufferStart + bufferFill, without
        // the last.
        uint64_t bufferStart = 0;
        size_t bufferFill = 0;

        // Borrowed from the caller of OpenStream and cleared when the open is done, so decoding
        // must not rely on it.
        const CreateSoundInfo* user = nullptr;
        FileOpenCallback open = nullptr;
        FileCloseCallback close = nullptr;
        FileReadCallback read = nullptr;
        FileSeekCallback seek = nullptr;
        const void* name = nullptr;
        bool unicode = false;
        void* handle = nullptr;
        void* userData = nullptr;
        // Set once the open callback has succeeded; CloseStream calls the close callback only in
        // that case.
        bool opened = false;

        uint64_t position = 0;
        uint64_t size = 0;  // 0: not known

        // Reads up to `count` bytes at the position: kOk, kErrEndOfFile (with what was there) or kErrNotReady.
        Result Read(void* to, size_t count, size_t* got)
        {
            *got = 0;
            if (memory != nullptr)
            {
                // A position past the end leaves nothing. With 100 bytes, position 90 and a count
                // of 20, the caller gets 10 bytes together with kErrEndOfFile.
                const size_t left = position < memorySize ? size_t(memorySize - position) : 0;
                const size_t take = count < left ? count : left;
                std::memcpy(to, memory + position, take);
                position += take;
                *got = take;
                return take < count ? kErrEndOfFile : kOk;
            }
            if (file != nullptr)
            {
                unsigned char* out = static_cast<unsigned char*>(to);
                while (*got < count)
                {
                    // Ends the sound at its given size even when the file goes on after it.
                    if (size != 0 && position >= size)
                        return kErrEndOfFile;
                    // A position still inside the buffer costs no file access, which also makes
                    // short backward seeks cheap.
                    if (position < bufferStart || position >= bufferStart + bufferFill)
                    {
                        bufferStart = position;
                        size_t want = bufferSize;
                        // Trims the last fill to the sound: at position 16384 of 20000, a
                        // 16384-byte buffer takes 3616 bytes.
                        if (size != 0 && size - position < want)
                            want = size_t(size - position);
                        if (std::fseek(file, long(fileOffset + position), SEEK_SET) != 0)
                            return kErrEndOfFile;
                        // A read error and the real end both show up as zero bytes, and both are
                        // reported as the end.
                        bufferFill = std::fread(buffer, 1, want, file);
                        if (bufferFill == 0)
                            return kErrEndOfFile;
                    }
                    const size_t at = size_t(position - bufferStart);
                    size_t take = bufferFill - at;
                    if (take > count - *got)
                        take = count - *got;
                    std::memcpy(out + *got, buffer + at, take);
                    *got += take;
                    position += take;
                }
                return kOk;
            }
            unsigned int done = 0;
            // One call, with no loop: a callback may give fewer bytes than asked with kOk, so
            // callers have to go by the count in got.
            const Result result = read(handle, to, unsigned(count), &done, userData);
            // Limits a callback that claims more than was asked, as callers use the count to
            // advance in their buffers.
            if (done > count)
                done = unsigned(count);
            *got = done;
            position += done;
            // kOk without any bytes counts as the end; otherwise a loop such as the one in ReadAll
            // would spin forever.
            if (result == kErrEndOfFile || (result == kOk && done == 0 && count > 0))
                return kErrEndOfFile;
            // Callers act on three outcomes only, so every other error becomes the end of the
            // data.
            return result == kErrNotReady ? kErrNotReady : (result == kOk ? kOk : kErrEndOfFile);
        }

        Result Seek(uint64_t to)
        {
            // Seeking exactly to the end is allowed, and the next Read then reports it. An unknown
            // size is not checked.
            if (size != 0 && to > size)
                return kErrCouldNotSeek;
            // Memory and files just take the new position, since Read locates its bytes from it. A
            // callback source has a position of its own and must be told, but not when nothing
            // changes.
            if (memory == nullptr && file == nullptr && to != position)
            {
                // The callback takes an unsigned offset, hence the 32-bit limit. On failure the
                // position stays as it was.
                if (seek == nullptr || to > 0xFFFFFFFFu || seek(handle, unsigned(to), userData) != kOk)
                    return kErrCouldNotSeek;
            }
            position = to;
            return kOk;
        }
    };

    // One decoder with the ring it fills. It belongs to a sound through m_Stream or, when
    // channelOwned is set, to a single channel. The stream thread writes the ring and the mixer
    // reads it; the atomics below connect them without the kit lock.
    struct Stream
    {
        Stream* next = nullptr;
        Sound* sound = nullptr;
        StreamSource source;
        Kind kind = Kind::Pcm;
        PcmLayout layout;
        mpg123_handle* mpeg = nullptr;
        // The source has no more bytes. The decoder may still hold data, so the stream ends at its
        // next request for more.
        bool mpegDrained = false;
        OggVorbis_File vorbis;
        bool vorbisOpen = false;
        // Carries kErrNotReady past libvorbisfile, whose read callback can return nothing but a
        // count.
        bool vorbisNotReady = false;
        openmpt_module* module = nullptr;
        unsigned char* moduleBytes = nullptr;
        PcmReadCallback pcmRead = nullptr;
        PcmSetPositionCallback pcmSetPosition = nullptr;

        unsigned int frameBytes = 0;
        // The next frame that the decoder will give. It returns to 0 on a loop, while written
        // keeps rising.
        uint64_t decoderFrame = 0;
        uint64_t totalFrames = 0;  // 0 until known

        // Shared with the mixer (ring positions in stream frames, which run on across loops and seeks).
        std::atomic<uint64_t> written{ 0 };
        // Where the mixer is reading. Refill may overwrite slots that hold earlier frames.
        std::atomic<uint64_t> consumed{ 0 };
        // The stream frame at which the channel ends, set by Refill at the end of the data or by
        // SetStreamLoop when it cuts loops off.
        std::atomic<uint64_t> endAt{ kNoEnd };
        // -1 means no request. A newer seek overwrites one that has not been served yet.
        std::atomic<int64_t> seekRequest{ -1 };
        // Keeps the mixer silent from SeekStream until Refill has set up the new segment.
        std::atomic<bool> seeking{ false };
        // The loop setting of the channel that reads it (a sound's own mode is not asked).
        std::atomic<bool> loop{ false };
        // Under the kit lock: the stream frame and decoder frame of the last seek (positions map from it, loops
        // by the length), and whether the channel is still to jump there.
        uint64_t segmentStart = 0;
        uint64_t segmentDecoderStart = 0;
        bool jumpPending = false;
        bool fresh = true;  // never played: its ring starts at the sound's start
        // The stream frame where the decoder last started again from frame 0 (kNoEnd: not since the last
        // seek).
        uint64_t lastWrap = kNoEnd;

        // The stream thread's state, under the kit lock.
        bool busy = false;
        bool openPending = true;
        Result openResult = kOk;
        bool closing = false;
        bool fillOnce = false;  // a user sample: filled once at creation, then no stream
        unsigned int fillChunk = 0;
        // The same memory as the sound's m_Data, and freed through it, unless channelOwned is set.
        unsigned char* ring = nullptr;
        bool channelOwned = false;  // a compressed sample's decoder of one channel (owns its ring)
        bool orphaned = false;      // its channel ended: the stream thread frees it
    };

    namespace
    {
        // ---- decoders over a source ---------------------------------------------------------------------

        ssize_t MpegNoRead(void*, void*, size_t) { return -1; }

        // Follows fread: it returns whole items and not bytes, and 0 stands for both the end and
        // an error. The flag is what lets Decode tell a source that is merely not ready from those
        // two.
        size_t VorbisRead(void* to, size_t size, size_t count, void* handle)
        {
            Stream& stream = *static_cast<Stream*>(handle);
            size_t got = 0;
            const Result result = stream.source.Read(to, size * count, &got);
            if (result == kErrNotReady)
                stream.vorbisNotReady = true;
            return size == 0 ? 0 : got / size;
        }
        int VorbisSeek(void* handle, ogg_int64_t offset, int whence)
        {
            Stream& stream = *static_cast<Stream*>(handle);
            int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? int64_t(stream.source.position) : int64_t(stream.source.size);
            // Without a known size there is no end to count from, so the seek is refused with -1,
            // as fseek would.
            if (whence == SEEK_END && stream.source.size == 0)
                return -1;
            const int64_t target = base + offset;
            if (target < 0 || stream.source.Seek(uint64_t(target)) != kOk)
                return -1;
            return 0;
        }
        long VorbisTell(void* handle) { return long(static_cast<Stream*>(handle)->source.position); }

        // Reads the whole source (a tracker module is rendered from memory).
        Result ReadAll(StreamSource& source, unsigned char** bytes, size_t* size)
        {
            // A known size is read in one piece, but the buffer then doubles once: 1000 bytes fill
            // 1000, it grows to 2000, and the following read finds the end.
            size_t capacity = source.size != 0 ? size_t(source.size) : 65536;
            unsigned char* buffer = static_cast<unsigned char*>(KitAlloc(capacity, kMemoryStreamFile));
            size_t fill = 0;
            for (;;)
            {
                if (buffer == nullptr)
                    return kErrMemory;
                if (fill == capacity)
                {
                    // Growth stops at 256 MiB, and what has been read so far is returned as if it
                    // were the whole source.
                    if (capacity >= (size_t(1) << 28))
                        break;
                    unsigned char* grown = static_cast<unsigned char*>(KitAlloc(capacity * 2, kMemoryStreamFile));
                    if (grown != nullptr)
                        std::memcpy(grown, buffer, fill);
                    // The old buffer is freed even if the new one is null; the check at the top of
                    // the loop then returns kErrMemory.
                    KitFree(buffer, kMemoryStreamFile);
                    buffer = grown;
                    capacity *= 2;
                    continue;
                }
                size_t got = 0;
                const Result result = source.Read(buffer + fill, capacity - fill, &got);
                fill += got;
                // What was read is dropped, as this function keeps no state to continue from.
                if (result == kErrNotReady)
                {
                    KitFree(buffer, kMemoryStreamFile);
                    return kErrNotReady;
                }
                if (result != kOk)
                    break;
            }
            *bytes = buffer;
            *size = fill;
            // The caller now owns the buffer and must free it with KitFree as kMemoryStreamFile;
            // CloseDecoder does so for moduleBytes.
            return kOk;
        }

        // Releases the decoder but neither the source nor the ring. Each handle is reset, so it
        // also works on a stream whose open failed halfway or did not begin.
        void CloseDecoder(Stream& stream)
        {
            if (stream.mpeg != nullptr)
            {
                mpg123_close(stream.mpeg);
                mpg123_delete(stream.mpeg);
                stream.mpeg = nullptr;
            }
            // The vorbis struct has no null state of its own, so the flag tells whether there is
            // something to clear.
            if (stream.vorbisOpen)
            {
                ov_clear(&stream.vorbis);
                stream.vorbisOpen = false;
            }
            if (stream.module != nullptr)
            {
                openmpt_module_destroy(stream.module);
                stream.module = nullptr;
            }
            KitFree(stream.moduleBytes, kMemoryStreamFile);
            stream.moduleBytes = nullptr;
        }

        // Feeds the MPEG decoder until it gives `bytes` bytes of PCM or needs data it cannot have.
        Result DecodeMpeg(Stream& stream, unsigned char* to, size_t bytes, size_t* done)
        {
            *done = 0;
            unsigned char raw[8192];
            while (*done < bytes)
            {
                size_t got = 0;
                // mpg123 can hand out PCM together with any status, so the bytes are counted
                // before the status is looked at.
                const int status = mpg123_read(stream.mpeg, to + *done, bytes - *done, &got);
                *done += got;
                // A new format is an announcement and not an error; the audio follows on the next
                // read.
                if (status == MPG123_OK || status == MPG123_NEW_FORMAT)
                    continue;
                if (status != MPG123_NEED_MORE)
                    return kErrEndOfFile;
                if (stream.mpegDrained)
                    return kErrEndOfFile;
                size_t read = 0;
                // Takes the smaller of the stream buffer and 8192: a 2048-byte buffer reads 2048
                // at a time, while memory sources, which have no buffer, read 8192.
                const size_t want = stream.source.bufferSize != 0 && stream.source.bufferSize < sizeof(raw) ? stream.source.bufferSize : sizeof(raw);
                const Result result = stream.source.Read(raw, want, &read);
                // Fed before the result is checked, because Read can deliver the last bytes
                // together with kErrEndOfFile.
                if (read > 0)
                    mpg123_feed(stream.mpeg, raw, read);
                if (result == kErrNotReady)
                    return kErrNotReady;
                // The loop goes on after this, so the decoder can still work through what it was
                // just fed.
                if (result != kOk)
                    stream.mpegDrained = true;
            }
            return kOk;
        }

        // Decodes up to `frames` frames into `to`; kOk, kErrNotReady (try at the next refill) or kErrEndOfFile.
        Result Decode(Stream& stream, unsigned char* to, unsigned int frames, unsigned int* done)
        {
            *done = 0;
            const size_t bytes = size_t(frames) * stream.frameBytes;
            switch (stream.kind)
            {
                case Kind::Pcm:
                {
                    // PCM has no decoder state, so the source position follows from the frame:
                    // offset 44, 4-byte frames and frame 100 give byte 444. This is also how a
                    // seek takes effect.
                    const uint64_t start = stream.layout.offset + stream.decoderFrame * stream.frameBytes;
                    const uint64_t left = stream.layout.bytes - stream.decoderFrame * stream.frameBytes;
                    size_t want = bytes < left ? bytes : size_t(left);
                    if (want == 0)
                        return kErrEndOfFile;
                    if (stream.source.position != start && stream.source.Seek(start) != kOk)
                        return kErrEndOfFile;
                    size_t got = 0;
                    const Result result = stream.source.Read(to, want, &got);
                    // Keeps whole frames: 10 bytes of 4-byte frames count as 8.
                    got -= got % stream.frameBytes;
                    stream.source.position = start + got;  // a partial frame is read again
                    const int width = BytesPerSampleOf(stream.layout.format);
                    // Reverses the bytes of each sample. In a 24-bit sample the outer two change
                    // places and the middle one stays.
                    if (stream.layout.bigEndian && width > 1)
                        for (size_t i = 0; i < got; i += size_t(width))
                            for (int b = 0; b < width / 2; ++b)
                            {
                                const unsigned char t = to[i + size_t(b)];
                                to[i + size_t(b)] = to[i + size_t(width - 1 - b)];
                                to[i + size_t(width - 1 - b)] = t;
                            }
                    // Flipping the top bit turns unsigned samples into signed ones: the silent
                    // 0x80 becomes 0, and 0x00 becomes -128.
                    if (stream.layout.unsigned8)
                        for (size_t i = 0; i < got; ++i)
                            to[i] = static_cast<unsigned char>(to[i] ^ 0x80);
                    ZeroNonFinite(to, got, stream.layout.format);
                    *done = unsigned(got / stream.frameBytes);
                    if (result == kErrNotReady)
                        return kErrNotReady;
                    // A short read that gave frames is still kOk, and the next call reports the
                    // end. The other kinds do the same, so kErrEndOfFile always comes with zero
                    // frames, and frames that come with kErrNotReady count too.
                    return result == kOk || *done > 0 ? kOk : kErrEndOfFile;
                }
                case Kind::Mpeg:
                {
                    size_t got = 0;
                    const Result result = DecodeMpeg(stream, to, bytes, &got);
                    *done = unsigned(got / stream.frameBytes);
                    return result == kOk || (result == kErrEndOfFile && *done > 0) ? kOk : result;
                }
                case Kind::Vorbis:
                {
                    size_t got = 0;
                    while (got < bytes)
                    {
                        int section = 0;
                        stream.vorbisNotReady = false;
                        // Asks for little-endian signed 16-bit samples, matching the two bytes per
                        // channel in frameBytes. ov_read returns at most one packet's worth, hence
                        // the loop.
                        const long n = ov_read(&stream.vorbis, reinterpret_cast<char*>(to + got), int(bytes - got), 0, 2, 1, &section);
                        // A hole is a gap in the data, after which decoding can carry on.
                        if (n == OV_HOLE)
                            continue;
                        if (n <= 0)
                        {
                            *done = unsigned(got / stream.frameBytes);
                            // Tested before the end is reported, since a source that is not ready
                            // also reaches libvorbisfile as zero bytes.
                            if (stream.vorbisNotReady)
                                return kErrNotReady;
                            return *done > 0 ? kOk : kErrEndOfFile;
                        }
                        got += size_t(n);
                    }
                    *done = unsigned(got / stream.frameBytes);
                    return kOk;
                }
                case Kind::User:
                {
                    const uint64_t left = stream.totalFrames - stream.decoderFrame;
                    // Stops at the announced length: at frame 900 of 1000, a request for 512 gives
                    // 100.
                    const unsigned int take = frames < left ? frames : unsigned(left);
                    if (take == 0)
                        return kErrEndOfFile;
                    // Cleared first, so a callback that writes too little, or a missing one,
                    // leaves silence instead of old ring data.
                    std::memset(to, 0, size_t(take) * stream.frameBytes);
                    // The callback is given a size in bytes, not frames.
                    if (stream.pcmRead != nullptr)
                        stream.pcmRead(stream.sound, to, take * stream.frameBytes);
                    ZeroNonFinite(to, size_t(take) * stream.frameBytes, stream.sound->m_Format);
                    *done = take;
                    return kOk;
                }
                case Kind::Tracker:
                {
                    // The module is rendered at the output rate in 16-bit stereo, which is why
                    // OpenDecoder sets 4 bytes per frame. Zero frames mean that the song is over.
                    const size_t n = openmpt_module_read_interleaved_stereo(stream.module, kOutputRate, frames,
                                                                            reinterpret_cast<int16_t*>(to));
                    *done = unsigned(n);
                    return n > 0 ? kOk : kErrEndOfFile;
                }
            }
            return kErrEndOfFile;
        }

        // Moves the decoder to a frame. On false, decoderFrame is unchanged, and Refill uses it to
        // keep the reported position in line.
        bool SeekDecoder(Stream& stream, uint64_t frame)
        {
            switch (stream.kind)
            {
                case Kind::Pcm:
                    // The frame just past the last one is accepted, and Decode then reports the
                    // end. The source itself is moved by the next Decode.
                    if (frame * stream.frameBytes > stream.layout.bytes)
                        return false;
                    break;
                case Kind::Mpeg:
                {
                    off_t input = 0;
                    // In feed mode mpg123 cannot move the source. It returns the byte offset where
                    // feeding must resume, and the source is set to it here.
                    if (mpg123_feedseek(stream.mpeg, off_t(frame), SEEK_SET, &input) < 0 || stream.source.Seek(uint64_t(input)) != kOk)
                        return false;
                    // There is data to feed again, so an earlier end no longer counts.
                    stream.mpegDrained = false;
                    break;
                }
                case Kind::Vorbis:
                    if (ov_pcm_seek(&stream.vorbis, ogg_int64_t(frame)) != 0)
                        return false;
                    break;
                case Kind::Tracker:
                    openmpt_module_set_position_seconds(stream.module, double(frame) / double(kOutputRate));
                    break;
                case Kind::User:
                    if (frame > stream.totalFrames)
                        return false;
                    // Without this callback only the frame counter moves, and the read callback is
                    // not told of the jump.
                    if (stream.pcmSetPosition != nullptr)
                        stream.pcmSetPosition(stream.sound, 0, unsigned(frame), kTimeUnitPcm);
                    break;
            }
            stream.decoderFrame = frame;
            return true;
        }

        // Opens the source and its decoder; fills the sound's format. Stream thread.
        Result OpenDecoder(Stream& stream, SoundType suggested, Mode mode)
        {
            // OpenStream has already taken the format of a user stream from the caller's info.
            if (stream.kind == Kind::User)
                return kOk;
            StreamSource& source = stream.source;
            // User-file callbacks are opened here, so they run on the stream thread and not on the
            // one that called OpenStream.
            if (source.open != nullptr && !source.opened)
            {
                unsigned int fileSize = 0;
                const Result opened = source.open(static_cast<const char*>(source.name), source.unicode ? 1 : 0, &fileSize,
                                                  &source.handle, &source.userData);
                if (opened != kOk)
                    return opened;
                source.opened = true;
                // A length given by the caller takes precedence over the size that the callback
                // reports.
                source.size = source.user->length != 0 ? source.user->length : fileSize;
                if (source.user->fileOffset != 0 && source.Seek(source.user->fileOffset) != kOk)
                    return kErrCouldNotSeek;
            }
            // The start of the sound in source positions: the fileOffset of a callback source, and
            // 0 for a fresh file or memory source, as a file's offset is already added inside
            // Read.
            const uint64_t base = source.position;
            unsigned char* probe = static_cast<unsigned char*>(KitAlloc(kProbeBytes, kMemoryStreamDecode));
            if (probe == nullptr)
                return kErrMemory;
            size_t got = 0;
            const Result read = source.Read(probe, kProbeBytes, &got);
            if (read == kErrNotReady)
            {
                KitFree(probe, kMemoryStreamDecode);
                return kErrNotReady;
            }
            const SoundType found = ProbeSoundType(probe, got);
            // A suggested type has to match what the probe found, or the open fails: WAV suggested
            // and AIFF found gives kErrFormat. MPEG is the exception and may be tried when the
            // probe recognises nothing.
            SoundType type = suggested == kTypeUnknown ? found : suggested;
            if (suggested != kTypeUnknown && suggested != found && !(suggested == kTypeMpeg && found == kTypeUnknown))
                type = kTypeUnknown;
            Result result = kOk;
            Sound& sound = *stream.sound;
            sound.m_Type = type;
            switch (type)
            {
                case kTypeWav:
                case kTypeAiff:
                {
                    stream.kind = Kind::Pcm;
                    // The parser gets the size of the whole sound along with the probe, which may
                    // hold just its beginning.
                    const size_t total = source.size != 0 ? size_t(source.size - base) : got;
                    result = ParsePcm(probe, got, total, type, &stream.layout);
                    if (result == kOk)
                    {
                        // The parser counted from the start of the probe, while Decode needs
                        // positions in the source.
                        stream.layout.offset += size_t(base);
                        sound.m_Channels = stream.layout.channels;
                        sound.m_Format = stream.layout.format;
                        sound.m_Frequency = float(stream.layout.rate);
                        stream.frameBytes = unsigned(stream.layout.channels * BytesPerSampleOf(stream.layout.format));
                        // Drops an incomplete last frame: 1003 bytes of 4-byte frames become 1000,
                        // which are 250 frames.
                        stream.layout.bytes -= stream.layout.bytes % stream.frameBytes;
                        stream.totalFrames = stream.layout.bytes / stream.frameBytes;
                        if (stream.totalFrames == 0)
                            result = kErrFormat;
                    }
                    break;
                }
                case kTypeMpeg:
                {
                    stream.kind = Kind::Mpeg;
                    int error = 0;
                    stream.mpeg = mpg123_new(nullptr, &error);
                    if (stream.mpeg == nullptr)
                    {
                        result = kErrMemory;
                        break;
                    }
                    mpg123_param(stream.mpeg, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
                    // All output formats are cleared, and then only signed 16-bit is allowed,
                    // since m_Format and frameBytes below assume it.
                    mpg123_format_none(stream.mpeg);
                    for (long r : { 8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L })
                        mpg123_format(stream.mpeg, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
                    (void)MpegNoRead;
                    if (mpg123_open_feed(stream.mpeg) != MPG123_OK)
                    {
                        result = kErrFormat;
                        break;
                    }
                    // The probe has already taken these bytes from the source, so they are handed
                    // on; later reads continue right after them.
                    mpg123_feed(stream.mpeg, probe, got);
                    // A probe that met the end holds the entire sound, so there is nothing more to
                    // feed.
                    stream.mpegDrained = read != kOk;
                    long rate = 0;
                    int channels = 0;
                    int encoding = 0;
                    size_t none = 0;
                    unsigned char scratch[1];
                    // Reads with room for zero bytes make mpg123 parse up to the first header
                    // without giving away any audio. The limit of 64 tries bounds the search in
                    // data that has no header.
                    for (int tries = 0; tries < 64 && channels == 0; ++tries)
                    {
                        const int status = mpg123_read(stream.mpeg, scratch, 0, &none);
                        if (status == MPG123_NEW_FORMAT)
                            mpg123_getformat(stream.mpeg, &rate, &channels, &encoding);
                        else if (status == MPG123_NEED_MORE && !stream.mpegDrained)
                        {
                            unsigned char raw[8192];
                            size_t more = 0;
                            const Result r = source.Read(raw, sizeof(raw), &more);
                            if (more > 0)
                                mpg123_feed(stream.mpeg, raw, more);
                            if (r == kErrNotReady)
                            {
                                result = kErrNotReady;
                                break;
                            }
                            stream.mpegDrained = r != kOk;
                        }
                        else if (status != MPG123_OK)
                            break;
                    }
                    if (result == kOk && channels == 0)
                        result = kErrFormat;
                    if (result == kOk)
                    {
                        sound.m_Channels = channels;
                        sound.m_Format = kFormatPcm16;
                        sound.m_Frequency = float(rate);
                        stream.frameBytes = unsigned(channels * 2);
                        const off_t length = mpg123_length(stream.mpeg);
                        // 0 stands for unknown. Refill sets the real length when the decoder
                        // reaches the end.
                        stream.totalFrames = length > 0 ? uint64_t(length) : 0;
                    }
                    break;
                }
                case kTypeOggVorbis:
                {
                    stream.kind = Kind::Vorbis;
                    // libvorbisfile reads the headers itself, so the bytes taken by the probe have
                    // to be offered again.
                    source.Seek(base);
                    // There is no close callback because the source does not belong to
                    // libvorbisfile; CloseStream or the sound's own memory takes care of it.
                    const ov_callbacks callbacks{ VorbisRead, VorbisSeek, nullptr, VorbisTell };
                    // The stream itself is the handle that VorbisRead, VorbisSeek and VorbisTell
                    // receive.
                    if (ov_open_callbacks(&stream, &stream.vorbis, nullptr, 0, callbacks) != 0)
                    {
                        result = stream.vorbisNotReady ? kErrNotReady : kErrFormat;
                        break;
                    }
                    stream.vorbisOpen = true;
                    const vorbis_info* info = ov_info(&stream.vorbis, -1);
                    // The ring is allocated for kMaxInputChannels before the file is opened, so a
                    // file with more channels must be refused.
                    if (info == nullptr || info->channels < 1 || info->channels > kMaxInputChannels || info->rate <= 0)
                    {
                        result = kErrFormat;
                        break;
                    }
                    sound.m_Channels = info->channels;
                    sound.m_Format = kFormatPcm16;
                    sound.m_Frequency = float(info->rate);
                    stream.frameBytes = unsigned(info->channels * 2);
                    const ogg_int64_t length = ov_pcm_total(&stream.vorbis, -1);
                    stream.totalFrames = length > 0 ? uint64_t(length) : 0;
                    break;
                }
                case kTypeIt:
                case kTypeMod:
                case kTypeS3m:
                case kTypeXm:
                {
                    stream.kind = Kind::Tracker;
                    source.Seek(base);
                    size_t size = 0;
                    // The bytes are stored in the stream at once, so CloseDecoder frees them even
                    // if no module can be made from them.
                    result = ReadAll(source, &stream.moduleBytes, &size);
                    if (result != kOk)
                        break;
                    int error = 0;
                    stream.module = openmpt_module_create_from_memory2(stream.moduleBytes, size, &openmpt_log_func_silent,
                                                                       nullptr, &openmpt_error_func_store, nullptr, &error,
                                                                       nullptr, nullptr);
                    if (stream.module == nullptr)
                    {
                        result = kErrFormat;
                        break;
                    }
                    sound.m_Channels = 2;
                    sound.m_Format = kFormatPcm16;
                    sound.m_Frequency = float(kOutputRate);
                    stream.frameBytes = 4;
                    // A module that never ends (or claims hours) reports the longest length; its end, when it
                    // comes, is where the decoder runs out.
                    double seconds = openmpt_module_get_duration_seconds(stream.module);
                    // Written as a negation so that a NaN duration, which fails every comparison,
                    // becomes 0 as well.
                    if (!(seconds >= 0.0))
                        seconds = 0.0;
                    if (seconds > kMaxTrackerSeconds)
                        seconds = kMaxTrackerSeconds;
                    stream.totalFrames = uint64_t(seconds * double(kOutputRate));
                    break;
                }
                default: result = kErrFormat; break;
            }
            // The cases leave with break and not with return so that the probe is freed here. A
            // half-opened decoder stays in the stream for CloseDecoder.
            KitFree(probe, kMemoryStreamDecode);
            (void)mode;
            return result;
        }

        // Decodes into the ring as far as the mixer has read; loops and ends. Stream thread.
        void Refill(System::State& state, Stream& stream)
        {
            // A pending seek is served before any decoding, so no frames from the old place are
            // added after it.
            const int64_t seek = stream.seekRequest.load(std::memory_order_acquire);
            if (seek >= 0)
            {
                // Done without the kit lock, because seeking may read files or run callbacks.
                const bool moved = SeekDecoder(stream, uint64_t(seek));
                std::lock_guard<std::mutex> hold(state.lock);
                // The new segment starts where writing stands, and the mixer skips the rest. With
                // written at 50000 and a seek to frame 1000, stream frame 50441 later maps to
                // sound frame 1441.
                stream.segmentStart = stream.written.load();
                // After a failed seek the sound goes on from where the decoder is.
                stream.segmentDecoderStart = moved ? uint64_t(seek) : stream.decoderFrame;
                stream.jumpPending = true;
                // Gives up the unread old frames, so the whole ring can be refilled at once.
                stream.consumed.store(stream.segmentStart);
                // An end found before the seek no longer applies; left in place, it would stop
                // both the refill and the channel.
                stream.endAt.store(kNoEnd);
                stream.lastWrap = kNoEnd;
                stream.seekRequest.store(-1);
                // Cleared last and with release, so a mixer that sees false also sees the segment
                // set above.
                stream.seeking.store(false, std::memory_order_release);
            }
            // Several passes are needed because a pass stops at the ring's edge and at a loop
            // point. The limit keeps one stream, such as a very short loop, from holding up the
            // others.
            for (int pass = 0; pass < 8; ++pass)
            {
                if (stream.endAt.load() != kNoEnd)
                    return;
                const uint64_t written = stream.written.load();
                // Frames from consumed on may still be read, so the ring is filled to one frame
                // less than its size.
                const uint64_t limit = stream.consumed.load(std::memory_order_acquire) + kRingFrames - 1;
                if (written >= limit)
                    return;
                const unsigned int at = unsigned(written % kRingFrames);
                unsigned int frames = unsigned(limit - written);
                // A decode must be contiguous. With written at 60000 and consumed at 40000, 12767
                // frames are free, but slot 27232 leaves 5536 before the edge; the next pass
                // starts at slot 0.
                if (frames > kRingFrames - at)
                    frames = kRingFrames - at;
                unsigned int done = 0;
                const Result result = Decode(stream, stream.ring + size_t(at) * stream.frameBytes, frames, &done);
                stream.decoderFrame += done;
                // Published after the samples are in place; the mixer's acquire load relies on
                // this order.
                stream.written.store(written + done, std::memory_order_release);
                if (result == kErrNotReady)
                    return;  // the channel waits in silence; tried again at the next refill
                if (result == kErrEndOfFile)
                {
                    // Lengths from other decoders can be unknown or estimates, so the frame
                    // actually reached replaces them. A PCM length comes from its header and
                    // stays.
                    if (stream.totalFrames == 0 || stream.kind != Kind::Pcm)
                    {
                        std::lock_guard<std::mutex> hold(state.lock);
                        stream.totalFrames = stream.decoderFrame;
                    }
                    // Asking for at least one decoded frame keeps a source that yields nothing
                    // from looping forever.
                    const bool looped = stream.loop.load() && stream.decoderFrame > 0 && SeekDecoder(stream, 0);
                    std::lock_guard<std::mutex> hold(state.lock);
                    // Sound frame 0 is about to be written again at this stream frame.
                    // SetStreamLoop counts back from here to cut off loops decoded ahead.
                    if (looped)
                        stream.lastWrap = written + done;
                    // Looping may have ended meanwhile with an end before this one; else it ends here unless
                    // it went on. A decoder left at its end answers the end again when looping comes back.
                    if (!looped && stream.endAt.load() == kNoEnd)
                        stream.endAt.store(written + done, std::memory_order_release);
                }
            }
        }

        // For decoders that own their ring and read the sound's memory, so there is no file to
        // close. Streams held by a sound end in CloseStream instead.
        void FreeDecoderStream(Stream* stream)
        {
            CloseDecoder(*stream);
            KitFree(stream->ring, kMemoryStreamDecode);
            KitDelete(stream, kMemoryStreamDecode);
        }

        // Frees the channel decoders whose channels ended. Kit lock held by `hold`.
        void FreeOrphans(System::State& state, std::unique_lock<std::mutex>& hold)
        {
            bool freed = false;
            for (Stream** link = &state.streams; *link != nullptr;)
            {
                Stream* stream = *link;
                if (!stream->orphaned || stream->busy)
                {
                    link = &stream->next;
                    continue;
                }
                *link = stream->next;
                // The stream is already unlinked, so nobody can find it in the list while the lock
                // is released for the slow clean-up.
                hold.unlock();
                FreeDecoderStream(stream);
                hold.lock();
                link = &state.streams;  // the list may have changed meanwhile
                freed = true;
            }
            if (freed)
                state.callbackDone.notify_all();
        }

        // The thread's body. It holds the kit lock except while it opens, fills or decodes a
        // stream, and the busy flag protects that stream meanwhile. Results are stored after
        // locking again, so code waiting on callbackDone sees them complete.
        void RunStreams(System::State* state)
        {
            std::unique_lock<std::mutex> hold(state->lock);
            while (!state->streamerStopping)
            {
                FreeOrphans(*state, hold);
                // Together with streamPasses at the end, this lets WaitForStreamPass tell a pass
                // already under way from a later one.
                ++state->streamPassStarts;
                bool worked = false;
                for (Stream* stream = state->streams; stream != nullptr; stream = stream->next)
                {
                    // A stream whose open failed waits for its closing and is never decoded.
                    if (stream->closing || stream->busy || stream->orphaned || (stream->fillOnce && !stream->openPending) ||
                        (!stream->openPending && stream->openResult != kOk))
                        continue;
                    // While this is set CloseStream does not unlink or free the stream, so its
                    // next pointer is still valid after the unlocked part.
                    stream->busy = true;
                    hold.unlock();
                    if (stream->fillOnce)
                    {
                        Sound& sound = *stream->sound;
                        // The callback writes straight into the sample in chunks: 2500 frames with
                        // a chunk of 1024 arrive as 1024, 1024 and 452.
                        for (unsigned int at = 0; at < sound.m_Frames; at += stream->fillChunk)
                        {
                            const unsigned int frames = sound.m_Frames - at < stream->fillChunk ? sound.m_Frames - at : stream->fillChunk;
                            stream->pcmRead(&sound, sound.m_Data + size_t(at) * stream->frameBytes, frames * stream->frameBytes);
                        }
                        ZeroNonFinite(sound.m_Data, sound.m_Bytes, sound.m_Format);
                        hold.lock();
                        stream->openResult = kOk;
                        stream->openPending = false;
                    }
                    else if (stream->openPending)
                    {
                        const Result opened = OpenDecoder(*stream, stream->sound->m_Type, stream->sound->m_Mode);
                        // Fills the ring before the open is reported, so a new stream usually has
                        // audio ready when it is first played.
                        if (opened == kOk)
                            Refill(*state, *stream);
                        hold.lock();
                        stream->openResult = opened;
                        stream->openPending = false;
                    }
                    else
                    {
                        Refill(*state, *stream);
                        hold.lock();
                    }
                    stream->busy = false;
                    // Wakes OpenStream and FillUserSample, which wait for the open, and
                    // CloseStream, which waits for busy to clear.
                    state->callbackDone.notify_all();
                    worked = true;
                }
                (void)worked;
                ++state->streamPasses;
                state->callbackDone.notify_all();
                // Gives up the lock while it sleeps. The 5 ms limit brings back streams whose
                // source was not ready, for which nobody sends a wake.
                state->streamWake.wait_for(hold, std::chrono::milliseconds(5));
            }
        }
    }

    namespace
    {
        void StartStreamThread(System::State& state)
        {
            // The thread starts with the first stream that needs it. After StopStreamThread has
            // joined it, it is no longer joinable and can be started anew.
            if (!state.streamer.joinable())
            {
                state.streamerStopping = false;
                state.streamer = std::thread(RunStreams, &state);
                state.streamerId = state.streamer.get_id();
            }
        }
    }

    // Needs the kit lock in hold, which it releases while it waits. It prepares the source here,
    // leaves the opening of the decoder to the stream thread and returns with that result. On
    // failure CloseStream frees all that was attached to the sound, but not the sound.
    Result OpenStream(System* system, Sound* sound, const void* nameOrData, Mode mode, const CreateSoundInfo* info,
                      std::unique_lock<std::mutex>& hold)
    {
        System::State& state = *system->m_State;
        Stream* stream = KitNew<Stream>(kMemoryStreamDecode);
        if (stream == nullptr)
            return kErrMemory;
        stream->sound = sound;
        StreamSource& source = stream->source;
        Result result = kOk;
        if ((mode & FMOD_OPENUSER) != 0)
        {
            stream->kind = Kind::User;
            if (info == nullptr || info->channels < 1 || info->channels > kMaxInputChannels || info->defaultFrequency <= 0 ||
                BytesPerSampleOf(info->format) == 0 || info->length == 0)
                result = kErrInvalidParam;
            else
            {
                sound->m_Channels = info->channels;
                sound->m_Format = info->format;
                sound->m_Frequency = float(info->defaultFrequency);
                stream->frameBytes = unsigned(info->channels * BytesPerSampleOf(info->format));
                // The length is given in bytes: 44100 bytes of 4-byte frames are 11025 frames.
                stream->totalFrames = info->length / stream->frameBytes;
                stream->pcmRead = info->pcmReadCallback;
                stream->pcmSetPosition = info->pcmSetPosCallback;
                if (stream->totalFrames == 0)
                    result = kErrFormat;
            }
        }
        else if ((mode & (FMOD_OPENMEMORY | FMOD_OPENMEMORY_POINT)) != 0)
        {
            // A memory block carries no size of its own, so the info with its length is required.
            if (info == nullptr || info->length == 0)
                result = kErrInvalidParam;
            else if ((mode & FMOD_OPENMEMORY_POINT) != 0)
                source.memory = static_cast<const unsigned char*>(nameOrData);
            else
            {
                // Copied, so the caller may release its block after the call. With
                // FMOD_OPENMEMORY_POINT the block is used in place and has to stay until the
                // stream is closed.
                source.owned = static_cast<unsigned char*>(KitAlloc(info->length, kMemoryStreamFile));
                if (source.owned == nullptr)
                    result = kErrMemory;
                else
                    std::memcpy(source.owned, nameOrData, info->length);
                source.memory = source.owned;
            }
            source.memorySize = info != nullptr ? info->length : 0;
            source.size = source.memorySize;
        }
        else if (info != nullptr && info->fileOpen != nullptr && info->fileRead != nullptr)
        {
            source.user = info;  // read only while createSound waits for the open
            source.open = info->fileOpen;
            source.close = info->fileClose;
            source.read = info->fileRead;
            source.seek = info->fileSeek;
            source.name = nameOrData;
            source.unicode = (mode & FMOD_UNICODE) != 0;
        }
        else
        {
            char path[4096];
            result = PathOf(nameOrData, mode, path, sizeof(path));
            if (result == kOk)
            {
                source.file = std::fopen(path, "rb");
                if (source.file == nullptr)
                    result = kErrFileNotFound;
            }
            if (result == kOk)
            {
                // Stays -1 if seeking to the end fails, and the check below turns that into
                // kErrFileBad.
                long size = -1;
                if (std::fseek(source.file, 0, SEEK_END) == 0)
                    size = std::ftell(source.file);
                source.fileOffset = info != nullptr ? info->fileOffset : 0;
                if (size < 0 || uint64_t(size) < source.fileOffset)
                    result = kErrFileBad;
                else
                {
                    // The size counts from the offset: a 10000-byte file with offset 1000 has
                    // 9000. A given length of 4000 narrows that, while 9500 does not fit and
                    // fails.
                    source.size = uint64_t(size) - source.fileOffset;
                    if (info != nullptr && info->length != 0)
                    {
                        if (info->length > source.size)
                            result = kErrFileBad;
                        else
                            source.size = info->length;
                    }
                }
                source.bufferSize = state.streamBufferSize;
                source.buffer = static_cast<unsigned char*>(KitAlloc(source.bufferSize, kMemoryStreamFile));
                if (result == kOk && source.buffer == nullptr)
                    result = kErrMemory;
            }
        }
        // The ring, in the largest frame there can be; the mixer reads it as the sound's data.
        sound->m_Data = static_cast<unsigned char*>(KitAlloc(size_t(kRingFrames) * kMaxInputChannels * 4, kMemoryStreamDecode));
        if (result == kOk && sound->m_Data == nullptr)
            result = kErrMemory;
        sound->m_Type = stream->kind == Kind::User ? kTypeUser : (info != nullptr ? info->suggestedType : kTypeUnknown);
        sound->m_Mode = mode;
        // Linked before the check below so that CloseStream can find the stream and free
        // everything gathered so far.
        sound->m_Stream = stream;
        stream->ring = sound->m_Data;
        if (result != kOk)
        {
            CloseStream(state, sound, hold);
            return result;
        }
        StartStreamThread(state);
        // The list belongs to the kit lock. From here on the stream thread may pick the stream up
        // as soon as the lock is released.
        stream->next = state.streams;
        state.streams = stream;
        state.streamWake.notify_all();
        // The wait releases the lock, which the stream thread needs to begin. File and PCM
        // callbacks may run during it.
        state.callbackDone.wait(hold, [&] { return !stream->openPending; });
        // The info belongs to the caller and may be gone after this function returns.
        source.user = nullptr;
        if (stream->openResult != kOk)
        {
            // Copied out first, because CloseStream deletes the stream that holds it.
            const Result failed = stream->openResult;
            CloseStream(state, sound, hold);
            return failed;
        }
        // For a stream, m_Frames and m_Bytes describe the ring. The sound's real length is in
        // m_StreamFrames, where 0 means unknown.
        sound->m_Frames = kRingFrames;
        sound->m_BytesPerSample = BytesPerSampleOf(sound->m_Format);
        sound->m_Bytes = unsigned(kRingFrames * stream->frameBytes);
        sound->m_EncodedBytes = unsigned(source.size);
        sound->m_StreamFrames = unsigned(stream->totalFrames);
        return kOk;
    }

    // Needs the kit lock in hold and does nothing for a sound without a stream. It must not be
    // called from one of the stream's own callbacks, as busy stays set until that callback
    // returns.
    void CloseStream(System::State& state, Sound* sound, std::unique_lock<std::mutex>& hold)
    {
        Stream* stream = sound->m_Stream;
        if (stream == nullptr)
            return;
        // Set before the wait, so the stream thread does not begin another pass on this stream
        // while the lock is released.
        stream->closing = true;
        state.callbackDone.wait(hold, [&] { return !stream->busy; });
        // A stream that failed before it was listed is simply not found here.
        for (Stream** link = &state.streams; *link != nullptr; link = &(*link)->next)
            if (*link == stream)
            {
                *link = stream->next;
                break;
            }
        CloseDecoder(*stream);
        StreamSource& source = stream->source;
        if (source.opened && source.close != nullptr)
            source.close(source.handle, source.userData);
        if (source.file != nullptr)
            std::fclose(source.file);
        KitFree(source.buffer, kMemoryStreamFile);
        KitFree(source.owned, kMemoryStreamFile);
        // This is the ring as well, so stream->ring must not be freed a second time.
        KitFree(sound->m_Data, kMemoryStreamDecode);
        sound->m_Data = nullptr;
        sound->m_Stream = nullptr;
        KitDelete(stream, kMemoryStreamDecode);
    }

    // Fills a sample through its callback on the stream thread, using a temporary stream. Unlike
    // OpenStream it takes the kit lock itself, so the caller must not hold it. The samples go to
    // the sound's own memory and outlive the stream.
    Result FillUserSample(System* system, Sound* sound, const CreateSoundInfo& info)
    {
        System::State& state = *system->m_State;
        Stream* stream = KitNew<Stream>(kMemoryStreamDecode);
        if (stream == nullptr)
            return kErrMemory;
        stream->sound = sound;
        stream->kind = Kind::User;
        stream->fillOnce = true;
        stream->pcmRead = info.pcmReadCallback;
        stream->frameBytes = unsigned(sound->m_Channels * sound->m_BytesPerSample);
        stream->fillChunk = info.decodeBufferSize != 0 ? info.decodeBufferSize : 1024u;
        std::unique_lock<std::mutex> hold(state.lock);
        StartStreamThread(state);
        stream->next = state.streams;
        state.streams = stream;
        state.streamWake.notify_all();
        // Also waits for busy to clear, because the stream is deleted right after.
        state.callbackDone.wait(hold, [&] { return !stream->openPending && !stream->busy; });
        for (Stream** link = &state.streams; *link != nullptr; link = &(*link)->next)
            if (*link == stream)
            {
                *link = stream->next;
                break;
            }
        KitDelete(stream, kMemoryStreamDecode);
        return kOk;
    }

    // Waits until the stream thread has gone over its streams once more. Returns at once when no
    // unpaused channel plays a stream or no thread runs.
    void WaitForStreamPass(System::State& state, std::unique_lock<std::mutex>& hold)
    {
        bool playing = false;
        for (int i = 0; i < state.maxChannels && !playing; ++i)
            playing = state.channels[i].inUse && !state.channels[i].paused && StreamOf(state.channels[i]) != nullptr;
        if (!playing || !state.streamer.joinable())
            return;
        // A pass already running may have gone by the stream in question. If pass 7 is under way,
        // starts is 7 and the target 8, so the wait ends after pass 8.
        const uint64_t target = state.streamPassStarts + 1;  // a pass that starts after this
        state.streamWake.notify_all();
        state.callbackDone.wait(hold, [&] { return state.streamPasses >= target || state.streamerStopping; });
    }

    // The caller must not hold the kit lock: the flag is set under it, and the thread needs it to
    // finish. The streams stay in the list.
    void StopStreamThread(System::State& state)
    {
        {
            std::lock_guard<std::mutex> hold(state.lock);
            state.streamerStopping = true;
        }
        state.streamWake.notify_all();
        if (state.streamer.joinable())
            state.streamer.join();
    }

    Stream* StreamOf(const ChannelSlot& slot)
    {
        // A channel's own decoder comes before the stream of its sound. A plain sample has neither
        // and gives null.
        if (slot.stream != nullptr)
            return slot.stream;
        return slot.sound != nullptr ? slot.sound->m_Stream : nullptr;
    }

    void RestartStream(System::State& state, Stream& stream)
    {
        // Opening has already decoded the beginning, so the first play can use the ring as it is;
        // later plays need a seek to 0.
        if (stream.fresh)
        {
            stream.fresh = false;
            return;  // its ring already starts at the sound's start
        }
        SeekStream(state, stream, 0);
    }

    void SeekStream(System::State& state, Stream& stream, uint64_t frame)
    {
        stream.fresh = false;
        // Set before the request. The other way round, the stream thread could serve the seek and
        // clear the flag first, and setting it afterwards would leave the mixer silent.
        stream.seeking.store(true);
        stream.seekRequest.store(int64_t(frame), std::memory_order_release);
        state.streamWake.notify_all();
    }

    void SetStreamLoop(System::State& state, Stream& stream, bool loop)
    {
        // Nothing needs adjusting when the setting stays the same.
        if (stream.loop.exchange(loop) == loop)
            return;
        const uint64_t end = stream.endAt.load(std::memory_order_acquire);
        if (loop)
        {
            // An end already decoded or cut is lifted: the stream thread goes on (from the start when the
            // decoder is at its end).
            if (end != kNoEnd)
            {
                stream.endAt.store(kNoEnd, std::memory_order_release);
                state.streamWake.notify_all();
            }
            return;
        }
        // The ring may already hold further loops: the channel ends at the first start of one after what
        // it has read.
        const uint64_t total = stream.totalFrames;
        const uint64_t read = stream.consumed.load(std::memory_order_acquire);
        // No cut is needed if no loop start lies ahead of the mixer: the decoder then meets the
        // end with looping off and sets endAt itself. An end that is already set stays.
        if (stream.lastWrap == kNoEnd || total == 0 || read >= stream.lastWrap || end != kNoEnd)
            return;
        const uint64_t ahead = stream.lastWrap - read;
        // Goes back from the last loop start in whole lengths to the first one after read. With a
        // length of 1000, lastWrap 5000 and read 2500, ahead is 2500, two lengths come off, and
        // the cut is 3000. The -1 keeps the cut above read: from 3000 it gives 4000.
        const uint64_t cut = stream.lastWrap - (ahead - 1) / total * total;
        stream.endAt.store(cut, std::memory_order_release);
    }

    // Turns a running stream position into a frame of the sound. It counts from the last seek, and
    // the remainder removes the loops: a segment that began at frame 200 with 2050 frames played
    // and a length of 1000 gives 250.
    uint64_t StreamPosition(const Stream& stream, double position)
    {
        const double offset = position - double(stream.segmentStart);
        // A channel that has not jumped yet may still stand before the segment; it reports the
        // segment's start.
        uint64_t frame = stream.segmentDecoderStart + (offset > 0 ? uint64_t(offset) : 0);
        if (stream.totalFrames != 0)
            frame %= stream.totalFrames;
        return frame;
    }

    namespace
    {
        // The encoded bytes are borrowed, so the sound must outlive every decoder made here;
        // WaitForChannelDecoders lets a caller wait for that.
        Stream* NewMemoryDecoder(Sound* sound)
        {
            Stream* stream = KitNew<Stream>(kMemoryStreamDecode);
            if (stream == nullptr)
                return nullptr;
            stream->sound = sound;
            stream->source.memory = sound->m_Encoded;
            stream->source.memorySize = sound->m_EncodedBytes;
            stream->source.size = sound->m_EncodedBytes;
            return stream;
        }
    }

    // Opens a decoder on the calling thread just to learn the format and length of a compressed
    // sample, then frees it. Playback gets decoders of its own from OpenChannelDecoder.
    Result ProbeCompressed(Sound* sound)
    {
        Stream* stream = NewMemoryDecoder(sound);
        if (stream == nullptr)
            return kErrMemory;
        const Result opened = OpenDecoder(*stream, sound->m_Type, sound->m_Mode);
        if (opened == kOk)
        {
            sound->m_BytesPerSample = BytesPerSampleOf(sound->m_Format);
            sound->m_Frames = unsigned(stream->totalFrames);
            // The size the sample would have when decoded, at two bytes per channel.
            sound->m_Bytes = unsigned(stream->totalFrames * uint64_t(sound->m_Channels) * 2);
            if (stream->totalFrames == 0)
            {
                FreeDecoderStream(stream);
                return kErrFormat;
            }
        }
        FreeDecoderStream(stream);
        return opened;
    }

    // Runs on the calling thread and returns a decoder that is not listed yet. It has to go on to
    // StartChannelDecoder or be given back with DiscardChannelDecoder. Null means no memory or a
    // failed open.
    Stream* OpenChannelDecoder(System::State&, Sound* sound)
    {
        Stream* stream = NewMemoryDecoder(sound);
        if (stream == nullptr)
            return nullptr;
        stream->channelOwned = true;
        stream->ring = static_cast<unsigned char*>(KitAlloc(size_t(kRingFrames) * kMaxInputChannels * 4, kMemoryStreamDecode));
        if (stream->ring == nullptr || OpenDecoder(*stream, sound->m_Type, sound->m_Mode) != kOk)
        {
            FreeDecoderStream(stream);
            return nullptr;
        }
        // The decoder is open already, so the stream thread goes straight to filling the ring.
        stream->openPending = false;
        return stream;
    }

    // Once listed, the decoder is shared with the stream thread and is given up through
    // OrphanChannelDecoder.
    void StartChannelDecoder(System::State& state, Stream* stream)
    {
        StartStreamThread(state);
        stream->next = state.streams;
        state.streams = stream;
        state.streamWake.notify_all();
    }

    // Frees at once and does not unlink, so it suits only a decoder that was not started.
    void DiscardChannelDecoder(Stream* stream) { FreeDecoderStream(stream); }

    // Only marks it. The stream thread may be decoding into the ring, so FreeOrphans releases it
    // later, when it is not busy.
    void OrphanChannelDecoder(Stream* stream) { stream->orphaned = true; }

    bool WaitForChannelDecoders(System::State& state, const Sound* sound, std::unique_lock<std::mutex>& hold)
    {
        return WaitForCallbacks(state, hold, [&] {
            // Orphans still in the list count too, since they read the sound's encoded bytes until
            // they are freed.
            for (const Stream* stream = state.streams; stream != nullptr; stream = stream->next)
                if (stream->channelOwned && stream->sound == sound)
                    return false;
            return true;
        });
    }

    // Takes no lock and ignores busy, so the stream thread must have ended first. It empties the
    // list and frees the channel decoders whether orphaned or not; streams of sounds are just
    // unlinked, as CloseStream frees those.
    void FreeOrphanedDecoders(System::State& state)
    {
        while (state.streams != nullptr)
        {
            Stream* stream = state.streams;
            state.streams = stream->next;
            if (stream->channelOwned)
                FreeDecoderStream(stream);
        }
    }

    // Adds one block of the stream to the interleaved stereo target and returns true when the
    // channel has ended. False also covers silence while data is missing or a seek is under way.
    // It reads the ring but does not decode, so a slow source cannot hold up the mix.
    bool MixStream(System::State& state, ChannelSlot& slot, float left, float right, double rateFactor, float* target)
    {
        const Sound& sound = *slot.sound;
        Stream* owned = StreamOf(slot);
        if (owned == nullptr)
            return false;
        Stream& stream = *owned;
        if (stream.seeking.load(std::memory_order_acquire))
            return false;  // silent until the stream thread has moved
        if (stream.jumpPending)
        {
            // Moves the channel to the segment that Refill opened for the last seek; the old
            // frames between are skipped.
            slot.position = double(stream.segmentStart);
            stream.jumpPending = false;
        }
        // Read once for the whole block. Frames that arrive during the loop are picked up in the
        // next one.
        const uint64_t written = stream.written.load(std::memory_order_acquire);
        const uint64_t end = stream.endAt.load(std::memory_order_acquire);
        // Stream frames per output frame: a sound at half the output rate with a factor of 1 moves
        // by 0.5.
        const double step = double(slot.frequency) / double(kOutputRate) * rateFactor;
        const bool stereo = sound.m_Channels >= 2;
        bool ended = false;
        for (unsigned int i = 0; i < state.dspLength; ++i)
        {
            const uint64_t now = state.clock + i;
            // Delays are compared with the running output clock, where 0 means not set. The end is
            // exclusive, so a block can stop in its middle.
            if (slot.delayEnd != 0 && now >= slot.delayEnd)
            {
                ended = true;
                break;
            }
            // Leaves silence without moving the position, so the sound starts with its first frame
            // when the delay is over.
            if (slot.delayStart != 0 && now < slot.delayStart)
                continue;
            const uint64_t k = uint64_t(slot.position);
            if (k >= end)
            {
                ended = true;
                break;
            }
            const float frac = float(slot.position - double(k));
            // Position 10.25 needs frames 10 and 11, so it also waits for the second, unless the
            // stream ends at 11.
            if (k >= written || (frac != 0.0f && k + 1 >= written && k + 1 < end))
                break;  // the stream thread has not caught up: silence, the position kept
            for (int c = 0; c < (stereo ? 2 : 1); ++c)
            {
                const float s0 = SampleOf(stream.ring, sound.m_Format, sound.m_Channels, unsigned(k % kRingFrames), c);
                // Past the end the next sample counts as 0; the slot there could hold an old
                // frame.
                const float s1 = frac == 0.0f || k + 1 >= end
                                     ? 0.0f
                                     : SampleOf(stream.ring, sound.m_Format, sound.m_Channels, unsigned((k + 1) % kRingFrames), c);
                // Linear interpolation: at 10.25 the result is frame 10 plus a quarter of the step
                // to frame 11.
                const float v = s0 + (s1 - s0) * frac;
                // Stereo applies one gain per side, while mono feeds its one channel to both. Of a
                // sound with more channels only the first two are heard.
                if (stereo)
                    target[2 * i + size_t(c)] += v * (c == 0 ? left : right);
                else
                {
                    target[2 * i] += v * left;
                    target[2 * i + 1] += v * right;
                }
            }
            slot.position += step;
        }
        // Reported after the loop, so Refill cannot overwrite frames that this block was still
        // reading. The frame at the new position stays protected for the next block.
        stream.consumed.store(uint64_t(slot.position), std::memory_order_release);
        state.streamWake.notify_all();
        return ended;
    }
}
