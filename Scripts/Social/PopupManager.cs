using NerraEngine;
using Vintar.Common;

// The game's modal popups live under one root object, on the popup layer, below the parent given at
// construction (the menus' layer A). Main thread only.
public class PopupManager
{
    public const string RootName = "PopupRoot";
    public const int RootLayer = 13;
    // The object name the message box is found by.
    public const string MessagePopupName = "MessagePopup";

    public readonly GameObject Root;

    public PopupManager(GameObject parent)
    {
        Root = UITools.AddChild(parent);
        Root.name = RootName;
        Root.layer = RootLayer;
    }

    // Every popup of the holder's list under the root, each inactive from the frame after its creation on; a
    // name listed twice finds the popup its first entry made.
    public void Preload()
    {
        foreach (string name in PopupHolderPreloadNames.Names)
        {
            ShowHideItem popup = MenuScreen.GetOrCreatePopup<ShowHideItem>(name, Root);
            CoroutineHost.Start(MenuScreen.DeactivateNextFrame(popup.GetCachedGameObject()));
        }
    }

    // The message box: the title as its main text, the message below it, one button; onClose gets the box's
    // hide as its continuation (null: the button closes at once).
    public MessagePopup ShowMessage(string title, string message, string buttonText, System.Action<System.Action> onClose)
    {
        MessagePopup popup = MenuScreen.GetOrCreatePopup<MessagePopup>(MessagePopupName, Root);
        popup.Show(message, title, buttonText, onClose, false);
        return popup;
    }
}
