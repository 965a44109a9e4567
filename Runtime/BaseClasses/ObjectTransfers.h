#pragma once
// The transfer kinds, for the .cpp files that implement class transfers.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/BinaryReadTransfer.h"
#include "Runtime/Serialize/BinaryWriteTransfer.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
