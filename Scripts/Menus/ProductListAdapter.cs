using System.Collections.Generic;
using NerraEngine;
using Vintar.Common;

// The rows of the product list: a new row is made from the row prefab and its buy click relayed once; a
// parked row is shown again with the product of its new position.
public class ProductListAdapter : ListItemSource<StoreProduct>
{
    public readonly GameObject rowPrefab;

    public event StoreProductHandler rowClicked;

    public ProductListAdapter(List<StoreProduct> products, GameObject rowPrefab) : base(products)
    {
        this.rowPrefab = rowPrefab;
    }

    public List<StoreProduct> products
    {
        get { return list; }
    }

    // Every row comes from the one prefab, so every parked row may show any product.
    public override object GetItem(int index)
    {
        return null;
    }

    public override object CreateView(object reuse, int index)
    {
        Container cell = reuse as Container;
        if (cell == null)
        {
            cell = new Container(rowPrefab);
            if (cell.Item == null)
            {
                Debug.LogError("ProductListAdapter: the row prefab makes no row");
                return null;
            }
            // A template kept inactive in the scene makes inactive clones.
            cell.Item.SetActive(true);
            ProductRow made = cell.Item.GetComponent<ProductRow>();
            if (made != null)
                made.buyClicked += RaiseRowClicked;
            cell.View = made;
        }
        ProductRow row = cell.Item != null ? cell.Item.GetComponent<ProductRow>() : null;
        if (row == null)
        {
            Debug.LogError("ProductListAdapter: the row prefab has no ProductRow");
            return cell;
        }
        row.SetProduct(list[index]);
        return cell;
    }

    void RaiseRowClicked(StoreProduct product)
    {
        StoreProductHandler handler = rowClicked;
        if (handler != null)
            handler(product);
    }
}
