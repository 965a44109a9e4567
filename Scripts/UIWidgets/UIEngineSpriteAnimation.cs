using NerraEngine;

// A flip-book of engine sprites on the object's sprite renderer, else on its engine-sprite widget (switched
// at the widget's next frame update). One frame a step at a fixed rate, backwards for a negative rate,
// looping or stopping at the end; enabled means playing.
public class UIEngineSpriteAnimation : MonoBehaviour
{
    public Sprite[] frames;

    public SpriteRenderer spriteRenderer;

    public UIEngineSpriteWidget widget;

    // Frames a second; a negative rate plays backwards, 0 holds the current frame.
    [SerializeField]
    private int mFramesPerSecond = 20;

    // The real clock instead of the game's.
    public bool useRealTime = true;

    public bool loop = true;

    public int index;

    // The clock after which the next frame shows.
    public float nextTime;

    public bool isPlaying
    {
        get { return enabled; }
    }

    public int framesPerSecond
    {
        get { return mFramesPerSecond; }
        set { mFramesPerSecond = value; }
    }

    private float now
    {
        get { return useRealTime ? UIRealTime.GetTime() : Time.time; }
    }

    private int NextIndex()
    {
        return mFramesPerSecond > 0 ? index + 1 : index - 1;
    }

    // A finished non-looping animation starts again from its first frame.
    public void Play()
    {
        if (frames == null || frames.Length == 0)
            return;
        if (!enabled && !loop)
        {
            int next = NextIndex();
            if (next < 0 || next >= frames.Length)
                index = mFramesPerSecond < 0 ? frames.Length - 1 : 0;
        }
        enabled = true;
        UpdateSprite();
    }

    public void Pause()
    {
        enabled = false;
    }

    public void Rewind()
    {
        if (frames == null || frames.Length == 0)
            return;
        index = mFramesPerSecond < 0 ? frames.Length - 1 : 0;
        UpdateSprite();
    }

    void Start()
    {
        Play();
    }

    // At most one frame a call, whatever time has passed.
    void Update()
    {
        if (frames == null || frames.Length == 0)
        {
            enabled = false;
            return;
        }
        if (mFramesPerSecond == 0)
            return;
        float time = now;
        if (!(nextTime < time))
            return;
        nextTime = time;
        int next = NextIndex();
        if (!loop && (next < 0 || next >= frames.Length))
        {
            enabled = false;
            return;
        }
        index = UIMath.WrapIndex(next, frames.Length);
        UpdateSprite();
    }

    public void UpdateSprite()
    {
        if (frames == null || frames.Length == 0)
            return;
        if (spriteRenderer == null && widget == null)
        {
            spriteRenderer = GetComponent<SpriteRenderer>();
            widget = GetComponent<UIEngineSpriteWidget>();
            if (spriteRenderer == null && widget == null)
            {
                enabled = false;
                return;
            }
        }
        if (mFramesPerSecond != 0)
            nextTime = now + Mathf.Abs(1f / mFramesPerSecond);
        // An index set from outside may lie past the frames.
        Sprite shown = frames[UIMath.WrapIndex(index, frames.Length)];
        if (spriteRenderer != null)
            spriteRenderer.sprite = shown;
        else if (widget != null)
            widget.nextSprite = shown;
    }
}
