using System;
using System.Collections.Generic;
using System.Globalization;
using NerraEngine;
using Vintar.Plugins.Flurry;

// Looks up other players by name: the name field with its own blinking caret, a status line and the list of
// users found. The rows' actions go to the owner.
public class UserSearchScreen : ShowHideBehaviour
{
    public const string CaretText = "|";
    public const string ShownEvent = "user_search_shown";
    public const float BlinkSeconds = 0.5f;
    public const int IphonePlayer = 8;
    public const int AndroidPlayer = 11;

    public UITextInput nameInput;
    public GameObject rowPrefab;
    public RecyclingList resultList;
    public UITextWidget statusLabel;
    public UITextWidget inputLabel;
    public Action<ChallengeOpponent, int> onRowAction;
    public UserListAdapter adapter;
    public UITextWidget caret;
    public Action blinkTick;
    public int minNameLength = 3;

    static PopupManager Popups
    {
        get { return ServiceObjectStartup.ScreenManager != null ? ServiceObjectStartup.ScreenManager.Popups : null; }
    }

    public override void Initialize()
    {
        caret = UITools.AddWidget<UITextWidget>(inputLabel.gameObject);
        caret.bitmapFont = inputLabel.bitmapFont;
        caret.engineFont = inputLabel.engineFont;
        caret.fontSize = inputLabel.fontSize;
        // Printed in the typed text's colour, which the field's look chooses.
        caret.color = nameInput.activeTextColor;
        caret.SetText(CaretText);
        UIEventCallback.Add(nameInput.onSubmit, OnSubmit);
        adapter = new UserListAdapter(rowPrefab, resultList, (user, action) => GameUtils.InvokeIfSet(onRowAction, user, action));
        resultList.SetSource(adapter);
        inputLabel.SetText(LocalizedText.Get(TextId.UserSearchInputPrompt));
        statusLabel.SetText(LocalizedText.Get(TextId.UserSearchNoUsers));
        blinkTick = BlinkTick;
        UITextInput.Validator existing = nameInput.onValidate;
        nameInput.onValidate = (text, position, ch) =>
        {
            if (existing != null)
            {
                ch = existing(text, position, ch);
                if (ch == 0)
                    return ch;
            }
            return char.ToLower(ch, CultureInfo.CurrentCulture);
        };
        UIEventCallback.Add(nameInput.onChange, OnInputChanged);
    }

    public override void Show()
    {
        base.Show();
        FlurryPlugin.LogEvent(ShownEvent);
        statusLabel.SetText(LocalizedText.Get(TextId.UserSearchPrompt));
        statusLabel.gameObject.SetActive(true);
    }

    public override void Hide()
    {
        base.Hide();
        Clear(null);
    }

    public void Clear(GameObject sender)
    {
        nameInput.SetValue(string.Empty);
        ResetCaret();
        adapter.Clear();
        adapter.NotifyChanged();
        statusLabel.SetText(LocalizedText.Get(TextId.UserSearchPrompt));
        statusLabel.gameObject.SetActive(true);
    }

    void Update()
    {
        int platform = Application.platform;
        if ((platform == IphonePlayer || platform == AndroidPlayer) && TouchScreenKeyboard.visible && !nameInput.isSelected)
            ResetCaret();
    }

    public void OnSubmit()
    {
        string name = (nameInput.GetValue() ?? string.Empty).Trim();
        statusLabel.gameObject.SetActive(false);
        if (name.Length > minNameLength - 1)
        {
            PopupManager popups = Popups;
            if (popups != null)
                popups.ShowBlocker(true, true, true, null);
            GameServer.SearchUsers(name, OnSearchResult);
            return;
        }
        adapter.Clear();
        adapter.NotifyChanged();
        statusLabel.gameObject.SetActive(true);
    }

    public void OnSearchResult(List<ChallengeOpponent> users, DownloadResult result)
    {
        PopupManager popups = Popups;
        if (popups != null)
            popups.ShowBlocker(false, true, true, null);
        DownloadResultHandler.Dispatch(result, () =>
        {
            adapter.Clear();
            if (users != null && users.Count > 0)
            {
                adapter.items = users;
            }
            else
            {
                statusLabel.SetText(LocalizedText.Get(TextId.UserSearchNoUsers));
                statusLabel.gameObject.SetActive(true);
            }
            adapter.NotifyChanged();
        }, () =>
        {
            // The line was hidden by the submit; the player is told that nobody was found.
            statusLabel.SetText(LocalizedText.Get(TextId.UserSearchNoUsers));
            statusLabel.gameObject.SetActive(true);
        }, null, false);
    }

    public void ResetCaret()
    {
        nameInput.isSelected = true;
        float x = string.IsNullOrEmpty(nameInput.GetValue()) ? 0 : inputLabel.GetPrintedSize().x;
        Vector3 at = caret.transform.localPosition;
        caret.transform.localPosition = new Vector3(x, at.y, at.z);
        ThreadPooling.QueueOnMainThread(blinkTick, 0, true);
    }

    public void BlinkTick()
    {
        if (this == null)
            return;
        caret.enabled = nameInput.isSelected && !caret.enabled;
        if (gameObject.activeInHierarchy)
            ThreadPooling.QueueOnMainThread(blinkTick, BlinkSeconds, true);
    }

    public void OnInputChanged()
    {
        caret.enabled = nameInput.isSelected;
        Vector3 at = caret.transform.localPosition;
        caret.transform.localPosition = new Vector3(inputLabel.GetPrintedSize().x, at.y, at.z);
    }
}
