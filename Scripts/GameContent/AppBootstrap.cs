using NerraEngine;

// The game's start-up component. RootObject is the one game object kept across level loads under which
// the game's services attach their objects: null until a start-up stores it.
public class AppBootstrap : MonoBehaviour
{
    public static GameObject RootObject;
}
