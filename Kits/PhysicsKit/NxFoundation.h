#pragma once
// The physics kit's foundation: scalar and vector types, the user allocator and output stream that the
// SDK is made with, the kit's error codes and its stream interface. Nothing here knows the engine.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

typedef float NxReal;
typedef float NxF32;
typedef double NxF64;
typedef uint8_t NxU8;
typedef uint16_t NxU16;
typedef uint32_t NxU32;
typedef int32_t NxI32;

// The interface version the factory accepts.
inline constexpr NxU32 NX_PHYSICS_SDK_VERSION = 0x02080300;
inline constexpr NxReal NX_MAX_REAL = 3.4028235e38f;
// The wake counter a body starts with and that waking gives it by default (about 0.4 s).
inline constexpr NxReal NX_DEFAULT_WAKE_COUNTER = std::bit_cast<NxReal>(0x3ECCCCCCu);

struct NxVec3
{
    NxReal x = 0, y = 0, z = 0;

    constexpr NxVec3() = default;
    constexpr NxVec3(NxReal ax, NxReal ay, NxReal az) : x(ax), y(ay), z(az) {}

    NxVec3 operator+(const NxVec3& o) const { return { x + o.x, y + o.y, z + o.z }; }
    NxVec3 operator-(const NxVec3& o) const { return { x - o.x, y - o.y, z - o.z }; }
    NxVec3 operator-() const { return { -x, -y, -z }; }
    NxVec3 operator*(NxReal s) const { return { x * s, y * s, z * s }; }
    NxVec3& operator+=(const NxVec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    bool operator==(const NxVec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const NxVec3& o) const { return !(*this == o); }
    NxReal dot(const NxVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    NxVec3 cross(const NxVec3& o) const { return { y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x }; }
    NxReal magnitude() const { return std::sqrt(dot(*this)); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

struct NxQuat
{
    NxReal x = 0, y = 0, z = 0, w = 1;

    constexpr NxQuat() = default;
    constexpr NxQuat(NxReal ax, NxReal ay, NxReal az, NxReal aw) : x(ax), y(ay), z(az), w(aw) {}
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(w); }
};

// A 3 x 3 matrix, rows first: m[row][column].
struct NxMat33
{
    NxReal m[3][3] = { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } };

    void id() { *this = NxMat33(); }
    void fromQuat(const NxQuat& q);
    void toQuat(NxQuat& q) const;
    NxVec3 operator*(const NxVec3& v) const
    {
        return { m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z };
    }
    bool isFinite() const;
};

// A pose: rotation M, then translation t.
struct NxMat34
{
    NxMat33 M;
    NxVec3 t;

    void id() { M.id(); t = NxVec3(); }
    NxVec3 operator*(const NxVec3& v) const { return M * v + t; }
    bool isFinite() const { return M.isFinite() && t.isFinite(); }
};

struct NxBounds3
{
    NxVec3 min{ NX_MAX_REAL, NX_MAX_REAL, NX_MAX_REAL };
    NxVec3 max{ -NX_MAX_REAL, -NX_MAX_REAL, -NX_MAX_REAL };

    void setEmpty() { *this = NxBounds3(); }
    bool isEmpty() const { return min.x > max.x; }
    void include(const NxVec3& v);
    void combine(const NxBounds3& b);
    bool intersects(const NxBounds3& b) const
    {
        return !(b.min.x > max.x || min.x > b.max.x || b.min.y > max.y || min.y > b.max.y || b.min.z > max.z ||
                 min.z > b.max.z);
    }
};

struct NxRay
{
    NxVec3 orig;
    NxVec3 dir;
};

// The kit's error codes, handed to NxUserOutputStream::reportError.
enum NxErrorCode
{
    NXE_NO_ERROR = 0,
    NXE_INVALID_PARAMETER = 1,
    NXE_INVALID_OPERATION = 2,
    NXE_OUT_OF_MEMORY = 3,
    NXE_INTERNAL_ERROR = 4,
    NXE_ASSERTION = 107,
    NXE_DB_INFO = 205,
    NXE_DB_WARNING = 206,  // the kit's debug warnings
    NXE_DB_PRINT = 208,
};

enum NxAssertResponse
{
    NX_AR_CONTINUE = 0,
    NX_AR_IGNORE = 1,
    NX_AR_BREAKPOINT = 2,
};

// Every allocation the kit makes goes through the allocator the SDK was made with, from the SDK's
// creation to the release of its foundation object. The allocator must be safe to call from several
// threads: scenes may be stepped in parallel.
class NxUserAllocator
{
public:
    virtual ~NxUserAllocator() {}
    virtual void* mallocDEBUG(size_t size, const char* fileName, int line) = 0;
    virtual void* malloc(size_t size) = 0;
    virtual void* realloc(void* memory, size_t size) = 0;
    virtual void free(void* memory) = 0;
    virtual void check() {}
};

// The kit's errors, assertion violations and prints. Called from the thread the kit runs on.
class NxUserOutputStream
{
public:
    virtual ~NxUserOutputStream() {}
    virtual void reportError(NxErrorCode code, const char* message, const char* file, int line) = 0;
    virtual NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) = 0;
    virtual void print(const char* message) = 0;
};

// A byte stream the kit reads serialized data from and writes it to.
class NxStream
{
public:
    virtual ~NxStream() {}
    virtual NxU8 readByte() const = 0;
    virtual NxU16 readWord() const = 0;
    virtual NxU32 readDword() const = 0;
    virtual NxF32 readFloat() const = 0;
    virtual NxF64 readDouble() const = 0;
    virtual void readBuffer(void* buffer, NxU32 size) const = 0;
    virtual NxStream& storeByte(NxU8 b) = 0;
    virtual NxStream& storeWord(NxU16 w) = 0;
    virtual NxStream& storeDword(NxU32 d) = 0;
    virtual NxStream& storeFloat(NxF32 f) = 0;
    virtual NxStream& storeDouble(NxF64 f) = 0;
    virtual NxStream& storeBuffer(const void* buffer, NxU32 size) = 0;
};

// The object the SDK factory makes first and that outlives the SDK: it holds the allocator and the
// output stream. Released after the SDK.
class NxFoundationSDK
{
public:
    virtual void release() = 0;
    virtual NxUserAllocator& getAllocator() = 0;
    virtual NxUserOutputStream* getErrorStream() = 0;

protected:
    virtual ~NxFoundationSDK() {}
};
