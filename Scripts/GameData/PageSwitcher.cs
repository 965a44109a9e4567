using NerraEngine;

// Shows one of two pages, switched by two buttons; the pages keep their scene activation until a click.
public class PageSwitcher : MonoBehaviour
{
    public GameObject FirstPage;
    public GameObject SecondPage;
    public GameObject SecondPageButton;
    public GameObject FirstPageButton;

    void Start()
    {
        Listen(FirstPageButton);
        Listen(SecondPageButton);
    }

    void Listen(GameObject button)
    {
        if (button != null)
            UIInputHooks.FindOrAdd(button).onSignal2 += OnButtonClick;
    }

    public void OnButtonClick(GameObject clicked)
    {
        if (clicked == null)
            return;
        if (clicked == FirstPageButton)
        {
            SetActive(FirstPage, true);
            SetActive(SecondPage, false);
        }
        else if (clicked == SecondPageButton)
        {
            SetActive(FirstPage, false);
            SetActive(SecondPage, true);
        }
    }

    static void SetActive(GameObject page, bool active)
    {
        if (page != null)
            page.SetActive(active);
    }
}
