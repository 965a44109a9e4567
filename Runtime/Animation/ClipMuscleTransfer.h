#pragma once
// The clip blob's field tree read in place into the allocator the transfer carries in userData,
// written, and described. Counts read from files are bounded by the data that remains; fixed arrays
// keep at most their capacity and skip the excess.

#include <cstdint>
#include <vector>

#include "Runtime/Animation/kintra/ClipMuscle.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"

void TransferClipMuscleConstant(kintra::animation::ClipMuscleConstant& constant, BinaryReadTransfer& transfer);
void TransferClipMuscleConstant(kintra::animation::ClipMuscleConstant& constant, BinaryWriteTransfer& transfer);
void TransferClipMuscleConstant(kintra::animation::ClipMuscleConstant& constant, TypeTreeTransfer& transfer);
inline void TransferClipMuscleConstant(kintra::animation::ClipMuscleConstant&, PPtrRemapTransfer&) {}
