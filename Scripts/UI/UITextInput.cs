using System.Collections.Generic;
using NerraEngine;

// A text field's input side: selecting its object gives it the keys; submitting runs its submit list.
public class UITextInput : MonoBehaviour
{
    // The input whose submit list is running.
    public static UITextInput current;

    public List<UIEventCallback> onSubmit = new List<UIEventCallback>();

    public void Submit()
    {
        if (current != null)
            return;
        current = this;
        try
        {
            UIEventCallback.Execute(onSubmit);
        }
        finally
        {
            current = null;
        }
    }
}
