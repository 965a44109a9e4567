using System;
using System.Collections.Generic;

namespace NerraEngine
{
    // A game object holds components of the marked script class, and of every class below it, only once.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class DisallowMultipleInclusionAttribute : Attribute
    {
    }

    // The component types a game object holding the marked script needs; each may be null.
    [AttributeUsage(AttributeTargets.Class, AllowMultiple = true)]
    public sealed class RequiredComponentsAttribute : Attribute
    {
        public Type type0;
        public Type type1;
        public Type type2;

        public RequiredComponentsAttribute(Type requiredComponent)
        {
            type0 = requiredComponent;
        }

        public RequiredComponentsAttribute(Type requiredComponent, Type requiredComponent2)
        {
            type0 = requiredComponent;
            type1 = requiredComponent2;
        }

        public RequiredComponentsAttribute(Type requiredComponent, Type requiredComponent2, Type requiredComponent3)
        {
            type0 = requiredComponent;
            type1 = requiredComponent2;
            type2 = requiredComponent3;
        }
    }

    // Marks a script that runs in edit mode.
    [AttributeUsage(AttributeTargets.Class)]
    public sealed class EditModeScriptAttribute : Attribute
    {
    }

    // Data attributes nothing reads.
    public sealed class TextWithNumberAttribute : Attribute
    {
        public string text;
        public int number;

        public TextWithNumberAttribute(string text)
        {
            this.text = text;
            number = 0;
        }

        // Has no effect.
        public void Apply()
        {
        }
    }

    public sealed class TextOnlyAttribute : Attribute
    {
        public string text;

        public TextOnlyAttribute(string text)
        {
            this.text = text;
        }
    }

    // What the engine asks of a script class's attributes when it attaches a component of it. Attributes
    // are read on each class alone, never inherited; the walks end at MonoBehaviour.
    internal sealed class AttributeHelperEngine
    {
        // The marked class nearest MonoBehaviour among the class and its bases, or null.
        public static Type GetParentTypeDisallowingMultipleInclusion(Type type)
        {
            Stack<Type> classes = new Stack<Type>();
            for (; type != null && type != typeof(MonoBehaviour); type = type.BaseType)
                classes.Push(type);
            while (classes.Count > 0)
            {
                Type candidate = classes.Pop();
                if (candidate.GetCustomAttributes(typeof(DisallowMultipleInclusionAttribute), false).Length != 0)
                    return candidate;
            }
            return null;
        }

        // The required types, most derived class first, nulls left out; a class directly under
        // MonoBehaviour with one attribute answers that attribute's three entries as they are. Null when
        // nothing is required.
        public static Type[] GetRequiredComponents(Type klass)
        {
            List<Type> required = null;
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                object[] attributes = klass.GetCustomAttributes(typeof(RequiredComponentsAttribute), false);
                foreach (RequiredComponentsAttribute attribute in attributes)
                {
                    if (required == null && attributes.Length == 1 && klass.BaseType == typeof(MonoBehaviour))
                        return new Type[] { attribute.type0, attribute.type1, attribute.type2 };
                    if (required == null)
                        required = new List<Type>();
                    if (attribute.type0 != null)
                        required.Add(attribute.type0);
                    if (attribute.type1 != null)
                        required.Add(attribute.type1);
                    if (attribute.type2 != null)
                        required.Add(attribute.type2);
                }
            }
            return required == null ? null : required.ToArray();
        }

        public static bool CheckIsEditorScript(Type klass)
        {
            for (; klass != null && klass != typeof(MonoBehaviour); klass = klass.BaseType)
            {
                if (klass.GetCustomAttributes(typeof(EditModeScriptAttribute), false).Length != 0)
                    return true;
            }
            return false;
        }
    }
}
