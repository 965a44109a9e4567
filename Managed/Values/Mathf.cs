namespace NerraEngine
{
    // The scalar functions of the engine API.
    public struct Mathf
    {
    }
}
