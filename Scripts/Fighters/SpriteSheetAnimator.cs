using System;
using NerraEngine;

// How a sprite sheet's frames follow each other. Values other than these loop as Loop does.
public enum SpriteSheetMode
{
    RandomStart = 0,
    Once = 1,
    Loop = 2,
    RandomFrame = 3,
}

// Plays a flip-book on its own renderer's material: the texture is a grid of Columns x Rows cells counted row
// by row from the top left, and the main texture's offset and scale are moved so that one cell shows.
// Columns and Rows must both be at least 1.
public class SpriteSheetAnimator : MonoBehaviour
{
    public const string MainTextureProperty = "_MainTex";

    public int[] SkipFrames = new int[0];
    // Run once per engine frame, before the clock moves; playback subscribes ShowFrame.
    public Action Tick;
    public Renderer CachedRenderer;
    public SpriteSheetMode Mode = SpriteSheetMode.RandomStart;
    public int Columns = 16;
    public int Rows = 1;
    public float FramesPerSecond = 10.0f;
    public bool UseEngineDeltaTime;
    public bool FaceCamera;
    public int LastShownFrame = -1;
    public int CurrentFrame;
    public float StartTime;
    public Vector3 FacingUp;
    // Playback clock in seconds; runs for the component's whole life and is never reset.
    public float Elapsed;

    void Awake()
    {
        CacheRenderer();
    }

    void Start()
    {
        BeginPlayback();
    }

    void Update()
    {
        Advance();
    }

    public void CacheRenderer()
    {
        CachedRenderer = GetComponent<Renderer>();
    }

    // Starts from the clock's current value. RandomStart adds whole seconds, so the first frames computed
    // are negative; ShowFrame keeps them negative and the texture's wrapping shows the cell from the right.
    public void BeginPlayback()
    {
        StartTime = Elapsed;
        if (Mode == SpriteSheetMode.RandomStart)
            StartTime += NerraEngine.Random.Range(0, Columns * Rows);
        float x = NerraEngine.Random.Range(-1.0f, 1.0f);
        float y = NerraEngine.Random.Range(-1.0f, 1.0f);
        FacingUp = new Vector3(x, y, 0.0f);
        Tick += ShowFrame;
        if (CachedRenderer != null)
            CachedRenderer.enabled = true;
    }

    public void Advance()
    {
        GameUtils.InvokeIfSet(Tick);
        Elapsed += UseEngineDeltaTime ? Time.deltaTime : GameSpeedManager.DeltaTime;
    }

    public void ShowFrame()
    {
        if (FaceCamera)
        {
            Camera main = Camera.main;
            if (main != null)
                transform.LookAt(main.transform, FacingUp);
        }
        int frames = Columns * Rows;
        CurrentFrame = (int)((Elapsed - StartTime) * FramesPerSecond);
        if (Mode == SpriteSheetMode.Once && CurrentFrame >= frames)
        {
            Tick -= ShowFrame;
            if (CachedRenderer != null)
                CachedRenderer.enabled = false;
            return;
        }
        CurrentFrame = CurrentFrame % frames;
        // Moving the start back by FramesPerSecond seconds (not its reciprocal) is the game's own rule;
        // later entries compare against the grown frame, so an ascending run is passed in one step.
        for (int i = 0; i < SkipFrames.Length; ++i)
        {
            if (SkipFrames[i] == CurrentFrame)
            {
                StartTime -= FramesPerSecond;
                CurrentFrame += 1;
            }
        }
        if (CurrentFrame == LastShownFrame)
            return;
        if (Mode == SpriteSheetMode.RandomFrame)
            LastShownFrame = CurrentFrame;
        float w = 1.0f / Columns;
        float h = 1.0f / Rows;
        int column;
        int row;
        if (Mode == SpriteSheetMode.RandomFrame)
        {
            column = NerraEngine.Random.Range(0, frames) % Columns;
            row = NerraEngine.Random.Range(0, frames) / Columns;
        }
        else
        {
            column = CurrentFrame % Columns;
            row = CurrentFrame / Columns;
        }
        Material material = CachedRenderer.material;
        material.SetTextureOffset(MainTextureProperty, new Vector2(column * w, 1.0f - h - row * h));
        material.SetTextureScale(MainTextureProperty, new Vector2(w, h));
    }
}
