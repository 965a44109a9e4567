#pragma once
// One clip at one time onto a game object: an animator clip through the object's Animator, any other
// clip (or one the Animator cannot pose) through its legacy curves.

class AnimationClip;

namespace Nerra
{
    class GameObject;
}

void SampleAnimation(Nerra::GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);
