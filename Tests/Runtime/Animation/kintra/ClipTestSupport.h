/*
 * Turns plain vectors written in a test into a Clip whose arrays live in the caller's allocator.
 * StreamWords flattens key blocks into 32-bit words, and BuildClip copies those words into the
 * clip beside the dense samples and the constants. Nothing is checked on the way, so a test can
 * also build a damaged clip and hand it to IsClipIntact.
 */
#pragma once
// Clips built in tests: key blocks, dense frames and constants laid out in one allocator.

#include <cstring>
#include <vector>

#include "Runtime/Animation/kintra/Clip.h"

namespace KintraTest
{
    struct StreamedKey
    {
        uint32_t curve;
        float c[4];
    };

    struct StreamedBlock
    {
        float time;
        std::vector<StreamedKey> keys;
    };

    inline std::vector<uint32_t> StreamWords(const std::vector<StreamedBlock>& blocks)
    {
        std::vector<uint32_t> words;
        for (const StreamedBlock& block : blocks)
        {
            uint32_t word;
            // Copies the float's bits unchanged; a conversion would turn the time 0.5 into the
            // integer 0.
            std::memcpy(&word, &block.time, 4);
            words.push_back(word);
            // A block is two header words, then five words a key: two keys take 2 + 2 * 5 = 12
            // words, or 48 bytes.
            words.push_back(uint32_t(block.keys.size()));
            for (const StreamedKey& key : block.keys)
            {
                words.push_back(key.curve);
                for (float c : key.c)
                {
                    std::memcpy(&word, &c, 4);
                    words.push_back(word);
                }
            }
        }
        return words;
    }

    // A clip record whose arrays come from the allocator.
    inline kintra::animation::Clip* BuildClip(kintra::memory::Allocator& allocator, const std::vector<uint32_t>& words,
        uint32_t streamedCurves, uint32_t denseCurves, int32_t frames, float rate, float begin,
        const std::vector<float>& samples, const std::vector<float>& constants)
    {
        using namespace kintra;
        animation::Clip* clip = AllocateRecord<animation::Clip>(allocator, 4);
        clip->m_StreamedClip.dataSize = uint32_t(words.size());
        clip->m_StreamedClip.data = AllocateArray<uint32_t>(allocator, uint32_t(words.size()), 4);
        // An empty vector may return a null data(), which memcpy must not be given even for zero
        // bytes.
        if (!words.empty())
            std::memcpy(clip->m_StreamedClip.data.Get(), words.data(), words.size() * 4);
        clip->m_StreamedClip.curveCount = streamedCurves;
        clip->m_DenseClip.m_FrameCount = frames;
        clip->m_DenseClip.m_CurveCount = denseCurves;
        clip->m_DenseClip.m_SampleRate = rate;
        clip->m_DenseClip.m_BeginTime = begin;
        // Taken from the vector and not from frames * curves, so the two can be made to disagree.
        clip->m_DenseClip.m_SampleArraySize = uint32_t(samples.size());
        clip->m_DenseClip.m_SampleArray = AllocateArray<float>(allocator, uint32_t(samples.size()), 4);
        if (!samples.empty())
            std::memcpy(clip->m_DenseClip.m_SampleArray.Get(), samples.data(), samples.size() * 4);
        clip->m_ConstantClip.dataSize = uint32_t(constants.size());
        clip->m_ConstantClip.data = AllocateArray<float>(allocator, uint32_t(constants.size()), 4);
        if (!constants.empty())
            std::memcpy(clip->m_ConstantClip.data.Get(), constants.data(), constants.size() * 4);
        return clip;
    }
}
