#pragma once
// The two flag words that steer every transfer kind.

#include <cstdint>

// Transfer instruction flags: passed unchanged into every class routine.
enum TransferInstructionFlags : uint32_t
{
    kNoTransferInstructionFlags = 0,
    kReferencesInFileForm = 0x1,          // a reference is (m_FileID, m_PathID) of the file being read or written
    kIgnoreDebugPropertiesForIndex = 0x20, // nodes with kDebugPropertyMask take index -1
    kSwapEndianess = 0x200,               // honoured by ConstantBlobWriter
    kInMemoryCopy = 0x4000,               // cloning and object copy: hierarchy links are left out
    kScriptFieldTransfer = 0x800000
};

// Meta flags of a type-tree node. Values without a name here are stored and passed on untouched.
enum TransferMetaFlags : uint32_t
{
    kNoTransferFlags = 0,
    kHideInEditorMask = 0x1,
    kStrongPPtrMask = 0x40,
    kBoolInUInt8Mask = 0x100,
    kDebugPropertyMask = 0x1000,
    kAlignBytesFlag = 0x4000,
    kAnyChildUsesAlignBytesFlag = 0x8000
};

// Target platform of a write that has none (every in-memory copy).
enum { kNoBuildTarget = -2 };
