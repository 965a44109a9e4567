using System;
using System.Collections;
using NerraEngine;

// A move's animated 3D prop: plays its clips one at a time and can break into four flying pieces.
public class MoveProp : MonoBehaviour
{
    public Transform piece1;
    public Transform piece2;
    public Transform piece3;
    public Transform piece4;
    public GameObject wholeModel;
    public AnimationClip introClip;
    public AnimationClip revealClip;
    public AnimationClip strikeClip;
    public AnimationClip finishClip;
    public Transform cachedTransform;
    public GameObject modelParent;
    public Component model;
    public new Animation animation;
    public ParticleSystem particles;

    // The shatter's per-piece state, readable while it runs.
    [NonSerialized]
    public Vector3[] pieceVelocities;
    [NonSerialized]
    public int[] pieceAngles;
    [NonSerialized]
    public Vector3[] spinAxes;
    [NonSerialized]
    public int spinSpeed;

    public const float ShatterSpeed = 1000.0f;
    public const float ShatterZDropPerFrame = 92.0f;

    void Awake()
    {
        cachedTransform = transform;
        GameObject modelObject = model != null ? model.gameObject : gameObject;
        Animation found = model as Animation;
        if (found == null)
            found = modelObject.GetComponent<Animation>();
        if (found == null)
            found = modelObject.AddComponent<Animation>();
        animation = found;
        if (modelParent != null)
        {
            cachedTransform.parent = modelParent.transform;
            cachedTransform.localPosition = Vector3.zero;
            cachedTransform.localRotation = Quaternion.identity;
            cachedTransform.localScale = Vector3.one;
            gameObject.layer = modelParent.layer;
        }
        particles = GetComponent<ParticleSystem>();
        if (particles != null)
            particles.Stop(true);
    }

    public Transform[] Pieces
    {
        get { return new Transform[] { piece1, piece2, piece3, piece4 }; }
    }

    // Ends when the animation stops playing the clip; a missing clip ends at once.
    public void PlayAndWait(AnimationClip clip, Action onDone)
    {
        if (clip != null && animation[clip.name] == null)
            animation.AddClip(clip, clip.name);
        StartCoroutine(WaitForAnimation(clip, onDone));
    }

    IEnumerator WaitForAnimation(AnimationClip clip, Action onDone)
    {
        if (clip != null)
        {
            animation.enabled = true;
            string clipName = clip.name;
            animation.Play(clipName);
            while (animation.IsPlaying(clipName))
                yield return null;
        }
        GameUtils.InvokeIfSet(onDone);
    }

    public void ResetPose()
    {
        if (wholeModel != null)
            wholeModel.SetActive(true);
        foreach (Transform piece in Pieces)
        {
            if (piece == null)
                continue;
            piece.localPosition = Vector3.zero;
            piece.localEulerAngles = Vector3.zero;
        }
        (cachedTransform != null ? cachedTransform : transform).localScale = Vector3.one;
    }

    public void Shatter()
    {
        StartCoroutine(ShatterPieces());
    }

    // Runs until the prop is deactivated.
    IEnumerator ShatterPieces()
    {
        if (wholeModel != null)
            wholeModel.SetActive(false);
        Transform[] pieces = Pieces;
        pieceAngles = new int[]
        {
            NerraEngine.Random.Range(0, 90), NerraEngine.Random.Range(0, -90),
            NerraEngine.Random.Range(-90, -180), NerraEngine.Random.Range(90, 180),
        };
        pieceVelocities = new Vector3[4];
        spinAxes = new Vector3[4];
        for (int i = 0; i < 4; ++i)
        {
            float a = pieceAngles[i] * 0.01745329f;
            pieceVelocities[i] = new Vector3(Mathf.Sin(a), 0.0f, Mathf.Cos(a)) * ShatterSpeed;
        }
        for (int i = 0; i < 4; ++i)
        {
            const float twoPi = 6.283185f;
            spinAxes[i] = new Vector3(NerraEngine.Random.Range(0.0f, twoPi), NerraEngine.Random.Range(0.0f, twoPi),
                NerraEngine.Random.Range(0.0f, twoPi));
        }
        spinSpeed = NerraEngine.Random.Range(50, 100);
        while (true)
        {
            float dt = Time.deltaTime;
            for (int i = 0; i < 4; ++i)
            {
                Transform piece = pieces[i];
                if (piece != null)
                    piece.localPosition = piece.localPosition + pieceVelocities[i] * dt;
                pieceVelocities[i].z -= ShatterZDropPerFrame;
                if (piece != null)
                    piece.localEulerAngles = piece.localEulerAngles + spinAxes[i] * dt * spinSpeed;
            }
            yield return null;
        }
    }
}

// Props by move kind: kind k hands out the first prefab of the k-th group; a kind outside 1 to 3, or a group
// left empty, falls back to the first group that has a prefab.
public class MovePropPool : ObjectPool<MoveProp>
{
    readonly MoveProp[][] groups;

    public MovePropPool(GameObject rootObject, MoveProp[][] groups) : base(rootObject, Filled(groups))
    {
        this.groups = groups;
    }

    static MoveProp[][] Filled(MoveProp[][] groups)
    {
        MoveProp[][] kept = new MoveProp[groups.Length][];
        for (int i = 0; i < groups.Length; ++i)
            kept[i] = groups[i] ?? new MoveProp[0];
        return kept;
    }

    // The prefab name of a move kind; null when no group has a prefab.
    public string KeyOf(int kind)
    {
        if (kind >= 1 && kind <= groups.Length && groups[kind - 1] != null && groups[kind - 1].Length > 0)
            return groups[kind - 1][0].name;
        foreach (MoveProp[] group in groups)
        {
            if (group != null && group.Length > 0)
                return group[0].name;
        }
        return null;
    }

    public MoveProp Spawn(int kind, GameObject parent)
    {
        string key = KeyOf(kind);
        return key != null ? Spawn(key, parent) : null;
    }
}
