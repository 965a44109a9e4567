/*
 * Keeps a particle system's parallel arrays in step while particles are added, moved, copied
 * between buffers or exchanged with script records. The flags and numEmitAccumulators decide which
 * optional arrays are present, and ForEachPresent applies resizes, copies and swaps to just those.
 * A buffer can also borrow its storage: GetBorrowedBytesPerParticle sizes a block and
 * BorrowFromBlock carves it into empty views, so the flags must be set before both and stay
 * unchanged between them. Code that writes elements one by one expects the arrays to have been
 * resized first.
 */
#include "Runtime/ParticleSystem/ParticleBuffer.h"

#include <algorithm>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/ParticleSystem/ParticleSystemParticle.h"

namespace
{
    // The arrays every buffer has, in field order.
    template<class Buffer, class Function>
    void ForEachAlwaysPresent(Buffer& b, Function&& f)
    {
        // position must stay first: GetParticleCount reads its size, and TryResize relies on
        // knowing how a partly finished resize looks.
        f(b.position);
        f(b.velocity);
        f(b.animatedVelocity);
        f(b.rotation);
        f(b.size);
        f(b.color);
        f(b.randomSeed);
        f(b.lifetime);
        f(b.startLifetime);
    }

    // An array whose flag is off is skipped, so its length may differ from the particle count. A
    // new array needs an entry here and also in Append, the two borrowing methods and the record
    // conversions, which list the arrays by hand.
    template<class Buffer, class Function>
    void ForEachPresent(Buffer& b, Function&& f)
    {
        ForEachAlwaysPresent(b, f);
        if (b.usesAxisOfRotation)
            f(b.axisOfRotation);
        if (b.usesRotationalSpeed)
            f(b.rotationalSpeed);
        for (int k = 0; k < b.numEmitAccumulators; ++k)
            f(b.emitAccumulator[k]);
    }

    template<class T>
    void ResizeExactly(dynamic_array<T>& array, size_t n)
    {
        // Reserving first keeps the resize from choosing a larger capacity by itself. Shrinking
        // never reallocates here, so the room stays.
        if (n > array.capacity())
            array.reserve(n);
        array.resize_uninitialized(n);
    }

    // Overwrites existing elements too, not just the ones the resize added.
    template<class T>
    void FillTo(dynamic_array<T>& array, size_t n, const T& value)
    {
        ResizeExactly(array, n);
        std::fill(array.begin(), array.end(), value);
    }

    template<class T>
    void Borrow(dynamic_array<T>& array, uint8_t*& cursor, size_t capacity)
    {
        // The view is attached at full capacity and then emptied, so a later resize up to capacity
        // needs no reserve and stays inside the block. cursor is a reference and moves on to the
        // next array's part.
        array.assign_external(reinterpret_cast<T*>(cursor), capacity);
        array.resize_uninitialized(0);
        cursor += capacity * sizeof(T);
    }
}

void ParticleBuffer::Resize(size_t n)
{
    // If an allocation throws partway, the arrays visited so far already have the new length and
    // the rest the old one; TryResize handles that case.
    ForEachPresent(*this, [n](auto& array) { ResizeExactly(array, n); });
}

bool ParticleBuffer::TryResize(size_t n)
{
    // Read before resizing, because position is the first array to change and the count comes from
    // it.
    const size_t count = GetParticleCount();
    try
    {
        Resize(n);
        return true;
    }
    catch (const std::bad_alloc&)
    {
        // The arrays grown before the one that failed go back to the count (their room stays for later).
        ForEachPresent(*this, [count](auto& array) {
            // Arrays the failed resize never reached still have count elements and need nothing.
            if (array.size() > count)
                array.resize_uninitialized(count);
        });
        return false;
    }
}

void ParticleBuffer::ReleaseUnusedRoom()
{
    ForEachPresent(*this, [](auto& array) {
        // Borrowed arrays have no memory of their own to give back, and an exact fit has nothing
        // to gain.
        if (!array.owns_data() || array.capacity() == array.size())
            return;
        // The array arrives as a reference, so the reference is stripped to declare a new array of
        // the same type and label.
        std::remove_reference_t<decltype(array)> fitted(array.get_label());
        try
        {
            fitted.reserve(array.size());
        }
        catch (const std::bad_alloc&)
        {
            // Leaves only the lambda: this array keeps its room and the next one is still tried.
            return;
        }
        fitted.resize_uninitialized(array.size());
        std::copy(array.begin(), array.end(), fitted.begin());
        // The old storage goes to fitted and is freed at the end of the lambda, so at most one
        // array exists twice at a time.
        array.swap(fitted);
    });
}

void ParticleBuffer::CopyParticle(size_t i, size_t j)
{
    ForEachPresent(*this, [i, j](auto& array) { array[i] = array[j]; });
}

void ParticleBuffer::SwapParticles(size_t i, size_t j)
{
    ForEachPresent(*this, [i, j](auto& array) { std::swap(array[i], array[j]); });
}

void ParticleBuffer::Append(const ParticleBuffer& other, size_t at, bool withAxis, bool withAccumulators)
{
    const size_t count = other.GetParticleCount();
    if (count == 0)
        return;
    auto copy = [count, at](auto& to, const auto& from) { std::copy(from.begin(), from.begin() + count, to.begin() + at); };
    copy(position, other.position);
    copy(velocity, other.velocity);
    copy(animatedVelocity, other.animatedVelocity);
    copy(rotation, other.rotation);
    copy(size, other.size);
    copy(color, other.color);
    copy(randomSeed, other.randomSeed);
    copy(lifetime, other.lifetime);
    copy(startLifetime, other.startLifetime);
    // An optional array is copied only if both buffers have it; otherwise the target range keeps
    // what it held, and setting it is up to the caller.
    if (usesRotationalSpeed && other.usesRotationalSpeed)
        copy(rotationalSpeed, other.rotationalSpeed);
    if (withAxis && usesAxisOfRotation && other.usesAxisOfRotation)
        copy(axisOfRotation, other.axisOfRotation);
    if (withAccumulators)
    {
        // With 2 accumulators here and 1 in other, only the first is copied.
        const int shared = std::min(numEmitAccumulators, other.numEmitAccumulators);
        for (int k = 0; k < shared; ++k)
            copy(emitAccumulator[k], other.emitAccumulator[k]);
    }
}

void ParticleBuffer::SetUsesAxisOfRotation()
{
    usesAxisOfRotation = 1;
    // Calling this again resets the axes of all particles, not just of new ones.
    FillTo(axisOfRotation, GetParticleCount(), Vector3f(0.0f, 1.0f, 0.0f));
}

void ParticleBuffer::SetUsesRotationalSpeed()
{
    usesRotationalSpeed = 1;
    FillTo(rotationalSpeed, GetParticleCount(), 0.0f);
}

void ParticleBuffer::SetEmitAccumulatorCount(int n)
{
    n = std::clamp(n, 0, int(kMaxEmitAccumulators));
    // Lowering the count only hides the upper arrays. Raising it again refills them with zeros, so
    // old values do not return.
    for (int k = numEmitAccumulators; k < n; ++k)
        FillTo(emitAccumulator[k], GetParticleCount(), 0.0f);
    numEmitAccumulators = n;
}

void ParticleBuffer::SetUsesCollisionEvents(bool on)
{
    // Without this check, switching on twice would be harmless but the test also spares the lists
    // a pointless pass when already off.
    if (bool(usesCollisionEvents) == on)
        return;
    usesCollisionEvents = on ? 1 : 0;
    if (!on)
    {
        for (dynamic_array<ParticleCollisionEvent>& list : collisionEvents)
        {
            // Swapping with an empty array frees the storage when empty goes out of scope; merely
            // clearing the list could keep its room.
            dynamic_array<ParticleCollisionEvent> empty(list.get_label());
            list.swap(empty);
        }
    }
}

size_t ParticleBuffer::GetBorrowedBytesPerParticle() const
{
    // Three vectors and seven four-byte values, the rotational speed among them, which is taken
    // off again if unused. With 12-byte vectors that is 64 bytes with the speed and 60 without; an
    // axis adds 12 and each accumulator 4.
    size_t bytes = 3 * sizeof(Vector3f) + 7 * sizeof(float);
    if (!usesRotationalSpeed)
        bytes -= sizeof(float);
    if (usesAxisOfRotation)
        bytes += sizeof(Vector3f);
    return bytes + size_t(numEmitAccumulators) * sizeof(float);
}

void ParticleBuffer::BorrowFromBlock(void* block, size_t capacity)
{
    // The arrays taken here must match the bytes counted in GetBorrowedBytesPerParticle, or the
    // last views would run past the block. With capacity 100 and 12-byte vectors, velocity starts
    // at byte 1200.
    uint8_t* cursor = static_cast<uint8_t*>(block);
    Borrow(position, cursor, capacity);
    Borrow(velocity, cursor, capacity);
    Borrow(animatedVelocity, cursor, capacity);
    Borrow(rotation, cursor, capacity);
    if (usesRotationalSpeed)
        Borrow(rotationalSpeed, cursor, capacity);
    Borrow(size, cursor, capacity);
    Borrow(color, cursor, capacity);
    Borrow(randomSeed, cursor, capacity);
    Borrow(lifetime, cursor, capacity);
    Borrow(startLifetime, cursor, capacity);
    if (usesAxisOfRotation)
        Borrow(axisOfRotation, cursor, capacity);
    for (int k = 0; k < numEmitAccumulators; ++k)
        Borrow(emitAccumulator[k], cursor, capacity);
}

void ParticleBuffer::ToManaged(ParticleSystemParticle* records, size_t n) const
{
    for (size_t i = 0; i < n; ++i)
    {
        ParticleSystemParticle& r = records[i];
        r.position = position[i];
        r.velocity = velocity[i];
        r.animatedVelocity = animatedVelocity[i];
        r.axisOfRotation = usesAxisOfRotation ? axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
        r.rotation = rotation[i];
        // Without the array, the record's angularVelocity is left as the caller had it.
        if (usesRotationalSpeed)
            r.angularVelocity = rotationalSpeed[i];
        r.size = size[i];
        r.color = color[i];
        r.randomSeed = randomSeed[i];
        r.lifetime = lifetime[i];
        r.startLifetime = startLifetime[i];
        // Runs over the maximum, not the current number, so unused accumulators in the record
        // become 0.
        for (int k = 0; k < kMaxEmitAccumulators; ++k)
            r.emitAccumulator[k] = k < numEmitAccumulators ? emitAccumulator[k][i] : 0.0f;
    }
}

void ParticleBuffer::FromManaged(const ParticleSystemParticle* records, size_t n)
{
    // Does not resize: the buffer must already hold at least n particles.
    for (size_t i = 0; i < n; ++i)
    {
        const ParticleSystemParticle& r = records[i];
        position[i] = r.position;
        velocity[i] = r.velocity;
        animatedVelocity[i] = r.animatedVelocity;
        if (usesAxisOfRotation)
            axisOfRotation[i] = r.axisOfRotation;
        rotation[i] = r.rotation;
        if (usesRotationalSpeed)
            rotationalSpeed[i] = r.angularVelocity;
        size[i] = r.size;
        color[i] = r.color;
        randomSeed[i] = r.randomSeed;
        lifetime[i] = r.lifetime;
        startLifetime[i] = r.startLifetime;
        for (int k = 0; k < numEmitAccumulators; ++k)
            emitAccumulator[k][i] = r.emitAccumulator[k];
    }
}

void ParticleBuffer::AddManaged(const ParticleSystemParticle& r)
{
    // The old count is the new particle's index, so it is taken before the resize.
    const size_t i = GetParticleCount();
    Resize(i + 1);
    position[i] = r.position;
    velocity[i] = r.velocity;
    // Resize leaves the new element uninitialised, so every present array must be assigned below.
    // Unlike FromManaged, this ignores the record's animated velocity and accumulators.
    animatedVelocity[i] = Vector3f(0.0f, 0.0f, 0.0f);
    lifetime[i] = r.lifetime;
    startLifetime[i] = r.startLifetime;
    size[i] = r.size;
    rotation[i] = r.rotation;
    if (usesRotationalSpeed)
        rotationalSpeed[i] = r.angularVelocity;
    color[i] = r.color;
    randomSeed[i] = r.randomSeed;
    if (usesAxisOfRotation)
        axisOfRotation[i] = r.axisOfRotation;
    for (int k = 0; k < numEmitAccumulators; ++k)
        emitAccumulator[k][i] = 0.0f;
}
