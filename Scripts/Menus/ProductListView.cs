using System.Collections.Generic;
using NerraEngine;

// The shop's products in a recycling list: a tap on a row's buy button comes out as productClicked.
public class ProductListView : MonoBehaviour
{
    public RecyclingList listView;
    public GameObject rowPrefab;
    public ProductListAdapter adapter;

    public event StoreProductHandler productClicked;

    void Start()
    {
        EnsureAdapter();
        if (listView == null)
        {
            Debug.LogError("ProductListView: " + name + " has no list view", this);
            return;
        }
        listView.SetSource(adapter);
    }

    // Products handed in before the view started are kept for it.
    void EnsureAdapter()
    {
        if (adapter != null)
            return;
        adapter = new ProductListAdapter(new List<StoreProduct>(), rowPrefab);
        adapter.rowClicked += OnRowClicked;
    }

    void OnRowClicked(StoreProduct product)
    {
        StoreProductHandler handler = productClicked;
        if (handler != null)
            handler(product);
    }

    public int GetCount()
    {
        return adapter != null ? adapter.Count() : 0;
    }

    public void SetProducts(List<StoreProduct> products)
    {
        EnsureAdapter();
        if (products != null)
            adapter.AddRange(products);
        adapter.NotifyChanged();
    }

    public void Clear()
    {
        EnsureAdapter();
        adapter.Clear();
        adapter.NotifyChanged();
    }
}
