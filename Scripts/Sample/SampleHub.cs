using System.Collections.Generic;
using System.Globalization;
using System.Linq;
using NerraEngine;
using Vintar.Common;

// The menu hub demo (--script-class SampleHub): the game's menus, the game server of the service settings and
// user "u-1" with 500 coins; the hub of the game's content under the menus' layer A with its offer screen, the
// shop started over the store of --store-catalogue. It logs where the offer trigger and, once the offer lists
// its packs, their buy buttons are on the screen (from the top left), the dimmer's alpha as the offer slides in,
// the listed packs with their prices, the ends of purchases, the coins and the message boxes. The hub is made
// once the game data is in. While an answer of another thread is awaited (the game data, the catalogue, a
// purchase) each frame also lets WaitMilliseconds of real time pass, so that an input script's later frames come
// after the answer on a loaded machine too. Frames are 0.05 s.
public class SampleHub : MonoBehaviour
{
    public const string LogPrefix = "SampleHub: ";
    public const int WaitMilliseconds = 50;

    MenuHubPanel hub;
    Camera eye;
    bool listed;
    bool placed;
    int coins = -1;
    MessagePopup shownBox;

    void Start()
    {
        Time.captureFramerate = 20;
        SampleDemoParts.UseSettingsServer();
        if (ServiceObjectStartup.Instance == null)
            ServiceObjectStartup.Initialize();
        UserManager.CurrentUser = new UserInformation("u-1", null, "Kai", 500, new List<CharacterInformation>(), null,
            new RankData(10, 0), 3, new List<ExtendedTutorialManager.Tips>(), false);
        ShopManager.Init();
        ShopManager.PurchaseFinished += (productId, detail, code, result) =>
            Log("the purchase of " + productId + " ended " + code + " " + result);
    }

    static void Log(string line)
    {
        Debug.Log(LogPrefix + line);
    }

    string At(GameObject target)
    {
        Vector3 p = eye.WorldToScreenPoint(target.transform.position);
        return string.Format(CultureInfo.InvariantCulture, "({0:F0}, {1:F0})", p.x, Screen.height - p.y);
    }

    void Build()
    {
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        GameObject made = UITools.AddChild(menus.layerA, PrefabLoader.LoadPrefab("MenuHubPanel", 3));
        hub = made.GetComponent<MenuHubPanel>();
        hub.Initialize();
        hub.Show();
        eye = UITools.CameraForLayer(made.layer);
        hub.offerTween.progressChanged += (state, value) => Log("dimmer alpha " +
            hub.dimmerWidget.color.a.ToString("0.######", CultureInfo.InvariantCulture) + " at " +
            value.ToString("0.######", CultureInfo.InvariantCulture) + " " + state);
    }

    bool Waiting
    {
        get
        {
            if (hub == null)
                return true;
            ShopOfferScreen offer = hub.offerScreen;
            return ShopManager.PurchaseInProgress || (offer != null && offer.busyIndicator.activeSelf);
        }
    }

    void Update()
    {
        if (Waiting)
            System.Threading.Thread.Sleep(WaitMilliseconds);
        MenuScreenManager menus = ServiceObjectStartup.ScreenManager;
        if (hub == null)
        {
            // The hub's rank needs the game data's brackets.
            if (menus != null && menus.Ready && CharacterDatabase.RankBrackets != null && CharacterDatabase.RankBrackets.Count > 0)
                Build();
            return;
        }
        // The button bar keeps to the view's edge: its anchor has placed it by the first frame after the hub's,
        // and it slides in from beyond it as the hub shows.
        if (!placed && (hub.barTween == null || hub.barTween.GetState() == Tweener.InternalState.AtEnd))
        {
            placed = true;
            Log("the hub shows, its offer trigger at " + At(hub.offerTrigger.gameObject));
        }
        ShopOfferScreen offer = hub.offerScreen;
        if (!listed && offer != null && offer.offerList.GetCount() > 0 && !offer.busyIndicator.activeSelf &&
            hub.offerTween.GetState() == Tweener.InternalState.AtEnd)
        {
            listed = true;
            Log("the offer lists " + string.Join(", ", offer.offerList.adapter.products.Select(p => p.ProductId + " " + p.PriceText).ToArray()));
            foreach (ProductRow row in offer.GetComponentsInChildren<ProductRow>())
            {
                if (row.product != null)
                    Log("buy " + row.product.ProductId + " at " + At(row.buyButton));
            }
        }
        UserInformation user = UserManager.CurrentUser;
        if (user != null && user.coins != coins)
        {
            coins = user.coins;
            Log("coins " + coins);
        }
        MessagePopup box = OpenBox(menus);
        if (box != shownBox)
        {
            shownBox = box;
            Log(box != null ? "a message box titled \"" + box.textLabel.text + "\" shows" : "the message box is closed");
        }
    }

    static MessagePopup OpenBox(MenuScreenManager menus)
    {
        if (menus == null || menus.Popups == null || menus.Popups.Root == null)
            return null;
        Transform parent = menus.Popups.Root.transform;
        for (int i = 0; i < parent.childCount; ++i)
        {
            MessagePopup popup = parent.GetChild(i).GetComponent<MessagePopup>();
            if (popup != null && popup.name == PopupManager.MessagePopupName && popup.gameObject.activeInHierarchy)
                return popup;
        }
        return null;
    }
}
