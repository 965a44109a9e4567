using NerraEngine;

// Only carries values set in the editor.
public class ValueHolderComponent : MonoBehaviour
{
    public Object first;
    public Object second;
    public int third;
    public int fourth;

    public ValueHolderComponent()
    {
        fourth = 2;
    }
}
