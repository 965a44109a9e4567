using System;

namespace NerraEngine
{
    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public sealed class SerializeField : Attribute { }

    [AttributeUsage(AttributeTargets.Field, Inherited = true, AllowMultiple = false)]
    public sealed class HideInInspector : Attribute { }

    [Obsolete("Use SerializeField on the private variables that you want to be serialized instead")]
    public sealed class SerializePrivateVariables : Attribute { }

    // On an "OnRenderImage" method: the image filter runs after the opaque objects.
    [AttributeUsage(AttributeTargets.Method | AttributeTargets.Class, Inherited = true, AllowMultiple = false)]
    public sealed class ImageEffectOpaque : Attribute { }

    // On an "OnRenderImage" method: the image filter turns the picture from HDR into LDR.
    [AttributeUsage(AttributeTargets.Method | AttributeTargets.Class, Inherited = true, AllowMultiple = false)]
    public sealed class ImageEffectTransformsToLDR : Attribute { }

    public interface ISerializationCallbackReceiver
    {
        void OnBeforeSerialize();
        void OnAfterDeserialize();
    }
}
