using System.Collections.Generic;
using System.Reflection;
using Nerra.Tests.Host;
using NerraEngine;

namespace Nerra.Tests.Scripts.Hosted.Harness
{
    // What the game shows, read from its own state: the screen the navigation has open, the popups under the
    // rig and their queue, the busy overlay and the game speed's pause.
    public static class GameObservers
    {
        static readonly FieldInfo pausedField =
            typeof(GameSpeedManager).GetField("paused", BindingFlags.NonPublic | BindingFlags.Static);

        static MenuScreenManager Menus
        {
            get { return ServiceObjectStartup.ScreenManager; }
        }

        // The game flow's state.
        public static int FlowState
        {
            get { return GameFlow.State; }
        }

        // The name of the screen the navigation shows, or null.
        public static string ShownScreen
        {
            get
            {
                MenuScreen current = Menus != null ? Menus.Current : null;
                return current != null && current.gameObject.activeInHierarchy ? current.name : null;
            }
        }

        // The active popups under the rig's layer A and under the popup root, in child order.
        public static List<ShowHideItem> OpenPopups()
        {
            List<ShowHideItem> open = new List<ShowHideItem>();
            if (Menus == null)
                return open;
            foreach (Transform parent in new[] { Menus.layerA.transform, Menus.popupHolder.Root.transform })
            {
                for (int i = 0; i < parent.childCount; ++i)
                {
                    ShowHideItem item = parent.GetChild(i).GetComponent<ShowHideItem>();
                    if (item != null && item.gameObject.activeInHierarchy)
                        open.Add(item);
                }
            }
            return open;
        }

        // The open popup of that name, or null.
        public static ShowHideItem OpenPopup(string name)
        {
            foreach (ShowHideItem popup in OpenPopups())
            {
                if (popup.name == name)
                    return popup;
            }
            return null;
        }

        // The entries of the popup queue; the first is the popup on screen.
        public static int QueuedPopups
        {
            get { return Menus == null ? 0 : Menus.popupHolder.Queue.Count; }
        }

        // The texts the object's active labels show, in hierarchy order.
        public static List<string> Texts(GameObject root)
        {
            List<string> texts = new List<string>();
            foreach (UITextWidget label in root.GetComponentsInChildren<UITextWidget>())
                texts.Add(label.text);
            return texts;
        }

        // The active object below root (or root) with an enabled collider whose name or label text is the given
        // one: what a finger can tap; null when there is none.
        public static GameObject Button(GameObject root, string nameOrText)
        {
            foreach (Collider collider in root.GetComponentsInChildren<Collider>())
            {
                if (!collider.enabled)
                    continue;
                GameObject go = collider.gameObject;
                if (go.name == nameOrText || Texts(go).Contains(nameOrText))
                    return go;
            }
            return null;
        }

        // Whether the input-blocking overlay under layer D shows.
        public static bool BusyShown
        {
            get
            {
                if (Menus == null)
                    return false;
                Transform layer = Menus.layerD.transform;
                for (int i = 0; i < layer.childCount; ++i)
                {
                    Transform child = layer.GetChild(i);
                    if (child.GetComponent<ShowHideClickItem>() != null && child.gameObject.activeInHierarchy)
                        return true;
                }
                return false;
            }
        }

        public static bool GamePaused
        {
            get { return (bool)pausedField.GetValue(null); }
        }
    }

    // The engine's log lines from Begin until Lines is read.
    public sealed class LogLines
    {
        string[] lines;

        LogLines()
        {
        }

        public static LogLines Begin()
        {
            TestHost.BeginLogCapture();
            return new LogLines();
        }

        public string[] Lines
        {
            get
            {
                if (lines == null)
                    lines = TestHost.EndLogCapture();
                return lines;
            }
        }

        public bool Any(string part)
        {
            foreach (string line in Lines)
            {
                if (line.Contains(part))
                    return true;
            }
            return false;
        }
    }
}
