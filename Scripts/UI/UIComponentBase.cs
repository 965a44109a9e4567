using NerraEngine;

// The behaviour base of the toolkit's controls.
public class UIComponentBase : MonoBehaviour
{
}
