/*
 * Builds one humanoid rig from a constant table of body bones plus computed finger bones, and
 * frees it again. Creation makes the node paths, allocates the records, fills ids, reference
 * translations and joint axes in node order, and last attaches everything to the Human. Until then
 * a small holder keeps the pieces, so a failed allocation and a later destruction release them
 * through the same function. The paths are shared by the whole process, built once under a once
 * flag. Table order is node order, and the hand constants, finger ranges and axes numbering all
 * build on it.
 */
#include "Tools/SampleHumanoid/SampleHumanoid.h"

#include <cmath>
#include <mutex>
#include <string>

#include "Runtime/Animation/kintra/SkeletonDoF.h"
#include "Runtime/Utilities/CRC32.h"

using namespace kintra;
using namespace kintra::human;

namespace SampleHumanoid
{
    namespace
    {
        // Pi / 180: a table limit of 90 becomes about 1.5708 radians.
        constexpr float kDegrees = 0.0174532924f;
        // Sine and cosine of 45 degrees, the half angle of a quarter turn written as a quaternion.
        constexpr float kHalfSqrt2 = 0.70710677f;

        enum Side { kCentre, kLeft, kRight };
        // The joint frame in the reference pose: x the twist axis along the bone; the front-back
        // and down-up muscles turn about the side axis, except on the arms, whose down-up raises
        // them sideways. The head looks along its frame's -y, the eyes along +x: forward (+z).
        enum Frame { kUp, kDown, kAlongArm, kForward };

        // A node named after its human bone; the avatar root (bone -1) alone has no name and no axes.
        struct NodeSpec
        {
            // Row number of the parent, smaller than the row's own: paths are built in one forward
            // pass, and the search for a first child starts at the next row.
            int parent;
            int bone;
            float x, y, z; // local translation (x of the left side; the right side negates it)
            // Only kRight negates x, flips the axis signs and turns the arm frame; kCentre is
            // handled like kLeft.
            Side side;
            Frame frame;
            // Limits in degrees: x, y, z minimum and maximum; 0 0 for an axis without muscle.
            float minX, maxX, minY, maxY, minZ, maxZ;
        };

        // Row n is node n. Left and right rows carry the same numbers, and the mirroring happens
        // when the table is read. A row put in the middle shifts the parent numbers after it and
        // the two hand constants below.
        const NodeSpec kNodes[] = {
            {-1, -1, 0.0f, 0.0f, 0.0f, kCentre, kUp, 0, 0, 0, 0, 0, 0},
            {0, kHips, 0.0f, 1.0f, 0.0f, kCentre, kUp, 0, 0, 0, 0, 0, 0},
            {1, kLeftUpperLeg, 0.1f, -0.05f, 0.0f, kLeft, kDown, -60, 60, -60, 60, -90, 50},
            {2, kLeftLowerLeg, 0.0f, -0.45f, 0.0f, kLeft, kDown, -90, 90, 0, 0, -80, 80},
            {3, kLeftFoot, 0.0f, -0.42f, 0.0f, kLeft, kDown, 0, 0, -30, 30, -50, 50},
            {4, kLeftToes, 0.0f, -0.08f, 0.12f, kLeft, kDown, 0, 0, 0, 0, -50, 50},
            {1, kRightUpperLeg, 0.1f, -0.05f, 0.0f, kRight, kDown, -60, 60, -60, 60, -90, 50},
            {6, kRightLowerLeg, 0.0f, -0.45f, 0.0f, kRight, kDown, -90, 90, 0, 0, -80, 80},
            {7, kRightFoot, 0.0f, -0.42f, 0.0f, kRight, kDown, 0, 0, -30, 30, -50, 50},
            {8, kRightToes, 0.0f, -0.08f, 0.12f, kRight, kDown, 0, 0, 0, 0, -50, 50},
            {1, kSpine, 0.0f, 0.1f, 0.0f, kCentre, kUp, -40, 40, -40, 40, -40, 40},
            {10, kChest, 0.0f, 0.15f, 0.0f, kCentre, kUp, -40, 40, -40, 40, -40, 40},
            {11, kNeck, 0.0f, 0.25f, 0.0f, kCentre, kUp, -40, 40, -40, 40, -40, 40},
            {12, kHead, 0.0f, 0.1f, 0.0f, kCentre, kUp, -40, 40, -40, 40, -40, 40},
            {13, kLeftEye, 0.03f, 0.07f, 0.08f, kLeft, kForward, 0, 0, -20, 20, -10, 15},
            {13, kRightEye, 0.03f, 0.07f, 0.08f, kRight, kForward, 0, 0, -20, 20, -10, 15},
            {13, kJaw, 0.0f, 0.0f, 0.05f, kCentre, kForward, 0, 0, -10, 10, -10, 10},
            {11, kLeftShoulder, 0.04f, 0.2f, 0.0f, kLeft, kAlongArm, 0, 0, -15, 30, -15, 15},
            {17, kLeftUpperArm, 0.12f, 0.0f, 0.0f, kLeft, kAlongArm, -90, 90, -100, 100, -60, 100},
            {18, kLeftLowerArm, 0.28f, 0.0f, 0.0f, kLeft, kAlongArm, -90, 90, 0, 0, -80, 80},
            {19, kLeftHand, 0.26f, 0.0f, 0.0f, kLeft, kAlongArm, 0, 0, -40, 40, -80, 80},
            {11, kRightShoulder, 0.04f, 0.2f, 0.0f, kRight, kAlongArm, 0, 0, -15, 30, -15, 15},
            {21, kRightUpperArm, 0.12f, 0.0f, 0.0f, kRight, kAlongArm, -90, 90, -100, 100, -60, 100},
            {22, kRightLowerArm, 0.28f, 0.0f, 0.0f, kRight, kAlongArm, -90, 90, 0, 0, -80, 80},
            {23, kRightHand, 0.26f, 0.0f, 0.0f, kRight, kAlongArm, 0, 0, -40, 40, -80, 80},
        };
        constexpr int kBodyNodeCount = int(sizeof(kNodes) / sizeof(kNodes[0]));
        // Rows of the two hands in kNodes. The assertion below checks only the total, so these two
        // must be changed along with the table.
        constexpr int kLeftHandNode = 20;
        constexpr int kRightHandNode = 24;
        // Finger nodes follow the 25 body nodes: 25 to 39 on the left, 40 to 54 on the right.
        constexpr int kLeftFingerFirst = kBodyNodeCount;
        constexpr int kRightFingerFirst = kBodyNodeCount + hand::kBoneCount;
        static_assert(kRightFingerFirst + hand::kBoneCount == kNodeCount);

        // Paths: the parent's path, "/" and the bone's name; finger bones are named
        // <Side><Finger><Phalange> and chained within their finger.
        std::string s_Paths[kNodeCount];
        std::once_flag s_PathsMade;

        // An empty parent path adds no slash, so the node below the avatar root is "Hips" and not
        // "/Hips".
        std::string Child(const std::string& parent, const std::string& name)
        {
            return parent.empty() ? name : parent + "/" + name;
        }

        // Fills s_Paths in node order, body first, because a path is made from its parent's
        // finished path and the fingers start from the hands'. The root is skipped and keeps its
        // empty path.
        void BuildPaths()
        {
            for (int node = 1; node < kBodyNodeCount; ++node)
                s_Paths[node] = Child(s_Paths[kNodes[node].parent], HumanBoneName(kNodes[node].bone));
            for (int side = 0; side < 2; ++side)
            {
                const char* prefix = side == 0 ? "Left" : "Right";
                const int first = side == 0 ? kLeftFingerFirst : kRightFingerFirst;
                for (int finger = 0; finger < hand::kFingerCount; ++finger)
                {
                    // Starts again from the hand for each finger; the inner loop then lengthens
                    // this one string, which chains the phalanges.
                    std::string path = s_Paths[side == 0 ? kLeftHandNode : kRightHandNode];
                    for (int phalange = 0; phalange < hand::kPhalangeCount; ++phalange)
                    {
                        path = Child(path,
                            std::string(prefix) + hand::FingerName(finger) + hand::PhalangeName(phalange));
                        // The same numbering as in CreateSampleHumanoid: finger 1, phalange 2 of
                        // the left hand is 25 + 1 * 3 + 2 = 30.
                        s_Paths[first + finger * hand::kPhalangeCount + phalange] = path;
                    }
                }
            }
        }

        // To be called before s_Paths is read. Threads that arrive together wait here until the
        // array is complete.
        void MakePaths() { std::call_once(s_PathsMade, BuildPaths); }

        // The quaternion (x, y, z, w) that turns the joint's axes into the node's space: kUp takes
        // (1, 0, 0) to (0, 1, 0). Legs, body and eyes use one frame for both sides; only the arm's
        // frame depends on the side, because the right arm points to -x.
        float4 FrameRotation(Frame frame, Side side)
        {
            switch (frame)
            {
                case kUp: return float4(-0.5f, -0.5f, 0.5f, 0.5f); // x up, y back, z to the right
                case kDown: return float4(0.5f, -0.5f, -0.5f, 0.5f); // x down, y forward, z to the right
                case kForward: return float4(0.0f, -kHalfSqrt2, 0.0f, kHalfSqrt2); // x forward, y up
                case kAlongArm: break;
            }
            // x along the arm, outward.
            return side == kRight ? float4(0.0f, 1.0f, 0.0f, 0.0f) : quatIdentity();
        }

        // Every right frame is its left frame mirrored with two axes reversed: the signs that turn a
        // mirrored rotation into the same values as the left's.
        const float4 kRightSigns(-1.0f, -1.0f, 1.0f, 1.0f);

        // Regroups the limits from minimum and maximum pairs into two vectors: {-60, 60, -60, 60,
        // -90, 50} becomes a minimum of (-60, -60, -90) and a maximum of (60, 60, 50), then
        // radians.
        Axes MakeAxes(Frame frame, Side side, const float limits[6], float length)
        {
            Axes axes;
            axes.m_PreQ = FrameRotation(frame, side);
            axes.m_PostQ = axes.m_PreQ;
            // Mirroring across x = 0 keeps a rotation's part about world x and negates those about
            // y and z. In the kDown frame x is down, y forward and z to the right, so x and y
            // change sign and z does not, as kRightSigns has it.
            axes.m_Sgn = side == kRight ? kRightSigns : float4(1.0f);
            axes.m_Limit.m_Min = float4(limits[0] * kDegrees, limits[2] * kDegrees, limits[4] * kDegrees, 0.0f);
            axes.m_Limit.m_Max = float4(limits[1] * kDegrees, limits[3] * kDegrees, limits[5] * kDegrees, 0.0f);
            axes.m_Length = length;
            axes.m_Type = kintra::skeleton::kAxesSwingTwist;
            return axes;
        }

        float Length(const float4& t) { return std::sqrt(dot3(t, t)); }

        // Holds what has been allocated so far, so that each failure exit can hand it to Free in
        // one piece.
        struct Built
        {
            Human* human = nullptr;
            Skeleton* skeleton = nullptr;
            SkeletonPose* pose = nullptr;
            hand::Hand* hands[2] = {nullptr, nullptr};
        };

        // Takes a partly filled holder as well as a full one. The arrays go before the skeleton
        // record, as their addresses are read from it.
        void Free(Built& built, memory::Allocator& allocator)
        {
            if (built.skeleton != nullptr)
            {
                allocator.Deallocate(built.skeleton->m_Node.Get());
                allocator.Deallocate(built.skeleton->m_ID.Get());
                allocator.Deallocate(built.skeleton->m_AxesArray.Get());
                allocator.Deallocate(built.skeleton);
            }
            skeleton::DestroySkeletonPose(built.pose, allocator);
            allocator.Deallocate(built.hands[0]);
            allocator.Deallocate(built.hands[1]);
            allocator.Deallocate(built.human);
        }
    }

    // The strings do not change once built, so the pointer stays good for later calls. The node
    // must be from 0 to 54; it is not checked.
    const char* NodePath(int node)
    {
        MakePaths();
        return s_Paths[node].c_str();
    }

    // Allocates in stages, testing after each one and freeing the earlier stages on failure. The
    // paths are needed first because the node ids are hashed from them.
    Human* CreateSampleHumanoid(memory::Allocator& allocator)
    {
        MakePaths();
        Built built;
        built.human = AllocateRecord<Human>(allocator, 16);
        built.skeleton = AllocateRecord<Skeleton>(allocator, 16);
        built.hands[0] = AllocateRecord<hand::Hand>(allocator);
        built.hands[1] = AllocateRecord<hand::Hand>(allocator);
        if (built.human == nullptr || built.skeleton == nullptr || built.hands[0] == nullptr ||
            built.hands[1] == nullptr)
        {
            Free(built, allocator);
            return nullptr;
        }
        Skeleton* skeleton = built.skeleton;
        Node* nodes = AllocateArray<Node>(allocator, kNodeCount);
        // The arrays are stored in the skeleton before they are tested, so that Free finds the
        // ones that were made when another was not.
        skeleton->m_Node = nodes;
        uint32_t* ids = AllocateArray<uint32_t>(allocator, kNodeCount);
        skeleton->m_ID = ids;
        // Every node but the root has axes; the hips' have no range, as no muscle drives them.
        const uint32_t axesCount = kNodeCount - 1;
        Axes* axes = AllocateArray<Axes>(allocator, axesCount, 16);
        skeleton->m_AxesArray = axes;
        if (nodes == nullptr || ids == nullptr || axes == nullptr)
        {
            Free(built, allocator);
            return nullptr;
        }
        // The counts are set before the pose is created, as the skeleton is all that the pose is
        // made from.
        skeleton->m_Count = kNodeCount;
        skeleton->m_AxesCount = axesCount;
        built.pose = skeleton::CreateSkeletonPose(skeleton, allocator);
        if (built.pose == nullptr)
        {
            Free(built, allocator);
            return nullptr;
        }

        Human* human = built.human;
        // Writing through this pointer fills the pose that the human will own. Only translations
        // are set here; rotations stay as the pose was created.
        xform* local = built.pose->m_X.Get();
        // Axes are handed out in node order and the root takes none, so node n gets axes n - 1:
        // the body uses 0 to 23 and the fingers 24 to 53, filling the array exactly.
        uint32_t nextAxes = 0;
        for (int node = 0; node < kBodyNodeCount; ++node)
        {
            const NodeSpec& spec = kNodes[node];
            nodes[node].m_ParentId = spec.parent;
            ids[node] = ComputeCRC32(s_Paths[node].c_str());
            const float x = spec.side == kRight ? -spec.x : spec.x;
            local[node].t = float4(x, spec.y, spec.z, 0.0f);
            // The root's bone of -1 would index in front of the array.
            if (spec.bone >= 0)
                human->m_HumanBoneIndex[spec.bone] = node;
        }
        // Lengths from each node to its first child.
        for (int node = 0; node < kBodyNodeCount; ++node)
        {
            // A second pass, because a bone's length needs the translation of a child that comes
            // later in the table.
            const NodeSpec& spec = kNodes[node];
            if (spec.bone < 0)
                continue;
            // Kept by bones without a child in the table, such as the toes, eyes and jaw.
            float length = 0.05f;
            for (int child = node + 1; child < kBodyNodeCount; ++child)
                if (kNodes[child].parent == node)
                {
                    // The first child in table order decides: the chest takes the neck's 0.25, not
                    // the distance to a shoulder.
                    length = Length(local[child].t);
                    break;
                }
            // The hands' children are finger nodes, which the search above does not cover; 0.09 is
            // how far out the four fingers start.
            if (spec.bone == kLeftHand || spec.bone == kRightHand)
                length = 0.09f;
            const float limits[6] = {spec.minX, spec.maxX, spec.minY, spec.maxY, spec.minZ, spec.maxZ};
            axes[nextAxes] = MakeAxes(spec.frame, spec.side, limits, length);
            nodes[node].m_AxesId = int32_t(nextAxes++);
        }

        // Fingers: thumb forward of the palm, the others side by side; spread on y, stretches on z.
        const float fingerLimits[hand::kPhalangeCount][6] = {
            {0, 0, -20, 20, -50, 50}, {0, 0, 0, 0, -45, 45}, {0, 0, 0, 0, -45, 45}};
        // Each length is also the offset of the next phalange; the last one, 0.02, has no further
        // node.
        const float phalangeLength[hand::kPhalangeCount] = {0.035f, 0.025f, 0.02f};
        for (int side = 0; side < 2; ++side)
        {
            const Side s = side == 0 ? kLeft : kRight;
            const float direction = side == 0 ? 1.0f : -1.0f;
            const int handNode = side == 0 ? kLeftHandNode : kRightHandNode;
            const int first = side == 0 ? kLeftFingerFirst : kRightFingerFirst;
            hand::Hand* bones = built.hands[side];
            for (int finger = 0; finger < hand::kFingerCount; ++finger)
            {
                for (int phalange = 0; phalange < hand::kPhalangeCount; ++phalange)
                {
                    const int b = finger * hand::kPhalangeCount + phalange;
                    const int node = first + b;
                    // The first phalange hangs from the hand, the others from the node just
                    // before, so a finger's nodes must stay consecutive.
                    nodes[node].m_ParentId = phalange == 0 ? handNode : node - 1;
                    ids[node] = ComputeCRC32(s_Paths[node].c_str());
                    // Spreads the fingers across the palm in steps of 0.02: finger 1 lies at 0.01
                    // and finger 4 at -0.05. The thumb has its own offset and ignores this.
                    const float palmZ = 0.03f - 0.02f * float(finger);
                    if (phalange > 0)
                        local[node].t = float4(direction * phalangeLength[phalange - 1], 0.0f, 0.0f, 0.0f);
                    else if (finger == hand::kThumb)
                        local[node].t = float4(direction * 0.03f, -0.01f, 0.035f, 0.0f);
                    else
                        local[node].t = float4(direction * 0.09f, 0.0f, palmZ, 0.0f);
                    axes[nextAxes] = MakeAxes(kAlongArm, s, fingerLimits[phalange], phalangeLength[phalange]);
                    nodes[node].m_AxesId = int32_t(nextAxes++);
                    bones->m_HandBoneIndex[b] = node;
                }
            }
        }

        // From here the human refers to all the pieces, and DestroySampleHumanoid finds them again
        // through these same four pointers.
        human->m_Skeleton = skeleton;
        human->m_SkeletonPose = built.pose;
        human->m_LeftHand = built.hands[0];
        human->m_RightHand = built.hands[1];
        human->m_HasLeftHand = true;
        human->m_HasRightHand = true;
        // The body's reference: the hips in root space.
        human->m_RootX = xformMul(local[kRootNode], local[human->m_HumanBoneIndex[kHips]]);
        return human;
    }

    // Collects the pieces back into a holder before anything is freed, since their addresses are
    // stored in the human. The allocator must be the one that created it.
    void DestroySampleHumanoid(Human* human, memory::Allocator& allocator)
    {
        if (human == nullptr)
            return;
        Built built;
        built.human = human;
        built.skeleton = human->m_Skeleton.Get();
        built.pose = human->m_SkeletonPose.Get();
        built.hands[0] = human->m_LeftHand.Get();
        built.hands[1] = human->m_RightHand.Get();
        Free(built, allocator);
    }
}
