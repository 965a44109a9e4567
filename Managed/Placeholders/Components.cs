namespace NerraEngine
{
    // The component classes the typed getters answer with; their subsystems fill them.
    public sealed class Rigidbody2D : Component { }
    public sealed class ConstantForce : Behaviour { }
    public class GUIElement : Behaviour { }
    public sealed class GUIText : GUIElement { }
    public sealed class GUITexture : GUIElement { }
    public sealed class NetworkView : Behaviour { }
    public class Joint : Component { }
    public sealed class HingeJoint : Joint { }
    public class ParticleEmitter : Component { }
    public sealed class CharacterController : Collider { }
}
