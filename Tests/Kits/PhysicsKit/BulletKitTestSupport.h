// What the tests of the kit over Bullet hand the SDK: an allocator counting its live blocks, an output stream
// keeping the reported errors, a byte stream in memory, and a pose at a point.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Kits/PhysicsKit/NxPhysics.h"

namespace BulletTest
{
    // Counts blocks handed out and not yet returned, so zero after the release means that nothing
    // leaked. The count is a plain long: use it where allocations come from one thread at a time.
    class CountingAllocator : public NxUserAllocator
    {
    public:
        void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
        void* malloc(size_t size) override
        {
            ++live;
            // aligned_alloc wants a size that is a multiple of the alignment, so the size is
            // rounded up to the next 16: 20 becomes 32 and 16 stays 16.
            return std::aligned_alloc(16, (size + 15) & ~size_t(15));
        }
        // Growing a block is not supported: the answer is null and the old block stays as it was,
        // still counted.
        void* realloc(void*, size_t) override { return nullptr; }
        void free(void* p) override
        {
            // Freeing null is allowed and must not lower the count, since no block was counted for
            // it.
            if (p)
                --live;
            std::free(p);
        }
        long live = 0;
    };

    class MessageStream : public NxUserOutputStream
    {
    public:
        // Keeps the text alone, in order of arrival; the code, file and line are dropped.
        void reportError(NxErrorCode, const char* message, const char*, int) override { messages.push_back(message); }
        NxAssertResponse reportAssertViolation(const char*, const char*, int) override { return NX_AR_CONTINUE; }
        void print(const char*) override {}
        std::vector<std::string> messages;
    };

    // A growing byte stream; reads past the end copy nothing.
    class ByteStream : public NxStream
    {
    public:
        NxU8 readByte() const override { return Read<NxU8>(); }
        NxU16 readWord() const override { return Read<NxU16>(); }
        NxU32 readDword() const override { return Read<NxU32>(); }
        NxF32 readFloat() const override { return Read<NxF32>(); }
        NxF64 readDouble() const override { return Read<NxF64>(); }
        void readBuffer(void* buffer, NxU32 size) const override
        {
            // A read is all or nothing: if too few bytes remain, neither the buffer nor the
            // position changes.
            if (position + size > bytes.size())
                return;
            std::memcpy(buffer, bytes.data() + position, size);
            position += size;
        }
        NxStream& storeByte(NxU8 b) override { return storeBuffer(&b, 1); }
        NxStream& storeWord(NxU16 w) override { return storeBuffer(&w, 2); }
        NxStream& storeDword(NxU32 d) override { return storeBuffer(&d, 4); }
        NxStream& storeFloat(NxF32 f) override { return storeBuffer(&f, 4); }
        NxStream& storeDouble(NxF64 f) override { return storeBuffer(&f, 8); }
        // Appends at the end wherever the read position stands, so writing and reading do not
        // disturb each other.
        NxStream& storeBuffer(const void* buffer, NxU32 size) override
        {
            const NxU8* b = static_cast<const NxU8*>(buffer);
            bytes.insert(bytes.end(), b, b + size);
            return *this;
        }
        void Rewind() const { position = 0; }
        // Indexes 4-byte words from the start: word 2 is bytes 8 to 11. The caller keeps the index
        // within the bytes written.
        NxU32 Word(size_t index) const
        {
            NxU32 w;
            std::memcpy(&w, bytes.data() + index * 4, 4);
            return w;
        }
        // Overwrites in place and does not grow the stream, so a test can alter one word of data
        // already stored.
        void SetWord(size_t index, NxU32 w) { std::memcpy(bytes.data() + index * 4, &w, 4); }

        std::vector<NxU8> bytes;
        // Mutable because the read methods are const in the interface and still have to advance
        // it.
        mutable size_t position = 0;

    private:
        template<class T>
        T Read() const
        {
            // Starts at zero, which is therefore what a read past the end returns.
            T value{};
            readBuffer(&value, sizeof value);
            return value;
        }
    };

    inline NxMat34 At(NxReal x, NxReal y, NxReal z)
    {
        NxMat34 pose;
        pose.t = NxVec3(x, y, z);
        return pose;
    }

    // An SDK with cooking and one scene stepped at a fixed 0.02 s in 8 substeps at most, released with every kit
    // allocation given back.
    class KitSceneTest : public ::testing::Test
    {
    protected:
        // The y component of gravity, sign included, so a negative value pulls down.
        explicit KitSceneTest(float gravity) : m_Gravity(gravity) {}
        void SetUp() override
        {
            sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &errors, NxPhysicsSDKDesc());
            ASSERT_NE(sdk, nullptr);
            // Cooking shares the counting allocator, so TearDown closes it before it checks the
            // count.
            ASSERT_TRUE(NxInitCooking(&allocator, &errors));
            NxSceneDesc desc;
            desc.flags = NX_SF_DISABLE_SCENE_MUTEX;
            desc.gravity = NxVec3(0, m_Gravity, 0);
            scene = sdk->createScene(desc);
            scene->setTiming(0.02f, 8, NX_TIMESTEP_FIXED);
        }
        void TearDown() override
        {
            NxFoundationSDK& foundation = sdk->getFoundationSDK();
            sdk->release();
            foundation.release();
            NxCloseCooking();
            EXPECT_EQ(allocator.live, 0) << "kit allocations left after release";
        }

        CountingAllocator allocator;
        MessageStream errors;
        NxPhysicsSDK* sdk = nullptr;
        NxScene* scene = nullptr;

    private:
        float m_Gravity;
    };
}
