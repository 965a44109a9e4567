#pragma once
// Memory labels: every allocation of the engine says what its memory is for.

#include <cstdint>

// A label id. Ids 0 to 85 are named; any other id is a custom label.
struct MemoryLabel
{
    constexpr explicit MemoryLabel(int32_t id) : identifier(id) {}
    constexpr bool operator==(const MemoryLabel&) const = default;
    int32_t identifier;
};

enum : int32_t
{
    kMemDefaultId = 0,
    kMemPermanentId = 1,
    kMemNewDeleteId = 2,
    kMemMallocFreeId = 3,
    kMemThreadId = 4,
    kMemPVSId = 5,
    kMemManagerId = 6,
    kMemDynamicGeometryId = 7,
    kMemVertexDataId = 8,
    kMemImmediateGeometryId = 9,
    kMemGeometryId = 10,
    kMemBatchedGeometryId = 11,
    kMemParticlesId = 12,
    kMemTextureId = 13,
    kMemShaderId = 14,
    kMemTextureCacheId = 15,
    kMemGfxDeviceId = 16,
    kMemGfxThreadId = 17,
    kMemAnimationId = 18,
    kMemAudioId = 19,
    kMemAudioDataId = 20,
    kMemAudioProcessingId = 21,
    kMemFMODId = 22,
    kMemFMODStreamId = 23,
    kMemFMODSampleId = 24,
    kMemFMODExtraDSPId = 25,
    kMemFontId = 26,
    kMemPhysicsId = 27,
    kMemSerializationId = 28,
    kMemInputId = 29,
    kMemIOId = 30,
    kMemIO2Id = 31,
    kMemThreadStackId = 32,
    kMemTextAssetId = 33,
    kMemGarbageCollectorId = 34,
    kMemGLibId = 35,
    kMemGLibImageId = 36,
    kMemMonoId = 37,
    kMemMonoCodeId = 38,
    kMemBaseObjectId = 39,
    kMemResourceId = 40,
    kMemRendererId = 41,
    kMemTransformId = 42,
    kMemFileId = 43,
    kMemTempOverflowId = 44,
    kMemNetworkId = 45,
    kMemWebCamId = 46,
    kMemProfilerId = 47,
    kMemMemoryProfilerId = 48,
    kMemMemoryProfilerStringId = 49,
    kMemCullingId = 50,
    kMemSkinningId = 51,
    kMemTerrainId = 52,
    kMemShadowId = 53,
    kMemSTLId = 54,
    kMemStringId = 55,
    kMemStaticStringId = 56,
    kMemDynamicArrayId = 57,
    kMemUTF16StringId = 58,
    kMemUtilityId = 59,
    kMemCurlId = 60,
    kMemPoolAllocId = 61,
    kMemNavigationId = 62,
    kMemAssetServerCacheId = 63,
    kMemTypeTreeId = 64,
    kMemScriptManagerId = 65,
    kMemSubstanceId = 66,
    kMemSpritesId = 67,
    kMemClusterRendererId = 68,
    kMemEditorGuiId = 69,
    kMemEditorUtilityId = 70,
    kMemVersionControlId = 71,
    kMemUndoBufferId = 72,
    kMemUndoId = 73,
    kMemAssetDatabaseId = 74,
    kMemPreviewImageId = 75,
    kMemAssetImporterId = 76,
    kMemFBXImporterId = 77,
    kMemTempAllocId = 78,
    kMemPS3VideoMemoryId = 79,
    kMemPS3RingBuffersId = 80,
    kMemPS3RSXBuffersId = 81,
    kMemPS3DelayedReleaseId = 82,
    kMemPSP2GXMBuffersId = 83,
    kMemPSP2GXMVertexDataId = 84,
    kMemWinRTTLSId = 85,
    kMemUIId = 86,
    kMemLabelCount = 87
};

inline constexpr MemoryLabel kMemDefault{kMemDefaultId};
inline constexpr MemoryLabel kMemPermanent{kMemPermanentId};
inline constexpr MemoryLabel kMemNewDelete{kMemNewDeleteId};
inline constexpr MemoryLabel kMemMallocFree{kMemMallocFreeId};
inline constexpr MemoryLabel kMemThread{kMemThreadId};
inline constexpr MemoryLabel kMemPVS{kMemPVSId};
inline constexpr MemoryLabel kMemManager{kMemManagerId};
inline constexpr MemoryLabel kMemDynamicGeometry{kMemDynamicGeometryId};
inline constexpr MemoryLabel kMemVertexData{kMemVertexDataId};
inline constexpr MemoryLabel kMemImmediateGeometry{kMemImmediateGeometryId};
inline constexpr MemoryLabel kMemGeometry{kMemGeometryId};
inline constexpr MemoryLabel kMemBatchedGeometry{kMemBatchedGeometryId};
inline constexpr MemoryLabel kMemParticles{kMemParticlesId};
inline constexpr MemoryLabel kMemTexture{kMemTextureId};
inline constexpr MemoryLabel kMemShader{kMemShaderId};
inline constexpr MemoryLabel kMemTextureCache{kMemTextureCacheId};
inline constexpr MemoryLabel kMemGfxDevice{kMemGfxDeviceId};
inline constexpr MemoryLabel kMemGfxThread{kMemGfxThreadId};
inline constexpr MemoryLabel kMemAnimation{kMemAnimationId};
inline constexpr MemoryLabel kMemAudio{kMemAudioId};
inline constexpr MemoryLabel kMemAudioData{kMemAudioDataId};
inline constexpr MemoryLabel kMemAudioProcessing{kMemAudioProcessingId};
inline constexpr MemoryLabel kMemFMOD{kMemFMODId};
inline constexpr MemoryLabel kMemFMODStream{kMemFMODStreamId};
inline constexpr MemoryLabel kMemFMODSample{kMemFMODSampleId};
inline constexpr MemoryLabel kMemFMODExtraDSP{kMemFMODExtraDSPId};
inline constexpr MemoryLabel kMemFont{kMemFontId};
inline constexpr MemoryLabel kMemPhysics{kMemPhysicsId};
inline constexpr MemoryLabel kMemSerialization{kMemSerializationId};
inline constexpr MemoryLabel kMemInput{kMemInputId};
inline constexpr MemoryLabel kMemIO{kMemIOId};
inline constexpr MemoryLabel kMemIO2{kMemIO2Id};
inline constexpr MemoryLabel kMemThreadStack{kMemThreadStackId};
inline constexpr MemoryLabel kMemTextAsset{kMemTextAssetId};
inline constexpr MemoryLabel kMemGarbageCollector{kMemGarbageCollectorId};
inline constexpr MemoryLabel kMemGLib{kMemGLibId};
inline constexpr MemoryLabel kMemGLibImage{kMemGLibImageId};
inline constexpr MemoryLabel kMemMono{kMemMonoId};
inline constexpr MemoryLabel kMemMonoCode{kMemMonoCodeId};
inline constexpr MemoryLabel kMemBaseObject{kMemBaseObjectId};
inline constexpr MemoryLabel kMemResource{kMemResourceId};
inline constexpr MemoryLabel kMemRenderer{kMemRendererId};
inline constexpr MemoryLabel kMemTransform{kMemTransformId};
inline constexpr MemoryLabel kMemFile{kMemFileId};
inline constexpr MemoryLabel kMemTempOverflow{kMemTempOverflowId};
inline constexpr MemoryLabel kMemNetwork{kMemNetworkId};
inline constexpr MemoryLabel kMemWebCam{kMemWebCamId};
inline constexpr MemoryLabel kMemProfiler{kMemProfilerId};
inline constexpr MemoryLabel kMemMemoryProfiler{kMemMemoryProfilerId};
inline constexpr MemoryLabel kMemMemoryProfilerString{kMemMemoryProfilerStringId};
inline constexpr MemoryLabel kMemCulling{kMemCullingId};
inline constexpr MemoryLabel kMemSkinning{kMemSkinningId};
inline constexpr MemoryLabel kMemTerrain{kMemTerrainId};
inline constexpr MemoryLabel kMemShadow{kMemShadowId};
inline constexpr MemoryLabel kMemSTL{kMemSTLId};
inline constexpr MemoryLabel kMemString{kMemStringId};
inline constexpr MemoryLabel kMemStaticString{kMemStaticStringId};
inline constexpr MemoryLabel kMemDynamicArray{kMemDynamicArrayId};
inline constexpr MemoryLabel kMemUTF16String{kMemUTF16StringId};
inline constexpr MemoryLabel kMemUtility{kMemUtilityId};
inline constexpr MemoryLabel kMemCurl{kMemCurlId};
inline constexpr MemoryLabel kMemPoolAlloc{kMemPoolAllocId};
inline constexpr MemoryLabel kMemNavigation{kMemNavigationId};
inline constexpr MemoryLabel kMemAssetServerCache{kMemAssetServerCacheId};
inline constexpr MemoryLabel kMemTypeTree{kMemTypeTreeId};
inline constexpr MemoryLabel kMemScriptManager{kMemScriptManagerId};
inline constexpr MemoryLabel kMemSubstance{kMemSubstanceId};
inline constexpr MemoryLabel kMemSprites{kMemSpritesId};
inline constexpr MemoryLabel kMemClusterRenderer{kMemClusterRendererId};
inline constexpr MemoryLabel kMemEditorGui{kMemEditorGuiId};
inline constexpr MemoryLabel kMemEditorUtility{kMemEditorUtilityId};
inline constexpr MemoryLabel kMemVersionControl{kMemVersionControlId};
inline constexpr MemoryLabel kMemUndoBuffer{kMemUndoBufferId};
inline constexpr MemoryLabel kMemUndo{kMemUndoId};
inline constexpr MemoryLabel kMemAssetDatabase{kMemAssetDatabaseId};
inline constexpr MemoryLabel kMemPreviewImage{kMemPreviewImageId};
inline constexpr MemoryLabel kMemAssetImporter{kMemAssetImporterId};
inline constexpr MemoryLabel kMemFBXImporter{kMemFBXImporterId};
inline constexpr MemoryLabel kMemTempAlloc{kMemTempAllocId};
inline constexpr MemoryLabel kMemPS3VideoMemory{kMemPS3VideoMemoryId};
inline constexpr MemoryLabel kMemPS3RingBuffers{kMemPS3RingBuffersId};
inline constexpr MemoryLabel kMemPS3RSXBuffers{kMemPS3RSXBuffersId};
inline constexpr MemoryLabel kMemPS3DelayedRelease{kMemPS3DelayedReleaseId};
inline constexpr MemoryLabel kMemPSP2GXMBuffers{kMemPSP2GXMBuffersId};
inline constexpr MemoryLabel kMemPSP2GXMVertexData{kMemPSP2GXMVertexDataId};
inline constexpr MemoryLabel kMemWinRTTLS{kMemWinRTTLSId};
inline constexpr MemoryLabel kMemUI{kMemUIId};

// The label's name ("Custom" for ids outside 0..86).
const char* GetMemoryLabelName(MemoryLabel label);
