/*
 * Checks a particle store that keeps each property in an array of its own, with some arrays
 * present only when switched on. The tests switch on the optional arrays, fill particles with
 * values that reveal their index and array, then resize, swap, copy, append or convert them and
 * look for values in the wrong place. One test limits the memory to see what a failed growth
 * leaves behind, and another places the arrays in a block owned by someone else. The last one pins
 * the defaults of the particle system's settings and runtime state.
 */
#include "Runtime/ParticleSystem/ParticleBuffer.h"
#include "Runtime/ParticleSystem/ParticleSystemCommon.h"
#include "Runtime/ParticleSystem/ParticleSystemParticle.h"
#include "Tests/Runtime/Allocator/AllocatorFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    // Particle i gets values that tell it apart from every other particle and every other array.
    void Fill(ParticleBuffer& b, size_t first, size_t count)
    {
        // Sizes the buffer to end right after the filled range, so particles before it are kept
        // and particles behind it are cut off.
        b.Resize(first + count);
        for (size_t i = first; i < first + count; ++i)
        {
            const float f = float(i);
            b.position[i] = Vector3f(f, f + 0.1f, f + 0.2f);
            b.velocity[i] = Vector3f(-f, 1.0f, 2.0f);
            b.animatedVelocity[i] = Vector3f(0.5f * f, 0.0f, 0.0f);
            b.rotation[i] = 10.0f + f;
            b.size[i] = 20.0f + f;
            b.color[i] = ColorRGBA32(uint8_t(i), 2, 3, 4);
            b.randomSeed[i] = uint32_t(1000 + i);
            b.lifetime[i] = 30.0f + f;
            b.startLifetime[i] = 40.0f + f;
            // Optional arrays that are switched off stay empty, so writing to them would run out
            // of bounds. Tests switch them on before filling to get values here.
            if (b.usesAxisOfRotation)
                b.axisOfRotation[i] = Vector3f(f, 0.0f, 1.0f);
            if (b.usesRotationalSpeed)
                b.rotationalSpeed[i] = 50.0f + f;
            // The array number is added as well, so particle 2 has 62 in the first accumulator
            // array and 63 in the second.
            for (int k = 0; k < b.numEmitAccumulators; ++k)
                b.emitAccumulator[k][i] = 60.0f + f + float(k);
        }
    }

    // Gives each field a value, mostly a distinct multiple of f, so swapped fields or records show
    // up. For f = 2 the angular velocity is 18 and the lifetime 32.
    ParticleSystemParticle Record(float f)
    {
        ParticleSystemParticle r;
        r.position = Vector3f(f, 2 * f, 3 * f);
        r.velocity = Vector3f(4 * f, 5 * f, 6 * f);
        r.animatedVelocity = Vector3f(7, 7, 7);
        r.axisOfRotation = Vector3f(0, 0, 1);
        r.rotation = 8 * f;
        r.angularVelocity = 9 * f;
        r.size = 10 * f;
        r.color = ColorRGBA32(11, 12, 13, 14);
        r.randomSeed = 15;
        r.lifetime = 16 * f;
        r.startLifetime = 17 * f;
        r.emitAccumulator[0] = 18;
        r.emitAccumulator[1] = 19;
        return r;
    }
}

TEST(ParticleBuffer, StartsEmptyAndResizesOnlyThePresentArraysExactly)
{
    ParticleBuffer b;
    EXPECT_EQ(b.GetParticleCount(), 0u);
    EXPECT_EQ(b.numEmitAccumulators, 0);
    EXPECT_EQ(b.position.get_label(), kMemDynamicArray);
    EXPECT_EQ(b.startLifetime.get_label(), kMemDynamicArray);
    b.Resize(0);
    EXPECT_EQ(b.position.capacity(), 0u);

    b.Resize(10);
    EXPECT_EQ(b.GetParticleCount(), 10u);
    // The room matches the count exactly. Later on, shrinking to 3 or 0 keeps the room for 10, and
    // growing to 12 makes it 12 rather than a larger reserve.
    EXPECT_EQ(b.position.capacity(), 10u);
    EXPECT_EQ(b.lifetime.size(), 10u);
    EXPECT_EQ(b.axisOfRotation.size(), 0u);
    EXPECT_EQ(b.rotationalSpeed.size(), 0u);
    EXPECT_EQ(b.emitAccumulator[0].size(), 0u);

    b.Resize(3);
    EXPECT_EQ(b.GetParticleCount(), 3u);
    EXPECT_EQ(b.position.capacity(), 10u);
    b.Resize(0);
    EXPECT_EQ(b.velocity.capacity(), 10u);
    b.Resize(12);
    EXPECT_EQ(b.color.capacity(), 12u);
}

// A growth the memory cannot hold (here the third array does not fit) leaves every particle as it was; the
// arrays grown before the one that failed give their room back when asked.
TEST(ParticleBuffer, AGrowthTheMemoryCannotHoldLeavesTheParticlesAndCanGiveItsRoomBack)
{
    // Each vector array needs 10000 * 12 = 120000 bytes. Two take 240000 of the 300000 allowed,
    // and the third would bring it to 360000.
    ParticleBuffer b;
    Fill(b, 0, 10);
    {
        // Two arrays of 10000 three-float elements fit, a third does not.
        AllocatorTest::PeakAllocator limited(GetMemoryManager().GetAllocator(kMemDynamicArray), 300000);
        AllocatorTest::LabelRoute route({ kMemDynamicArray }, &limited);
        // The sizes change only once every array has its room, so a failure partway leaves the
        // count at 10 although the position array already has room for 10000.
        EXPECT_FALSE(b.TryResize(10000));
        EXPECT_EQ(b.GetParticleCount(), 10u);
        EXPECT_EQ(b.position.size(), 10u);
        EXPECT_EQ(b.velocity.size(), 10u);
        EXPECT_EQ(b.position.capacity(), 10000u) << "grown before the failure";
        // Without giving the room back, the two large arrays would go on using up the limit.
        // Afterwards 1000 particles at 60 bytes each fit easily.
        b.ReleaseUnusedRoom();
        EXPECT_TRUE(b.TryResize(1000));
        EXPECT_EQ(b.GetParticleCount(), 1000u);
        b.Resize(10);
        b.ReleaseUnusedRoom();
    }
    // The values have been moved through a failed growth, a release, a successful growth and
    // another release by now.
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(b.position[i].y, float(i) + 0.1f) << i;
        EXPECT_EQ(b.velocity[i].x, -float(i)) << i;
        EXPECT_EQ(b.startLifetime[i], 40.0f + float(i)) << i;
    }
    EXPECT_EQ(b.position.capacity(), 10u);
    EXPECT_EQ(b.startLifetime.capacity(), 10u);
}

TEST(ParticleBuffer, SwitchingOptionalArraysOnFillsExistingParticles)
{
    ParticleBuffer b;
    Fill(b, 0, 4);
    b.SetUsesAxisOfRotation();
    b.SetUsesRotationalSpeed();
    b.SetEmitAccumulatorCount(1);
    ASSERT_EQ(b.axisOfRotation.size(), 4u);
    ASSERT_EQ(b.rotationalSpeed.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        // Particles that were there before get usable defaults: an axis pointing up, no rotational
        // speed and an empty accumulator.
        EXPECT_EQ(b.axisOfRotation[i], Vector3f(0, 1, 0));
        EXPECT_EQ(b.rotationalSpeed[i], 0.0f);
        EXPECT_EQ(b.emitAccumulator[0][i], 0.0f);
    }
    b.emitAccumulator[0][2] = 5.0f;
    b.SetEmitAccumulatorCount(7);  // more than two is two
    EXPECT_EQ(b.numEmitAccumulators, 2);
    EXPECT_EQ(b.emitAccumulator[0][2], 5.0f);  // the first array is kept
    ASSERT_EQ(b.emitAccumulator[1].size(), 4u);
    EXPECT_EQ(b.emitAccumulator[1][3], 0.0f);
    b.Resize(6);
    EXPECT_EQ(b.axisOfRotation.size(), 6u);
    EXPECT_EQ(b.emitAccumulator[1].size(), 6u);
}

TEST(ParticleBuffer, CopySwapAndKillingTheLastParticle)
{
    ParticleBuffer b;
    // The optional arrays are switched on before Fill, which writes only to those that are
    // present.
    b.SetUsesRotationalSpeed();
    b.SetUsesAxisOfRotation();
    b.SetEmitAccumulatorCount(2);
    Fill(b, 0, 3);

    b.SwapParticles(0, 2);
    EXPECT_EQ(b.position[0].x, 2.0f);
    EXPECT_EQ(b.position[2].x, 0.0f);
    EXPECT_EQ(b.rotationalSpeed[0], 52.0f);
    EXPECT_EQ(b.axisOfRotation[0].x, 2.0f);
    EXPECT_EQ(b.emitAccumulator[1][0], 63.0f);
    EXPECT_EQ(b.randomSeed[2], 1000u);

    // Removing particle 1: the last one moves into its slot.
    b.CopyParticle(1, 2);
    b.Resize(2);
    EXPECT_EQ(b.GetParticleCount(), 2u);
    // After the swap, slot 2 held what was particle 0, so slot 1 now shows x = 0, lifetime 30 and
    // accumulator 60.
    EXPECT_EQ(b.position[1].x, 0.0f);
    EXPECT_EQ(b.lifetime[1], 30.0f);
    EXPECT_EQ(b.emitAccumulator[0][1], 60.0f);

    // Killing the last copies it onto itself.
    b.CopyParticle(1, 1);
    // Particle 0, which came from slot 2 in the swap, must come through the self-copy and the
    // shrink unchanged.
    b.Resize(1);
    EXPECT_EQ(b.GetParticleCount(), 1u);
    EXPECT_EQ(b.position[0].x, 2.0f);
    EXPECT_EQ(b.size[0], 22.0f);
}

TEST(ParticleBuffer, AppendCopiesTheAskedArrays)
{
    ParticleBuffer main, other, empty;
    main.SetUsesAxisOfRotation();
    main.SetEmitAccumulatorCount(1);
    other.SetUsesAxisOfRotation();
    other.SetEmitAccumulatorCount(1);
    Fill(main, 0, 2);

    // Appending an empty buffer at the end changes neither the count nor the particles before it.
    main.Append(empty, 2, true, true);
    EXPECT_EQ(main.GetParticleCount(), 2u);
    EXPECT_EQ(main.position[1].x, 1.0f);

    Fill(other, 0, 2);
    for (size_t i = 0; i < 2; ++i)
    {
        other.position[i].x = 100.0f + float(i);
        other.axisOfRotation[i] = Vector3f(9, 9, 9);
        other.emitAccumulator[0][i] = 77.0f;
    }
    // The test makes the room itself, as the second argument of Append is the index to start
    // writing at. The -1 values then show which optional arrays were left alone.
    main.Resize(4);
    main.axisOfRotation[2] = main.axisOfRotation[3] = Vector3f(-1, -1, -1);
    main.emitAccumulator[0][2] = main.emitAccumulator[0][3] = -1.0f;
    // The two flags choose the axis and the accumulator arrays separately. Here the axes keep
    // their -1 while the accumulators become 77, and the call below does it the other way round.
    main.Append(other, 2, false, true);
    EXPECT_EQ(main.position[2].x, 100.0f);
    EXPECT_EQ(main.position[3].x, 101.0f);
    EXPECT_EQ(main.lifetime[3], 31.0f);
    EXPECT_EQ(main.axisOfRotation[2], Vector3f(-1, -1, -1));
    EXPECT_EQ(main.emitAccumulator[0][3], 77.0f);

    main.Append(other, 2, true, false);
    EXPECT_EQ(main.axisOfRotation[3], Vector3f(9, 9, 9));
}

TEST(ParticleBuffer, CollisionEventsOffFreesBothLists)
{
    ParticleBuffer b;
    b.SetUsesCollisionEvents(true);
    b.collisionEvents[0].resize_uninitialized(3);
    b.collisionEvents[1].resize_uninitialized(5);
    b.SetUsesCollisionEvents(true);  // unchanged: kept
    EXPECT_EQ(b.collisionEvents[1].size(), 5u);
    b.SetUsesCollisionEvents(false);
    EXPECT_EQ(b.usesCollisionEvents, 0);
    // Switching off has to free the memory, not just empty the lists, so the capacity is checked
    // rather than the size.
    EXPECT_EQ(b.collisionEvents[0].capacity(), 0u);
    EXPECT_EQ(b.collisionEvents[1].capacity(), 0u);
}

TEST(ParticleBuffer, BorrowFromBlockLaysTheArraysOutInOrder)
{
    struct Case
    {
        bool axis, speed;
        int accumulators;
        size_t bytes;
    };
    // Three vectors of 12 bytes and six fields of 4 make the basic 60. Speed adds 4, the axis 12
    // and each accumulator 4, so everything together is 60 + 4 + 12 + 8 = 84.
    const Case cases[] = { { false, false, 0, 60 }, { false, true, 0, 64 }, { true, false, 0, 72 },
        { true, true, 1, 80 }, { true, true, 2, 84 } };
    for (const Case& c : cases)
    {
        ParticleBuffer source, view;
        if (c.axis)
            source.SetUsesAxisOfRotation(), view.SetUsesAxisOfRotation();
        if (c.speed)
            source.SetUsesRotationalSpeed(), view.SetUsesRotationalSpeed();
        source.SetEmitAccumulatorCount(c.accumulators);
        view.SetEmitAccumulatorCount(c.accumulators);
        EXPECT_EQ(view.GetBorrowedBytesPerParticle(), c.bytes);

        const size_t capacity = 8;
        std::vector<uint8_t> block(capacity * c.bytes);
        view.BorrowFromBlock(block.data(), capacity);
        // Borrowing hands over room, not particles: the count starts at 0 and the capacity is that
        // of the block.
        EXPECT_EQ(view.GetParticleCount(), 0u);
        EXPECT_FALSE(view.position.owns_data());
        EXPECT_EQ(view.position.capacity(), capacity);
        const uint8_t* base = block.data();
        EXPECT_EQ((const uint8_t*)view.position.data(), base);
        EXPECT_EQ((const uint8_t*)view.velocity.data(), base + 12 * capacity);
        EXPECT_EQ((const uint8_t*)view.animatedVelocity.data(), base + 24 * capacity);
        EXPECT_EQ((const uint8_t*)view.rotation.data(), base + 36 * capacity);
        // Offsets are in bytes per particle. Rotation ends at 36 + 4 = 40, and the speed array, if
        // present, pushes what follows to 44. Size, colour, seed and lifetime then take 16 up to
        // the start lifetime.
        const size_t afterSpeed = c.speed ? 44 : 40;
        if (c.speed)
        {
            EXPECT_EQ((const uint8_t*)view.rotationalSpeed.data(), base + 40 * capacity);
        }
        EXPECT_EQ((const uint8_t*)view.size.data(), base + afterSpeed * capacity);
        EXPECT_EQ((const uint8_t*)view.startLifetime.data(), base + (afterSpeed + 16) * capacity);
        if (c.axis)
        {
            EXPECT_EQ((const uint8_t*)view.axisOfRotation.data(), base + (afterSpeed + 20) * capacity);
        }
        if (c.accumulators == 2)
        {
            // With both accumulators the second is the last array, and it must end exactly where
            // the block does.
            EXPECT_EQ((const uint8_t*)view.emitAccumulator[1].data() + 4 * capacity, base + block.size());
        }

        // A full copy stays inside the block.
        Fill(source, 0, capacity);
        view.Resize(capacity);
        view.Append(source, 0, true, true);
        // The resize stays within the borrowed capacity, so the arrays must still point into the
        // block instead of moving to memory of their own.
        EXPECT_EQ((const uint8_t*)view.position.data(), base);
        EXPECT_EQ(view.startLifetime[7], 47.0f);
    }
}

TEST(ParticleBuffer, ManagedRecordsBothWays)
{
    ParticleBuffer b;
    b.SetUsesAxisOfRotation();
    b.SetEmitAccumulatorCount(2);
    Fill(b, 0, 2);

    ParticleSystemParticle records[2];
    // A marker for a field whose array is switched off: ToManaged must leave it alone rather than
    // write a default.
    records[0].angularVelocity = records[1].angularVelocity = -123.0f;
    b.ToManaged(records, 2);
    EXPECT_EQ(records[1].position, Vector3f(1.0f, 1.1f, 1.2f));
    EXPECT_EQ(records[1].axisOfRotation, Vector3f(1, 0, 1));
    EXPECT_EQ(records[1].angularVelocity, -123.0f);  // no speed array: untouched
    EXPECT_EQ(records[1].emitAccumulator[1], 62.0f);
    EXPECT_EQ(records[1].randomSeed, 1001u);

    ParticleBuffer c;
    c.SetUsesAxisOfRotation();
    c.SetUsesRotationalSpeed();
    c.SetEmitAccumulatorCount(2);
    // Gives the arrays their two particles before FromManaged writes into them by index.
    c.Resize(2);
    const ParticleSystemParticle in[2] = { Record(1.0f), Record(2.0f) };
    c.FromManaged(in, 2);
    EXPECT_EQ(c.velocity[1], Vector3f(8, 10, 12));
    EXPECT_EQ(c.rotationalSpeed[1], 18.0f);
    EXPECT_EQ(c.emitAccumulator[0][0], 18.0f);
    ParticleSystemParticle out[2];
    c.ToManaged(out, 2);
    // A byte comparison covers each field at once. It can only hold because the three kinds of
    // optional array are switched on, as a missing one would leave its field unwritten in the
    // output.
    EXPECT_EQ(std::memcmp(out, in, sizeof(in)), 0);
}

TEST(ParticleBuffer, AddManagedTakesTheScriptFieldsOnly)
{
    ParticleBuffer b;
    b.SetUsesRotationalSpeed();
    b.SetEmitAccumulatorCount(2);
    // Grows the buffer by one and takes over the record except for two fields: the animated
    // velocity of 7 and the accumulators of 18 and 19 start at 0 instead. The rotational speed and
    // the axis are taken only where their arrays exist.
    b.AddManaged(Record(1.0f));
    ParticleBuffer withAxis;
    withAxis.SetUsesAxisOfRotation();
    withAxis.AddManaged(Record(1.0f));
    withAxis.AddManaged(Record(3.0f));

    ASSERT_EQ(b.GetParticleCount(), 1u);
    EXPECT_EQ(b.position[0], Vector3f(1, 2, 3));
    EXPECT_EQ(b.animatedVelocity[0], Vector3f(0, 0, 0));
    EXPECT_EQ(b.rotationalSpeed[0], 9.0f);
    EXPECT_EQ(b.emitAccumulator[0][0], 0.0f);
    EXPECT_EQ(b.emitAccumulator[1][0], 0.0f);
    EXPECT_EQ(b.color[0], ColorRGBA32(11, 12, 13, 14));
    EXPECT_EQ(b.startLifetime[0], 17.0f);
    EXPECT_EQ(b.axisOfRotation.size(), 0u);
    ASSERT_EQ(withAxis.GetParticleCount(), 2u);
    EXPECT_EQ(withAxis.axisOfRotation[1], Vector3f(0, 0, 1));
    EXPECT_EQ(withAxis.lifetime[1], 48.0f);
}

TEST(ParticleSystemState, Defaults)
{
    const ParticleSystemMainSettings settings;
    EXPECT_EQ(settings.lengthInSec, 5.0f);
    EXPECT_EQ(settings.speed, 1.0f);
    EXPECT_EQ(settings.randomSeed, 0u);
    EXPECT_TRUE(settings.looping);
    EXPECT_FALSE(settings.prewarm);
    EXPECT_TRUE(settings.playOnAwake);
    EXPECT_TRUE(settings.moveWithTransform);

    const ParticleSystemRuntimeState state;
    EXPECT_EQ(state.stopped, 1);
    EXPECT_EQ(state.supportsProcedural, 1);
    EXPECT_EQ(state.playing, 0);
    EXPECT_EQ(state.loopCount, 0);
    EXPECT_EQ(state.emitterScale, Vector3f(1, 1, 1));
    EXPECT_EQ(state.boundsMin, Vector3f(0, 0, 0));
    EXPECT_EQ(state.boundsMax, Vector3f(0, 0, 0));
    EXPECT_EQ(state.emissionAccumulator, 0.0f);
    for (int i = 0; i < 16; ++i)
    {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so both transforms start as
        // the identity.
        EXPECT_EQ(state.localToWorld[i], (i % 5 == 0) ? 1.0f : 0.0f);
        EXPECT_EQ(state.worldToLocal[i], (i % 5 == 0) ? 1.0f : 0.0f);
    }
}
