using NerraEngine;

// Helpers of the UI toolkit for building object trees from code.
public static class UITools
{
    // A new game object named after T under parent (at the top of the scene when the parent is missing or
    // destroyed) carrying a new T.
    public static T AddChildWithComponent<T>(GameObject parent) where T : Component
    {
        GameObject child = new GameObject(typeof(T).Name);
        if (parent != null)
        {
            child.transform.parent = parent.transform;
            child.layer = parent.layer;
        }
        return child.AddComponent<T>();
    }
}
