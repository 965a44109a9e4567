#pragma once
// The transform under which an Animator binds its avatar skeleton: its own, unless the skeleton fits a
// transform deeper in its hierarchy better.

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Animation/kintra/Skeleton.h"

class Avatar;
class Transform;

// The avatar's skeleton root below own when the avatar has a skeleton, else own (also when the search
// finds nothing).
Transform& GetAvatarRootTransform(const Avatar* avatar, Transform& own, bool hasTransformHierarchy);

// The candidate (start or a descendant, in pre-order) that matches most of the skeleton, the outermost
// on equal scores; null when none matches anything. With a transform hierarchy a candidate scores the
// skeleton nodes found below it by path, without one the children named after a skeleton node.
Transform* FindAvatarRoot(const kintra::Skeleton* skeleton, const uint32_t* nameIDs, Transform& start,
    bool hasTransformHierarchy);

// The transform, then each child's subtree in child order.
void CollectTransformHierarchy(Transform& transform, dynamic_array<Transform*>& list);
// Path states are running CRC-32 values: kCRC32Start is the empty path; a stored path hash is the
// complement of a state.
uint32_t AppendPathHash(uint32_t parentState, const char* name);
// The child whose path hash equals hash, searched from child start and wrapping; its state in out.
Transform* FindChildByPathHash(Transform& transform, uint32_t parentState, uint32_t hash, uint32_t& out,
    int start);
// The skeleton nodes below node that have a transform below transform along their paths.
int CountMatchingSubtree(Transform& transform, const kintra::Skeleton* skeleton, int node, uint32_t pathState);
// Per direct child, the name ids (one per skeleton node) equal to the hash of its name.
int CountMatchingChildNames(Transform& transform, const kintra::Skeleton* skeleton, const uint32_t* nameIDs);
