#pragma once
// The in-memory stream that carries cooked collision meshes from the cooker to the physics kit. A stream
// made over caller memory reads those bytes and never frees them; one made without data owns a buffer
// that grows as bytes are stored. Reads end at the bytes the stream holds: a read that does not fit
// copies nothing and leaves the position, and the single values then read as 0.

#include "Kits/PhysicsKit/NxFoundation.h"

class MemoryStream : public NxStream
{
public:
    // data null: an owned, empty buffer of that capacity (label "File", 16-byte aligned).
    explicit MemoryStream(NxU8* data = nullptr, NxU32 length = 0);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    NxU8 readByte() const override;
    NxU16 readWord() const override;
    NxU32 readDword() const override;
    NxF32 readFloat() const override;
    NxF64 readDouble() const override;
    void readBuffer(void* buffer, NxU32 size) const override;
    NxStream& storeByte(NxU8 b) override;
    NxStream& storeWord(NxU16 w) override;
    NxStream& storeDword(NxU32 d) override;
    NxStream& storeFloat(NxF32 f) override;
    NxStream& storeDouble(NxF64 f) override;
    NxStream& storeBuffer(const void* buffer, NxU32 size) override;

    const NxU8* GetData() const { return m_Buffer; }
    NxU32 GetSize() const { return m_Size; }
    NxU32 GetCapacity() const { return m_Capacity; }
    NxU32 GetReadPosition() const { return m_ReadPosition; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    bool Read(void* destination, NxU32 size) const;

    bool m_OwnsBuffer;
    mutable NxU32 m_ReadPosition;
    NxU32 m_Size;
    NxU32 m_Capacity;
    NxU8* m_Buffer;
};
