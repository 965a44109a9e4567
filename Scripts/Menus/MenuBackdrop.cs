using NerraEngine;

// A menu backdrop: the component the backdrop pool hands out.
public class MenuBackdrop : MonoBehaviour
{
}
