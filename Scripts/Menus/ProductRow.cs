using NerraEngine;

public delegate void StoreProductHandler(StoreProduct product);

// One row of the shop's product list: the product's title, description, price and icon, and its buy button,
// whose click reports the product the row shows at that moment.
public class ProductRow : MonoBehaviour
{
    public GameObject buyButton;
    public UITextWidget titleLabel;
    public UITextWidget descriptionLabel;
    public UITextWidget priceLabel;
    public UISpriteWidget icon;
    public StoreProduct product;

    public event StoreProductHandler buyClicked;

    void Start()
    {
        if (buyButton == null)
        {
            Debug.LogError("ProductRow: the row " + name + " has no buy button", this);
            return;
        }
        UIInputHooks.FindOrAdd(buyButton).onSignal2 += OnBuyClick;
    }

    void OnBuyClick(GameObject button)
    {
        StoreProductHandler handler = buyClicked;
        if (handler != null)
            handler(product);
    }

    public void SetProduct(StoreProduct shown)
    {
        product = shown;
        Refresh();
    }

    // Without a product the row shows empty texts and no icon; a missing widget is left out.
    public void Refresh()
    {
        if (titleLabel != null)
            titleLabel.SetText(product != null ? product.Title : string.Empty);
        if (descriptionLabel != null)
            descriptionLabel.SetText(product != null ? product.Description : string.Empty);
        if (priceLabel != null)
            priceLabel.SetText(product != null ? product.PriceText : string.Empty);
        if (icon != null)
            icon.spriteName = product != null ? product.IconName : string.Empty;
    }
}
