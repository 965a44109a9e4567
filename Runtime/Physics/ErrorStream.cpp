/*
 * Forwards the physics kit's callbacks to ReportMessage, with a log type for each callback and
 * null strings turned into empty ones.
 */
#include "Runtime/Physics/ErrorStream.h"

#include "Runtime/Utilities/Log.h"

void ErrorStream::reportError(NxErrorCode code, const char* message, const char* file, int line)
{
    if (code == NXE_DB_WARNING)
        return;
    ReportMessage(message ? message : "", 0, file ? file : "", line, kError);
}

NxAssertResponse ErrorStream::reportAssertViolation(const char* message, const char* file, int line)
{
    ReportMessage(message ? message : "", 0, file ? file : "", line, kAssert);
    return NX_AR_CONTINUE;
}

void ErrorStream::print(const char* message)
{
    // A print has no source position.
    ReportMessage(message ? message : "", 0, "", 0, kLog);
}
