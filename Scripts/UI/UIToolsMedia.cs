using System;
using System.IO;
using NerraEngine;

// UI sounds through one shared listener with the toolkit's persisted volume, small files under the
// application's data folder, the system clipboard, premultiplied colours and the toolkit's text forwarders.
public static partial class UITools
{
    private const string SoundVolumeKey = "UIVol";

    // Platforms whose sandbox gives the game no writable data folder.
    private const int NoFilesPlatformA = 3;
    private const int NoFilesPlatformB = 5;

    private static AudioListener cachedListener;
    private static bool soundVolumeLoaded;
    private static float soundVolume = 1;

    public static float uiSoundVolume
    {
        get
        {
            if (!soundVolumeLoaded)
            {
                soundVolumeLoaded = true;
                soundVolume = PlayerPrefs.GetFloat(SoundVolumeKey, 1);
            }
            return soundVolume;
        }
        set
        {
            if (soundVolume == value)
                return;
            soundVolumeLoaded = true;
            soundVolume = value;
            PlayerPrefs.SetFloat(SoundVolumeKey, value);
        }
    }

    public static AudioSource PlayUISound(AudioClip clip)
    {
        return PlayUISound(clip, 1, 1);
    }

    public static AudioSource PlayUISound(AudioClip clip, float volume)
    {
        return PlayUISound(clip, volume, 1);
    }

    // Plays the clip once over earlier sounds on the listener's object; none when too quiet or when no
    // listener can be found or made (one is added to the main camera, else the first camera).
    public static AudioSource PlayUISound(AudioClip clip, float volume, float pitch)
    {
        volume *= uiSoundVolume;
        if (clip == null || volume <= 0.01f)
            return null;
        if (cachedListener == null || !IsActive(cachedListener))
        {
            cachedListener = null;
            foreach (AudioListener listener in FindAllOfType<AudioListener>())
            {
                if (IsActive(listener))
                {
                    cachedListener = listener;
                    break;
                }
            }
            if (cachedListener == null)
            {
                Camera camera = Camera.main;
                if (camera == null)
                {
                    Camera[] cameras = FindAllOfType<Camera>();
                    camera = cameras.Length > 0 ? cameras[0] : null;
                }
                if (camera != null)
                    cachedListener = camera.gameObject.AddComponent<AudioListener>();
            }
        }
        if (cachedListener == null || !cachedListener.enabled || !cachedListener.gameObject.activeInHierarchy)
            return null;
        AudioSource source = GetOrAddComponent<AudioSource>(cachedListener.gameObject);
        source.pitch = pitch;
        source.PlayOneShot(clip, volume);
        return source;
    }

    public static bool canAccessFiles
    {
        get
        {
            int platform = Application.platform;
            return platform != NoFilesPlatformA && platform != NoFilesPlatformB;
        }
    }

    private static string DataFilePath(string fileName)
    {
        return Application.persistentDataPath + PathSeparator + fileName;
    }

    // Without bytes the file is deleted (true also when there was none). A file that cannot be made is
    // reported with the system's message.
    public static bool WriteFileBytes(string fileName, byte[] bytes)
    {
        if (!canAccessFiles)
            return false;
        string path = DataFilePath(fileName);
        if (bytes == null)
        {
            if (File.Exists(path))
                File.Delete(path);
            return true;
        }
        FileStream file;
        try
        {
            file = File.Create(path);
        }
        catch (Exception e)
        {
            Debug.LogError(e.Message);
            return false;
        }
        using (file)
            file.Write(bytes, 0, bytes.Length);
        return true;
    }

    public static byte[] ReadFileBytes(string fileName)
    {
        if (!canAccessFiles)
            return null;
        string path = DataFilePath(fileName);
        return File.Exists(path) ? File.ReadAllBytes(path) : null;
    }

    public static string clipboardText
    {
        get
        {
            TextEditor editor = new TextEditor();
            editor.PasteClipboard();
            return editor.textContent.text;
        }
        set
        {
            TextEditor editor = new TextEditor();
            editor.textContent = new GUIContent(value);
            editor.GainFocus();
            editor.SelectEverything();
            editor.CopySelection();
        }
    }

    public static Color PremultiplyColor(Color c)
    {
        if (c.a == 1)
            return c;
        c.r *= c.a;
        c.g *= c.a;
        c.b *= c.a;
        return c;
    }

    public static string ColorToHexRGB(Color c)
    {
        return UITextLayout.ColorToHexRGB(c);
    }

    public static Color HexColorRGB(string text, int offset)
    {
        return UITextLayout.HexColorRGB(text, offset);
    }

    public static string RemoveMarkup(string text)
    {
        return UITextLayout.RemoveMarkup(text);
    }
}
