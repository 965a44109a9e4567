using System;
using System.Collections.Generic;
using NerraEngine;

// A flip-book on the object's atlas sprite widget: the atlas's sprites whose names begin with a prefix, in
// name order, switched on the real clock at a fixed rate. Time not used for a frame is kept, so a slow
// game catches up one frame per engine frame.
public class UIAtlasSpriteAnimation : MonoBehaviour
{
    [SerializeField]
    private string mNamePrefix = "";

    public UISpriteWidget widget;

    [NonSerialized]
    public List<string> frameNames = new List<string>();

    // Frames a second; 0 or less stops the stepping.
    [SerializeField]
    private int mFramesPerSecond = 30;

    [SerializeField]
    private bool mLoop = true;

    // Fit the widget to each new sprite.
    public bool snapToPixels = true;

    // Time gathered towards the next frame.
    [NonSerialized]
    public float elapsed;

    [NonSerialized]
    public int index;

    [NonSerialized]
    public bool playing = true;

    public int frameCount
    {
        get { return frameNames.Count; }
    }

    public int framesPerSecond
    {
        get { return mFramesPerSecond; }
        set { mFramesPerSecond = value; }
    }

    public string namePrefix
    {
        get { return mNamePrefix; }
        set
        {
            if (string.Equals(mNamePrefix, value, StringComparison.Ordinal))
                return;
            mNamePrefix = value;
            RebuildFrameList();
        }
    }

    public bool loop
    {
        get { return mLoop; }
        set { mLoop = value; }
    }

    public bool isPlaying
    {
        get { return playing; }
    }

    public void Play()
    {
        playing = true;
    }

    public void Pause()
    {
        playing = false;
    }

    public void ResetToBeginning()
    {
        playing = true;
        index = 0;
        if (widget != null && frameNames.Count > 0)
        {
            widget.spriteName = frameNames[0];
            if (snapToPixels)
                widget.FitToPixels();
        }
    }

    // The atlas order filtered by the prefix, then sorted as the current culture sorts strings.
    public void RebuildFrameList()
    {
        if (widget == null)
            widget = GetComponent<UISpriteWidget>();
        frameNames.Clear();
        if (widget != null && widget.atlas != null)
        {
            List<UISpriteData> sprites = widget.atlas.GetSpriteList();
            for (int i = 0; i < sprites.Count; ++i)
            {
                string name = sprites[i].name;
                if (string.IsNullOrEmpty(mNamePrefix) || (name != null && name.StartsWith(mNamePrefix)))
                    frameNames.Add(name);
            }
            frameNames.Sort();
        }
    }

    public virtual void Start()
    {
        RebuildFrameList();
    }

    public virtual void Update()
    {
        if (!playing || frameNames.Count <= 1 || !Application.isPlaying || mFramesPerSecond <= 0)
            return;
        elapsed += UIRealTime.GetDeltaTime();
        float rate = 1f / mFramesPerSecond;
        if (!(rate < elapsed))
            return;
        elapsed -= rate;
        ++index;
        if (index >= frameNames.Count)
        {
            index = 0;
            playing = mLoop;
        }
        if (playing)
        {
            widget.spriteName = frameNames[index];
            if (snapToPixels)
                widget.FitToPixels();
        }
    }
}
