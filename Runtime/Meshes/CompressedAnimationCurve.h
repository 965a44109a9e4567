#pragma once
// Rotation curves of animation clips in packed form: key times in hundredths of a second (delta coded),
// key rotations in 32 bits, slopes quantised to 6 bits over one shared range.

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Meshes/PackedBitVector.h"

#include <string>

// A rotation curve of a clip: the animated transform's path and its quaternion keys.
struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuaternion curve;
    // Hash of path and property the legacy binder fills on first use; never stored.
    uint32_t m_BindingHash = 0;

    static const char* GetTypeString() { return "QuaternionCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
        transfer.Transfer(path, "path");
    }
};

template<class Vector>
struct AsPackedBitVector
{
    Vector& vector;
    static const char* GetTypeString() { return "PackedBitVector"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { vector.Transfer(transfer); }
};

class CompressedAnimationCurve
{
public:
    void CompressQuatCurve(const QuaternionCurve& source);
    // Keys come back from time 0 on: a curve whose first key lay before 0 comes back shifted by it.
    void DecompressQuatCurve(QuaternionCurve& destination) const;

    const PackedIntVector& GetTimes() const { return m_Times; }
    const PackedQuatVector& GetValues() const { return m_Values; }
    const PackedBitVector& GetSlopes() const { return m_Slopes; }

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        // In clips every packed form goes by the container's name.
        AsPackedBitVector<PackedIntVector> times{m_Times};
        AsPackedBitVector<PackedQuatVector> values{m_Values};
        transfer.Transfer(times, "m_Times");
        transfer.Transfer(values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

private:
    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedBitVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
};
