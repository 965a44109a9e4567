#pragma once
// The transfer kinds, for the .cpp files that implement class transfers.

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/Transfer/BinaryReadTransfer.h"
#include "Runtime/Serialize/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Serialize/Transfer/PPtrRemapTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeTransfer.h"
