using System;
using System.Collections.Generic;
using NerraEngine;

// An idle-move candidate: an animation type and its weight (in a character's list, the running sum of the
// weights up to and including this entry).
public class WeightedMove
{
    public int Id;
    public int Weight;

    public WeightedMove(int id, int weight)
    {
        Id = id;
        Weight = weight;
    }
}

// The fighter on stage, on the root of a character model; spawned from the characters pool, which resets it
// when it comes back.
public class Character : MonoBehaviour
{
    public List<WeightedMove> Moves;
    // The model's body transforms, set in the prefab (declared in the order of indexes 0, 1, 6, 2, 3, 4, 5, 7).
    public Transform BodyTransform0;
    public Transform BodyTransform1;
    public Transform BodyTransform6;
    public Transform BodyTransform2;
    public Transform BodyTransform3;
    public Transform BodyTransform4;
    public Transform BodyTransform5;
    public Transform BodyTransform7;
    // Camera and effect anchors that follow the side the character faces.
    public Transform[] Anchors;
    // Two extra objects of the model, switched together; the second always lives on AttachmentLayer.
    public GameObject AttachmentA;
    public GameObject AttachmentB;
    public const int AttachmentLayer = 11;
    // Stops the animation being played; run and cleared by a reset.
    public Action PendingCallback;
    // With every animation a play starts.
    public Action<IAnim> AnimationStarted;
    public CharacterInformation Information;
    public float CrossFadeSeconds;
    const float LevelScaleStep = 0.001020408f;
    // The bone offsets handed out, by bone.
    readonly Dictionary<Transform, BoneOffset> boneOffsets = new Dictionary<Transform, BoneOffset>();
    readonly Dictionary<Component, Component> componentCache = new Dictionary<Component, Component>();

    void Awake()
    {
        ResetState();
    }

    // Body transforms 0 to 7; 8 and every other index the character's own transform.
    public Transform GetBodyTransform(int index)
    {
        switch (index)
        {
        case 0: return BodyTransform0;
        case 1: return BodyTransform1;
        case 2: return BodyTransform2;
        case 3: return BodyTransform3;
        case 4: return BodyTransform4;
        case 5: return BodyTransform5;
        case 6: return BodyTransform6;
        case 7: return BodyTransform7;
        default: return transform;
        }
    }

    // Starts an animation: announced to AnimationStarted. Playing its clip and running its events is the
    // character's player, not built yet.
    public void PlayAnim(IAnim animation)
    {
        if (AnimationStarted != null)
            AnimationStarted(animation);
    }

    // Back to the state of a fresh character: the one idle move (type 1), no callbacks, no owner (scale 1).
    public void ResetState()
    {
        Moves = new List<WeightedMove> { new WeightedMove(1, 90) };
        AnimationStarted = null;
        SetInformation(null);
        if (PendingCallback != null)
            PendingCallback();
        PendingCallback = null;
        SetAttachmentsActive(true);
        CrossFadeSeconds = 0.0f;
    }

    // The anchor, its local x mirrored when needed so that it has the sign of the side the character faces.
    public Transform MirrorToFacing(int index)
    {
        Transform anchor = Anchors[index];
        float forwardX = transform.forward.x;
        Vector3 local = anchor.localPosition;
        if ((forwardX < 0.0f && local.x > 0.0f) || (forwardX >= 0.0f && local.x < 0.0f))
            anchor.localPosition = new Vector3(-local.x, local.y, local.z);
        return anchor;
    }

    public Transform GetFacingAnchor(int index, out bool facesNegativeX)
    {
        Transform anchor = MirrorToFacing(index);
        facesNegativeX = transform.forward.x < 0.0f;
        return anchor;
    }

    // The whole model on the layer, then the second attachment back on its own.
    public void SetLayers(int layer)
    {
        GameUtils.SetLayerRecursively(gameObject, layer);
        if (AttachmentB != null)
            GameUtils.SetLayerRecursively(AttachmentB, AttachmentLayer);
    }

    public void SetAttachmentsActive(bool active)
    {
        if (AttachmentA != null)
            AttachmentA.SetActive(active);
        if (AttachmentB != null)
            AttachmentB.SetActive(active);
    }

    // The key's drift behaviour: one on it is answered as it is; otherwise one is added to the key's object (our
    // choice where none exists) and kept for the key.
    public Component GetCachedComponent(Component key)
    {
        Component cached;
        if (componentCache.TryGetValue(key, out cached) && cached != null)
            return cached;
        TransformDrift own = key.GetComponent<TransformDrift>();
        if (own != null)
            return own;
        TransformDrift added = key.gameObject.AddComponent<TransformDrift>();
        componentCache[key] = added;
        return added;
    }

    // The bone's offset component, added when it has none; the same one on every later call.
    public BoneOffset GetOrAddBoneOffset(Transform bone)
    {
        BoneOffset offset;
        if (boneOffsets.TryGetValue(bone, out offset) && offset != null)
            return offset;
        offset = bone.GetComponent<BoneOffset>();
        if (offset == null)
            offset = bone.gameObject.AddComponent<BoneOffset>();
        boneOffsets[bone] = offset;
        return offset;
    }

    // The owner's state; the fighter grows with the owner's level (1.0 at level 1, 1.1 at level 99), 1.0 without one.
    public void SetInformation(CharacterInformation information)
    {
        Information = information;
        float scale = 1.0f;
        if (information != null && information.levelEntry != null)
        {
            float level = information.levelEntry.Level;
            scale = (float)(1.0 + ((double)level - 1.0) * (double)LevelScaleStep);
        }
        transform.localScale = new Vector3(scale, scale, scale);
    }

    // The weights become running sums in list order.
    public void SetMoves(WeightedMove[] moves)
    {
        Moves = new List<WeightedMove>(moves.Length);
        int running = 0;
        foreach (WeightedMove move in moves)
        {
            running += move.Weight;
            Moves.Add(new WeightedMove(move.Id, running));
        }
    }
}
