#pragma once
// A small deterministic procedural-texture kit. Packages are text of our own:
//
//     NSBS 1
//     graph <name>
//     input <identifier> <name>
//     output <identifier> <name>
//
// (input and output lines belong to the graph above them). Linking keeps the selected outputs and the
// inputs of their graphs that were not fixed as constants (without a selection, everything); linked data is text again ("NSBL 1" followed
// by "input <identifier> <name>" and "output <identifier>" lines). Every call answers 0 on success and a
// non-zero code otherwise; substanceKitSetFailure makes a named call fail with a given code.

#include <cstddef>
#include <cstdint>

extern "C"
{
    enum
    {
        SUBSTANCE_LINKER_API_VERSION = 65537,
        SUBSTANCE_LINKER_ENGINE_CODE = 19,
        Substance_Linker_Callback_UIDCollision = 4,
        Substance_Linker_Select_Select = 1,
        Substance_Linker_Select_UnselectAll = 2,
        Substance_Linker_UIDCollision_Output = 0,
        Substance_Linker_UIDCollision_Input = 1,
    };

    // Kit error codes.
    enum
    {
        Substance_Error_BadVersion = 1,
        Substance_Error_BadArgument = 2,
        Substance_Error_BadPackage = 3,
        Substance_Error_UnknownIdentifier = 4,
        Substance_Error_NoMoreInputs = 6,
    };

    struct SubstanceLinkerContext;
    struct SubstanceLinkerHandle;
    struct SubstanceContext;
    struct SubstanceHandle;

    typedef void (*SubstanceLinkerCallbackUIDCollision)(void* handle, unsigned int kind, unsigned int previousUID,
                                                        unsigned int newUID);

    struct SubstanceLinkerShuffleChannel
    {
        unsigned int outputUID;
        unsigned int channelIndex;
        float levelMin;
        float levelMax;
    };

    struct SubstanceLinkerShuffle
    {
        SubstanceLinkerShuffleChannel channels[4];
        unsigned int useLevels;
    };

    struct SubstanceInputDesc
    {
        unsigned int inputId;
        int inputType;
        const char* identifier;
    };

    int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned int apiVersion, unsigned int engineCode);
    int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned int kind, void* callback);
    int substanceLinkerContextRelease(SubstanceLinkerContext* context);
    int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context);
    int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const char* data, size_t size);
    int substanceLinkerHandleCreateOutputEx(SubstanceLinkerHandle* handle, unsigned int* newOutputUID, int format,
                                            int mipmaps, int flags, const SubstanceLinkerShuffle* shuffle);
    int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, unsigned int inputUID,
                                              const int32_t values[4]);
    int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int kind, unsigned int outputUID);
    int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const unsigned char** data, size_t* size);
    int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle);

    int substanceContextInit(SubstanceContext** context);
    int substanceContextRelease(SubstanceContext* context);
    int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* linkedData, size_t size,
                            void* memoryBudget);
    int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc* description);
    // Number of outputs of the linked data, and the identifier and format of one.
    int substanceHandleGetOutputCount(SubstanceHandle* handle, unsigned int* count);
    int substanceHandleRelease(SubstanceHandle* handle);

    // Control: the named call (its function name) answers the code from now on; 0 restores it.
    void substanceKitSetFailure(const char* call, int code);
    void substanceKitClearFailures();
    // How often the named call was made since the last reset.
    int substanceKitCallCount(const char* call);
    void substanceKitResetCounts();
    // Linker handles and generation handles alive.
    int substanceKitLiveHandles();
}
