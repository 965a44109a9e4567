using NerraEngine;

// The game's start-up behaviour: keeps the value it was created with.
public class StartupBehaviour : MonoBehaviour
{
    public int Value;

    // A new game object carrying the behaviour with the value.
    public static StartupBehaviour Create(int value)
    {
        StartupBehaviour behaviour = new GameObject(typeof(StartupBehaviour).Name).AddComponent<StartupBehaviour>();
        behaviour.Value = value;
        return behaviour;
    }
}
