/*
 * Searches a transform hierarchy for the place where an avatar's skeleton fits best. The
 * candidates are gathered once in pre-order, then each is scored, either by following path hashes
 * down the skeleton or by comparing the names of its direct children. The highest score wins, and
 * GetAvatarRootTransform falls back to the given transform when nothing scores.
 */
#include "Runtime/Animation/AvatarRoot.h"

#include <cstring>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/kintra/AvatarConstant.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

Transform& GetAvatarRootTransform(const Avatar* avatar, Transform& own, bool hasTransformHierarchy)
{
    const kintra::AvatarConstant* constant = avatar != nullptr ? avatar->GetAvatarConstant() : nullptr;
    const kintra::Skeleton* skeleton = constant != nullptr ? constant->m_AvatarSkeleton.Get() : nullptr;
    // Covers a null avatar and a null constant too, so constant can be followed from here on.
    if (skeleton == nullptr)
        return own;
    // A name table shorter than the skeleton names nothing.
    const uint32_t* names = constant->m_SkeletonNameIDCount >= skeleton->m_Count ? constant->m_SkeletonNameIDArray.Get()
                                                                                 : nullptr;
    Transform* found = FindAvatarRoot(skeleton, names, own, hasTransformHierarchy);
    return found != nullptr ? *found : own;
}

Transform* FindAvatarRoot(const kintra::Skeleton* skeleton, const uint32_t* nameIDs, Transform& start,
    bool hasTransformHierarchy)
{
    if (skeleton == nullptr)
        return nullptr;
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    candidates.reserve(size_t(skeleton->m_Count) * 2);
    CollectTransformHierarchy(start, candidates);

    Transform* best = nullptr;
    int bestScore = 0;
    // Also drives the early exit: with 10 candidates and a best score of 6, the loop stops after i
    // = 3, where 10 - 3 - 1 = 6 are left.
    const size_t count = candidates.size();
    for (size_t i = 0; i < count; ++i)
    {
        Transform& candidate = *candidates[i];
        const int score = hasTransformHierarchy ? CountMatchingSubtree(candidate, skeleton, 0, kCRC32Start)
                                                : CountMatchingChildNames(candidate, skeleton, nameIDs);
        // Strictly greater, so on a tie the earlier candidate stays; starting from 0 leaves best
        // null when nothing matches.
        if (score > bestScore)
        {
            bestScore = score;
            best = &candidate;
        }
        // No candidate after this one can score more than the ones that remain.
        if (size_t(bestScore) >= count - i - 1)
            break;
    }
    return best;
}

void CollectTransformHierarchy(Transform& transform, dynamic_array<Transform*>& list)
{
    list.push_back(&transform);
    const int children = transform.GetChildrenCount();
    for (int i = 0; i < children; ++i)
    {
        if (Transform* child = transform.GetChild(i))
            CollectTransformHierarchy(*child, list);
    }
}

// Takes and returns the state before the final complement, so a child's result can serve as
// parentState one level down.
uint32_t AppendPathHash(uint32_t parentState, const char* name)
{
    return CRC32AppendPathName(parentState, name);
}

// With 4 children and start 3 the order is 3, 0, 1, 2. Without children the loop never runs, so
// the modulo by zero is not reached. When nothing matches, out is left unchanged.
Transform* FindChildByPathHash(Transform& transform, uint32_t parentState, uint32_t hash, uint32_t& out, int start)
{
    const int children = transform.GetChildrenCount();
    for (int i = 0; i < children; ++i)
    {
        Transform* child = transform.GetChild((start + i) % children);
        if (child == nullptr)
            continue;
        const uint32_t state = AppendPathHash(parentState, child->GetName());
        if (~state == hash)
        {
            out = state;
            return child;
        }
    }
    return nullptr;
}

// Looking only past node relies on parents being stored before their children. Node itself is not
// counted, and an unmatched node hides everything below it. If node 1 hangs under 0, and 2 and 3
// under 1, a hierarchy lacking only 3 scores 1 + 1 = 2.
int CountMatchingSubtree(Transform& transform, const kintra::Skeleton* skeleton, int node, uint32_t pathState)
{
    int count = 0;
    int matchedChildren = 0;
    for (uint32_t m = uint32_t(node) + 1; m < skeleton->m_Count; ++m)
    {
        if (skeleton->m_Node[m].m_ParentId != node)
            continue;
        uint32_t childState = 0;
        // The number of matches so far is the starting guess: where children and skeleton nodes
        // share an order, the first try hits.
        Transform* child = FindChildByPathHash(transform, pathState, skeleton->m_ID[m], childState, matchedChildren);
        if (child == nullptr)
            continue;
        ++matchedChildren;
        count += 1 + CountMatchingSubtree(*child, skeleton, int(m), childState);
    }
    return count;
}

// One child scores once for each equal id, so a name used by two nodes adds 2.
int CountMatchingChildNames(Transform& transform, const kintra::Skeleton* skeleton, const uint32_t* nameIDs)
{
    if (nameIDs == nullptr)
        return 0;
    int count = 0;
    const int children = transform.GetChildrenCount();
    for (int i = 0; i < children; ++i)
    {
        Transform* child = transform.GetChild(i);
        if (child == nullptr)
            continue;
        const uint32_t hash = ComputeCRC32(child->GetName());
        for (uint32_t n = 0; n < skeleton->m_Count; ++n)
            count += nameIDs[n] == hash ? 1 : 0;
    }
    return count;
}
