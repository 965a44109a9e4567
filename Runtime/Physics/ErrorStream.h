#pragma once
// The physics kit's errors, assertions and prints, into the central log.

#include "Kits/PhysicsKit/NxFoundation.h"

class ErrorStream : public NxUserOutputStream
{
public:
    // Errors with the kit's file and line; the kit's debug warnings (NXE_DB_WARNING) are dropped.
    void reportError(NxErrorCode code, const char* message, const char* file, int line) override;
    // Logged as an assertion; the kit goes on.
    NxAssertResponse reportAssertViolation(const char* message, const char* file, int line) override;
    void print(const char* message) override;
};
