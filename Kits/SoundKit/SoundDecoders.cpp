// The kit's decoders: WAV and AIFF by our own readers, MPEG by libmpg123, Ogg Vorbis by libvorbisfile and
// tracker modules by libopenmpt, each into PCM in kit sample memory.

#include <libopenmpt/libopenmpt.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <mutex>

#include "Kits/SoundKit/SoundKitState.h"

namespace FMOD
{
    namespace
    {
        // The WAV, AIFF and Vorbis readers refuse a channel count above this. The MPEG reader
        // doesn't need the test because it lets the library deliver only mono or stereo.
        constexpr unsigned int kMaxChannels = kMaxInputChannels;
        constexpr size_t kMaxDecodedBytes = size_t(1) << 31;  // what a sound's byte count can hold

        // Each byte is widened to uint32_t before its shift. Otherwise a top byte of 0x80 or more
        // would be shifted into the sign bit of an int.
        uint32_t Le32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
        uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
        uint32_t Be32(const unsigned char* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]); }
        uint16_t Be16(const unsigned char* p) { return uint16_t(p[0] << 8 | p[1]); }

        // PCM growing in kit sample memory.
        struct Growing
        {
            // The struct has no destructor, so whoever fills it must either call Free or pass it
            // to Finish. On success Finish hands this pointer to the result.
            unsigned char* data = nullptr;
            // Bytes that hold real samples. Reserve never moves this: the caller adds what it
            // wrote, so space reserved but left unfilled doesn't count.
            size_t size = 0;
            size_t capacity = 0;
            // Stays set once a reservation is refused, even after Free. A decode loop can
            // therefore just stop, and Finish still learns that memory was the reason.
            bool failed = false;

            // Returns room for at least that many bytes after the filled part, or null. Growing
            // moves the block, so a pointer from an earlier call is stale after the next one.
            unsigned char* Reserve(size_t more)
            {
                if (failed)
                    return nullptr;
                if (size + more > kMaxDecodedBytes)
                {
                    failed = true;
                    return nullptr;
                }
                if (size + more > capacity)
                {
                    // Doubling keeps the number of copies small. From empty, a request for 200000
                    // bytes steps through 65536 and 131072 to 262144.
                    size_t next = capacity == 0 ? 65536 : capacity * 2;
                    while (next < size + more)
                        next *= 2;
                    if (next > kMaxDecodedBytes)
                        next = kMaxDecodedBytes;
                    // The old block is kept until the new one exists and is filled. A failed
                    // allocation thus leaves data valid for Free, and a growth step needs room for
                    // both blocks at once.
                    unsigned char* grown = static_cast<unsigned char*>(KitAlloc(next, kMemorySampleData));
                    if (grown == nullptr)
                    {
                        failed = true;
                        return nullptr;
                    }
                    // Before the first allocation data is null and size is 0, and memcpy must not
                    // be given a null source.
                    if (size > 0)
                        std::memcpy(grown, data, size);
                    KitFree(data, kMemorySampleData);
                    data = grown;
                    capacity = next;
                }
                return data + size;
            }
            void Free()
            {
                KitFree(data, kMemorySampleData);
                data = nullptr;
                size = capacity = 0;
            }
        };

        // The common end of the readers: turns filled memory into a result, or frees it and says
        // why not. After kOk the memory belongs to out, and the caller must not free it through
        // pcm.
        Result Finish(Growing& pcm, int channels, int rate, SoundFormat format, SoundType type, DecodedPcm* out)
        {
            const size_t frameBytes = size_t(channels) * size_t(BytesPerSampleOf(format));
            if (pcm.failed)
            {
                pcm.Free();
                return kErrMemory;
            }
            // A trailing partial frame is dropped: 10 bytes of 16-bit stereo make 2 frames and 8
            // bytes. A format without a sample width gives 0 frames instead of a division by zero.
            const size_t frames = frameBytes == 0 ? 0 : pcm.size / frameBytes;
            if (frames == 0)
            {
                pcm.Free();
                return kErrFormat;
            }
            out->data = pcm.data;
            // The cast can't lose anything, because Reserve stops at 2^31 bytes and an unsigned
            // int of 32 bits holds that.
            out->bytes = unsigned(frames * frameBytes);
            out->frames = unsigned(frames);
            out->channels = channels;
            out->rate = rate;
            out->format = format;
            out->type = type;
            return kOk;
        }

        // Maps a header's bit depth to a kit format. Float is accepted at 32 bits only, and
        // kFormatNone makes both header parsers refuse the file.
        SoundFormat PcmFormat(int bits, bool floating)
        {
            if (floating)
                return bits == 32 ? kFormatPcmFloat : kFormatNone;
            switch (bits)
            {
                case 8: return kFormatPcm8;
                case 16: return kFormatPcm16;
                case 24: return kFormatPcm24;
                case 32: return kFormatPcm32;
                default: return kFormatNone;
            }
        }

        // Copies whole frames of stored samples into kit memory: 8-bit made signed, big-endian swapped.
        Result CopyFrames(const unsigned char* data, size_t bytes, int channels, int rate, SoundFormat format, bool bigEndian,
                          bool unsigned8, SoundType type, DecodedPcm* out)
        {
            const int width = BytesPerSampleOf(format);
            const size_t frameBytes = size_t(channels) * size_t(width);
            // The division needs a non-zero frame size, which the parsers ensure by refusing
            // kFormatNone and a channel count below 1.
            const size_t frames = bytes / frameBytes;
            if (frames == 0 || frames * frameBytes > kMaxDecodedBytes)
                return kErrFormat;
            Growing pcm;
            unsigned char* to = pcm.Reserve(frames * frameBytes);
            // This is the first reservation, so a refusal leaves nothing to free.
            if (to == nullptr)
                return kErrMemory;
            const size_t count = frames * frameBytes;
            // Single bytes have no byte order, so 8-bit data takes the plain copy even when the
            // file is big-endian.
            if (!bigEndian || width == 1)
                std::memcpy(to, data, count);
            else
                for (size_t i = 0; i < count; i += size_t(width))
                    for (int b = 0; b < width; ++b)
                        to[i + size_t(b)] = data[i + size_t(width - 1 - b)];
            // Flipping the top bit moves the middle of the range from 128 to 0: 0x80 (silence)
            // becomes 0, 0x00 becomes -128 and 0xFF becomes 127.
            if (width == 1 && unsigned8)
                for (size_t i = 0; i < count; ++i)
                    to[i] = static_cast<unsigned char>(to[i] ^ 0x80);
            // Must follow the byte swap, since a float can only be judged in the machine's own
            // order.
            ZeroNonFinite(to, count, format);
            pcm.size = count;
            return Finish(pcm, channels, rate, format, type, out);
        }

        // ---- WAV ---------------------------------------------------------------------------------------

        Result ParseWav(const unsigned char* bytes, size_t size, size_t total, PcmLayout* out)
        {
            // Finds the samples without copying them. size is what can be read at bytes, total the
            // length of the whole file; total must not be smaller than size, or the subtraction
            // for the data chunk would wrap. The layout may reach past size when only the start of
            // the file is at hand.
            if (size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
                return kErrFormat;
            // The RIFF size may claim more than is there: the chunks are read from what is.
            size_t end = size_t(Le32(bytes + 4)) + 8;
            if (end > size)
                end = size;
            int channels = 0;
            int rate = 0;
            SoundFormat format = kFormatNone;
            bool haveFormat = false;
            size_t at = 12;
            while (at + 8 <= end)
            {
                const unsigned char* chunk = bytes + at;
                const size_t length = Le32(chunk + 4);
                const size_t body = at + 8;
                // The loop condition guarantees that body is not beyond end, so this can't wrap.
                const size_t available = end - body;
                if (std::memcmp(chunk, "fmt ", 4) == 0)
                {
                    if (length < 16 || length > available)
                        return kErrFormat;
                    unsigned int tag = Le16(chunk + 8);
                    channels = Le16(chunk + 10);
                    // A rate too big for an int becomes 0 here, and the check below then refuses
                    // it.
                    rate = int(Le32(chunk + 12) > 0x7FFFFFFF ? 0 : Le32(chunk + 12));
                    const unsigned int blockAlign = Le16(chunk + 20);
                    const int bits = Le16(chunk + 22);
                    if (tag == 0xFFFE)
                    {
                        // The extensible form keeps its real format tag 24 bytes into the chunk
                        // body, so the longer body must be there before it is read.
                        if (length < 40)
                            return kErrFormat;
                        tag = Le16(chunk + 8 + 24);  // the sub-format GUID's first two bytes
                    }
                    if (tag != 1 && tag != 3)
                        return kErrFormat;
                    format = PcmFormat(bits, tag == 3);
                    // The block size must match tightly packed samples: 16-bit stereo needs 4,
                    // 24-bit mono needs 3. Samples padded into wider containers, such as 24 bits
                    // in 4 bytes, are refused because the copy steps by the sample width.
                    if (format == kFormatNone || channels < 1 || unsigned(channels) > kMaxChannels || rate <= 0 ||
                        blockAlign != unsigned(channels * BytesPerSampleOf(format)))
                        return kErrFormat;
                    haveFormat = true;
                }
                else if (std::memcmp(chunk, "data", 4) == 0)
                {
                    // The format has to come first, since the layout is written and the search
                    // ends at the first data chunk.
                    if (!haveFormat)
                        return kErrFormat;
                    // A data chunk cut short ends where the file does.
                    const size_t there = total - body;
                    *out = PcmLayout{ body, length < there ? length : there, channels, rate, format, false,
                                      format == kFormatPcm8, kTypeWav };
                    return kOk;
                }
                if (length > available)
                    return kErrFormat;
                // Chunks start at even offsets, so an odd length is followed by a pad byte that it
                // doesn't count. A body at 44 with length 5 puts the next chunk at 50.
                at = body + length + (length & 1);
            }
            return kErrFormat;
        }

        // ---- AIFF --------------------------------------------------------------------------------------

        // The 80-bit extended float of a COMM chunk's sample rate; 0 when it is not a usable rate.
        int ExtendedRate(const unsigned char* p)
        {
            // Removes the exponent bias of 16383 and another 63, because the mantissa is read
            // below as a whole 64-bit number, not as a fraction with one leading digit. For 44100
            // the first two bytes are 0x400E, which gives -48, and the mantissa 0xAC44 shifted up
            // by 48 bits scales back to 44100.
            const int exponent = ((p[0] & 0x7F) << 8 | p[1]) - 16383 - 63;
            uint64_t mantissa = 0;
            for (int i = 0; i < 8; ++i)
                mantissa = mantissa << 8 | p[2 + i];
            // Negative and zero values are out, and so are exponents that would put a normalised
            // value below 1 or beyond 64 bits. This also keeps ldexp to a small range.
            if ((p[0] & 0x80) != 0 || mantissa == 0 || exponent > 0 || exponent < -63)
                return 0;
            const double rate = std::ldexp(double(mantissa), exponent);
            return rate >= 1.0 && rate <= 1.0e6 ? int(std::lround(rate)) : 0;
        }

        // Works like the WAV parser with the same meaning of size and total, but COMM and SSND may
        // come in either order as long as the chunks before the last one needed are complete.
        Result ParseAiff(const unsigned char* bytes, size_t size, size_t total, PcmLayout* out)
        {
            if (size < 12 || std::memcmp(bytes, "FORM", 4) != 0)
                return kErrFormat;
            const bool compressed = std::memcmp(bytes + 8, "AIFC", 4) == 0;
            if (!compressed && std::memcmp(bytes + 8, "AIFF", 4) != 0)
                return kErrFormat;
            size_t end = size_t(Be32(bytes + 4)) + 8;
            if (end > size)
                end = size;
            int channels = 0;
            int rate = 0;
            uint32_t frames = 0;
            SoundFormat format = kFormatNone;
            bool bigEndian = true;
            bool haveCommon = false;
            const unsigned char* sound = nullptr;
            size_t soundBytes = 0;
            size_t at = 12;
            while (at + 8 <= end)
            {
                const unsigned char* chunk = bytes + at;
                const size_t length = Be32(chunk + 4);
                const size_t body = at + 8;
                const size_t available = end - body;
                if (std::memcmp(chunk, "COMM", 4) == 0)
                {
                    // The plain COMM body is 18 bytes. The AIFC form adds a four-byte compression
                    // code right after them, hence 22.
                    if (length < 18 || length > available || (compressed && length < 22))
                        return kErrFormat;
                    channels = Be16(chunk + 8);
                    frames = Be32(chunk + 10);
                    const int bits = Be16(chunk + 14);
                    rate = ExtendedRate(chunk + 16);
                    bool floating = false;
                    if (compressed)
                    {
                        const unsigned char* kind = chunk + 26;
                        // This code marks PCM stored low byte first. The float codes and NONE
                        // leave the big-endian default in place.
                        if (std::memcmp(kind, "sowt", 4) == 0)
                            bigEndian = false;
                        else if (std::memcmp(kind, "fl32", 4) == 0 || std::memcmp(kind, "FL32", 4) == 0)
                            floating = true;
                        else if (std::memcmp(kind, "NONE", 4) != 0)
                            return kErrFormat;
                    }
                    // The float codes still depend on the header's bit depth: anything but 32
                    // gives kFormatNone and is refused.
                    format = PcmFormat(bits, floating);
                    if (format == kFormatNone || channels < 1 || unsigned(channels) > kMaxChannels || rate == 0)
                        return kErrFormat;
                    haveCommon = true;
                }
                else if (std::memcmp(chunk, "SSND", 4) == 0)
                {
                    // Both tests are needed for the subtraction of 8 below: the chunk must claim
                    // its offset and block size fields, and they must lie within the bytes at
                    // hand.
                    if (length < 8 || available < 8)
                        return kErrFormat;
                    const size_t offset = Be32(chunk + 8);
                    const size_t there = total - body;
                    // Limited by the whole file and not by the bytes at hand, so a header read
                    // from the start alone still reports the full sample length. The 8 removed are
                    // the two fields before the samples.
                    const size_t take = (length < there ? length : there) - 8;
                    if (offset > take)
                        return kErrFormat;
                    // Skips the 8-byte chunk header, the 8 bytes of fields and the offset that the
                    // chunk asks for.
                    sound = chunk + 16 + offset;
                    soundBytes = take - offset;
                    if (length > available)
                        break;  // cut short, or past the bytes read: its data goes on there
                }
                if (length > available)
                    return kErrFormat;
                at = body + length + (length & 1);
            }
            // Also reached when a cut-short SSND ended the loop. In that case COMM must already
            // have been read, as nothing after the sound data was looked at.
            if (!haveCommon || sound == nullptr)
                return kErrFormat;
            const size_t frameBytes = size_t(channels) * size_t(BytesPerSampleOf(format));
            // The frame count in COMM wins when it is smaller than the chunk: 100 frames of 16-bit
            // stereo limit 402 stored bytes to 400. A larger count doesn't extend the data. The
            // product is taken in 64 bits so that it can't overflow.
            if (uint64_t(frames) * frameBytes < soundBytes)
                soundBytes = size_t(frames) * frameBytes;
            *out = PcmLayout{ size_t(sound - bytes), soundBytes, channels, rate, format, bigEndian, false, kTypeAiff };
            return kOk;
        }

    }

    // Any type but AIFF goes to the WAV parser, whose signature check turns away foreign content.
    Result ParsePcm(const unsigned char* bytes, size_t size, size_t total, SoundType type, PcmLayout* out)
    {
        return type == kTypeAiff ? ParseAiff(bytes, size, total, out) : ParseWav(bytes, size, total, out);
    }

    namespace
    {
        Result ReadStored(const unsigned char* bytes, size_t size, SoundType type, DecodedPcm* out)
        {
            PcmLayout layout;
            // Here the whole file is in memory, so size serves as total too and the resulting
            // layout can't point beyond the buffer.
            const Result parsed = ParsePcm(bytes, size, size, type, &layout);
            if (parsed != kOk)
                return parsed;
            return CopyFrames(bytes + layout.offset, layout.bytes, layout.channels, layout.rate, layout.format, layout.bigEndian,
                              layout.unsigned8, layout.type, out);
        }

        // ---- MPEG --------------------------------------------------------------------------------------

        struct MemoryReader
        {
            // Borrowed, not owned. The reader sits on the decoding function's stack and must
            // outlive the library handle that reads through it.
            const unsigned char* bytes;
            size_t size;
            size_t at;
        };

        // Read callback for mpg123. It gives what is left when more is asked for, and 0 at the
        // end, which the library takes as end of file. at never exceeds size, so the subtraction
        // can't wrap.
        ssize_t MpegRead(void* handle, void* buffer, size_t count)
        {
            MemoryReader& reader = *static_cast<MemoryReader*>(handle);
            const size_t take = count < reader.size - reader.at ? count : reader.size - reader.at;
            std::memcpy(buffer, reader.bytes + reader.at, take);
            reader.at += take;
            return ssize_t(take);
        }

        // Seek callback with lseek's results: the new position, or -1 with the position unchanged.
        // Landing exactly on the end is allowed; any whence other than SEEK_SET and SEEK_CUR
        // counts from the end.
        off_t MpegSeek(void* handle, off_t offset, int whence)
        {
            MemoryReader& reader = *static_cast<MemoryReader*>(handle);
            off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? off_t(reader.at) : off_t(reader.size);
            const off_t target = base + offset;
            if (target < 0 || target > off_t(reader.size))
                return -1;
            reader.at = size_t(target);
            return target;
        }

        Result ReadMpeg(const unsigned char* bytes, size_t size, Mode mode, DecodedPcm* out)
        {
            static std::once_flag initialised;
            // Once per process, however many threads decode at the same time.
            std::call_once(initialised, [] { mpg123_init(); });
            int error = 0;
            mpg123_handle* handle = mpg123_new(nullptr, &error);
            if (handle == nullptr)
                return kErrMemory;
            MemoryReader reader{ bytes, size, 0 };
            // Stands for both a stream that can't be opened and one in which no format was ever
            // announced.
            Result result = kErrFormat;
            Growing pcm;
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
            // Clears the accepted formats, then allows just 16-bit output at the listed rates. The
            // library thus converts to the one sample format that Finish is told about below.
            mpg123_format_none(handle);
            for (long r : { 8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L })
                mpg123_format(handle, r, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
            // The callbacks must be installed before the handle is opened, because opening already
            // uses them.
            if (mpg123_replace_reader_handle(handle, MpegRead, MpegSeek, nullptr) == MPG123_OK &&
                mpg123_open_handle(handle, &reader) == MPG123_OK)
            {
                if ((mode & (FMOD_ACCURATETIME | FMOD_MPEGSEARCH)) != 0)
                    mpg123_scan(handle);
                bool ok = true;
                for (;;)
                {
                    unsigned char* to = pcm.Reserve(65536);
                    if (to == nullptr)
                    {
                        ok = false;
                        break;
                    }
                    size_t done = 0;
                    const int status = mpg123_read(handle, to, 65536, &done);
                    // Counted before the status is examined, since the last read of a stream can
                    // report its end and still deliver bytes.
                    pcm.size += done;
                    if (status == MPG123_NEW_FORMAT || status == MPG123_OK)
                    {
                        if (status == MPG123_NEW_FORMAT)
                        {
                            long newRate = 0;
                            int newChannels = 0;
                            mpg123_getformat(handle, &newRate, &newChannels, &encoding);
                            // channels is 0 until the first announcement, so only a later and
                            // different format ends the loop. One result can carry just one rate
                            // and channel count.
                            if (channels != 0 && (newRate != rate || newChannels != channels))
                                break;  // a stream that changes format mid-way ends there
                            rate = newRate;
                            channels = newChannels;
                        }
                        continue;
                    }
                    break;  // done, or damaged: what decoded stays
                }
                mpg123_close(handle);
                if (ok && channels > 0)
                    result = Finish(pcm, channels, int(rate), kFormatPcm16, kTypeMpeg, out);
                else if (!ok)
                    result = kErrMemory;
            }
            // Covers the paths that never reached Finish, such as a stream without any valid
            // frame, for which the first 65536 bytes were already reserved.
            if (result != kOk)
                pcm.Free();
            mpg123_delete(handle);
            return result;
        }

        // ---- Ogg Vorbis --------------------------------------------------------------------------------

        size_t OggRead(void* buffer, size_t size, size_t count, void* handle)
        {
            MemoryReader& reader = *static_cast<MemoryReader*>(handle);
            const size_t want = size * count;
            // The same clamping as in the MPEG callback, but by fread's convention: the result
            // counts whole items, not bytes, and an item size of 0 must not be divided by.
            const size_t take = want < reader.size - reader.at ? want : reader.size - reader.at;
            std::memcpy(buffer, reader.bytes + reader.at, take);
            reader.at += take;
            return size == 0 ? 0 : take / size;
        }

        int OggSeek(void* handle, ogg_int64_t offset, int whence)
        {
            // Shares the position logic and only changes the result, as vorbisfile expects fseek's
            // 0 or -1 instead of a position.
            return MpegSeek(handle, off_t(offset), whence) < 0 ? -1 : 0;
        }

        long OggTell(void* handle) { return long(static_cast<MemoryReader*>(handle)->at); }

        Result ReadVorbis(const unsigned char* bytes, size_t size, DecodedPcm* out)
        {
            MemoryReader reader{ bytes, size, 0 };
            OggVorbis_File file;
            // The null entry is the close callback: the memory belongs to the caller, so there is
            // nothing to close.
            const ov_callbacks callbacks{ OggRead, OggSeek, nullptr, OggTell };
            if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
                return kErrFormat;
            const vorbis_info* info = ov_info(&file, -1);
            if (info == nullptr || info->channels < 1 || unsigned(info->channels) > kMaxChannels || info->rate <= 0 ||
                info->rate > 1000000)
            {
                ov_clear(&file);
                return kErrFormat;
            }
            const int channels = info->channels;
            const int rate = int(info->rate);
            Growing pcm;
            for (;;)
            {
                unsigned char* to = pcm.Reserve(65536);
                if (to == nullptr)
                    break;
                int section = 0;
                // Asks for little-endian, 2-byte, signed samples, matching the kFormatPcm16 given
                // to Finish. A call may return far less than the room offered, so size grows by
                // what it reports.
                const long got = ov_read(&file, reinterpret_cast<char*>(to), 65536, 0, 2, 1, &section);
                // A gap in the data is reported as a negative value, so it has to be tested before
                // the general stop below. Decoding goes on after the gap.
                if (got == OV_HOLE)
                    continue;
                if (got <= 0)
                    break;
                // Checked before the bytes are counted: the block just read may already belong to
                // the next chained stream, and it is then left out.
                const vorbis_info* now = ov_info(&file, section);
                if (now == nullptr || now->channels != channels || now->rate != rate)
                    break;  // a chained stream of another format ends there
                pcm.size += size_t(got);
            }
            ov_clear(&file);
            // If the loop stopped on a refused reservation, Finish sees the failed flag, frees
            // what was decoded and returns kErrMemory.
            return Finish(pcm, channels, rate, kFormatPcm16, kTypeOggVorbis, out);
        }

        // ---- tracker modules ---------------------------------------------------------------------------

        SoundType TrackerType(const unsigned char* bytes, size_t size)
        {
            if (size >= 4 && std::memcmp(bytes, "IMPM", 4) == 0)
                return kTypeIt;
            if (size >= 17 && std::memcmp(bytes, "Extended Module: ", 17) == 0)
                return kTypeXm;
            // This signature lies at offset 44, so 48 bytes are needed to compare it.
            if (size >= 48 && std::memcmp(bytes + 44, "SCRM", 4) == 0)
                return kTypeS3m;
            if (size >= 1084)
            {
                const unsigned char* tag = bytes + 1080;
                // The tag after the module's header names the variant. The last two tests skip the
                // channel digits, so "6CHN" and "16CH" both match.
                if (std::memcmp(tag, "M.K.", 4) == 0 || std::memcmp(tag, "M!K!", 4) == 0 || std::memcmp(tag, "FLT4", 4) == 0 ||
                    std::memcmp(tag, "FLT8", 4) == 0 || std::memcmp(tag + 1, "CHN", 3) == 0 || std::memcmp(tag + 2, "CH", 2) == 0)
                    return kTypeMod;
            }
            return kTypeUnknown;
        }

        Result ReadTracker(const unsigned char* bytes, size_t size, SoundType type, DecodedPcm* out)
        {
            int error = 0;
            // A damaged module is the caller's error to report: the library says nothing itself.
            openmpt_module* module = openmpt_module_create_from_memory2(
                bytes, size, &openmpt_log_func_silent, nullptr, &openmpt_error_func_store, nullptr, &error, nullptr, nullptr);
            if (module == nullptr)
                return kErrFormat;
            Growing pcm;
            // What the budget of a module decoded whole holds; a longer one is kept encoded (TrackerSeconds).
            const size_t limit = kMaxTrackerSampleBytes;
            // Tested before each block, so the result can pass the limit by less than one block of
            // 16384 bytes.
            while (pcm.size < limit)
            {
                unsigned char* to = pcm.Reserve(4096 * 4);
                if (to == nullptr)
                    break;
                // 4096 frames of two 16-bit samples fill exactly the 16384 bytes reserved. Zero
                // frames means the song has ended.
                const size_t frames =
                    openmpt_module_read_interleaved_stereo(module, kOutputRate, 4096, reinterpret_cast<int16_t*>(to));
                if (frames == 0)
                    break;
                pcm.size += frames * 4;
            }
            openmpt_module_destroy(module);
            return Finish(pcm, 2, kOutputRate, kFormatPcm16, type, out);
        }

    }

    // Gives the playing time, cut to kMaxTrackerSeconds, or -1 when the library can't load the
    // module. It loads the whole module just to ask, so it isn't a cheap query.
    double TrackerSeconds(const unsigned char* bytes, size_t size)
    {
        int error = 0;
        openmpt_module* module = openmpt_module_create_from_memory2(
            bytes, size, &openmpt_log_func_silent, nullptr, &openmpt_error_func_store, nullptr, &error, nullptr, nullptr);
        if (module == nullptr)
            return -1.0;
        const double seconds = openmpt_module_get_duration_seconds(module);
        openmpt_module_destroy(module);
        // Written as a negation so that NaN, which fails every comparison, also becomes 0. An
        // infinite length passes here and is cut to the maximum below.
        if (!(seconds >= 0.0))
            return 0.0;
        return seconds < kMaxTrackerSeconds ? seconds : kMaxTrackerSeconds;
    }

    bool IsTrackerType(SoundType type)
    {
        return type == kTypeIt || type == kTypeMod || type == kTypeS3m || type == kTypeXm;
    }

    namespace
    {
        bool LooksLikeMpeg(const unsigned char* bytes, size_t size)
        {
            if (size >= 3 && std::memcmp(bytes, "ID3", 3) == 0)
                return true;
            // Accepts a frame header: 11 set sync bits, then neither the reserved version nor the
            // reserved layer. FF FB passes as Layer III, while FF F1, an AAC stream's header, has
            // layer bits of zero and fails.
            return size >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x18) != 0x08 &&
                   (bytes[1] & 0x06) != 0;
        }
    }

    // Replaces NaN and infinite samples with silence in place, and leaves other formats untouched.
    // Data must be in the machine's byte order.
    void ZeroNonFinite(unsigned char* data, size_t bytes, SoundFormat format)
    {
        if (format != kFormatPcmFloat || data == nullptr)
            return;
        for (size_t at = 0; at + 4 <= bytes; at += 4)
        {
            float v;
            // Copied out instead of read through a float pointer, so the buffer needs no
            // alignment. Four zero bytes are 0.0f.
            std::memcpy(&v, data + at, 4);
            if (!std::isfinite(v))
                std::memset(data + at, 0, 4);
        }
    }

    int BytesPerSampleOf(SoundFormat format)
    {
        switch (format)
        {
            case kFormatPcm8: return 1;
            case kFormatPcm16: return 2;
            case kFormatPcm24: return 3;
            case kFormatPcm32: return 4;
            case kFormatPcmFloat: return 4;
            // Zero means there is no fixed sample width. Code that divides by a frame size has to
            // rule this out first.
            default: return 0;
        }
    }

    // Judges by content alone. The order matters: MPEG comes last because two bytes are enough to
    // satisfy its test, whereas the others compare longer signatures.
    SoundType ProbeSoundType(const unsigned char* bytes, size_t size)
    {
        if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0)
            return kTypeWav;
        if (size >= 12 && std::memcmp(bytes, "FORM", 4) == 0 &&
            (std::memcmp(bytes + 8, "AIFF", 4) == 0 || std::memcmp(bytes + 8, "AIFC", 4) == 0))
            return kTypeAiff;
        if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0)
            return kTypeOggVorbis;
        const SoundType tracker = TrackerType(bytes, size);
        if (tracker != kTypeUnknown)
            return tracker;
        if (LooksLikeMpeg(bytes, size))
            return kTypeMpeg;
        return kTypeUnknown;
    }

    // Clears out first, so a failure before any reader fills it leaves an empty result. On kOk out
    // owns kit sample memory. mode matters to the MPEG reader only.
    Result DecodeSound(const unsigned char* bytes, size_t size, SoundType type, Mode mode, DecodedPcm* out)
    {
        *out = DecodedPcm();
        if (bytes == nullptr || size == 0)
            return kErrFormat;
        const SoundType found = ProbeSoundType(bytes, size);
        // A suggested type must agree with the content. The exception is MPEG over unrecognised
        // content, since a stream may have other bytes before its first frame and the library
        // searches for the sync itself.
        if (type == kTypeUnknown)
            type = found;
        else if (type != found && !(type == kTypeMpeg && found == kTypeUnknown))
            return kErrFormat;  // the content is not of the suggested type
        switch (type)
        {
            case kTypeWav:
            case kTypeAiff: return ReadStored(bytes, size, type, out);
            case kTypeMpeg: return ReadMpeg(bytes, size, mode, out);
            case kTypeOggVorbis: return ReadVorbis(bytes, size, out);
            case kTypeIt:
            case kTypeMod:
            case kTypeS3m:
            case kTypeXm: return ReadTracker(bytes, size, type, out);
            default: return kErrFormat;  // unknown content, XMA, and the hardware decoder there is none of
        }
    }
}
