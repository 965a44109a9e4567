using System;
using System.Collections;

namespace NerraEngine
{
    // The kinds of rule text that have a name of their own.
    public enum RuleTextKind
    {
        Plain = 0,
        Note = 1,
        Warning = 2,
    }

    // A rule's text on a member: given as text, or as the name of a kind.
    [AttributeUsage(AttributeTargets.All, AllowMultiple = true)]
    public sealed class RuleTextAttribute : Attribute
    {
        public string text;

        public RuleTextAttribute(RuleTextKind value)
        {
            text = value.ToString();
        }

        public RuleTextAttribute(string text)
        {
            this.text = text;
        }

        public override string ToString()
        {
            return text;
        }
    }

    // Marks a member that keeps its name in every build.
    [AttributeUsage(AttributeTargets.All)]
    public sealed class KeepNameAttribute : Attribute
    {
        public KeepNameAttribute()
        {
        }
    }

    // Marks a member that the engine reaches only through its internal calls.
    [AttributeUsage(AttributeTargets.All)]
    public sealed class EngineOnlyAttribute : Attribute
    {
        public EngineOnlyAttribute()
        {
        }
    }

    // A class that only stands for itself.
    public sealed class EngineMarker
    {
        public EngineMarker()
        {
        }
    }

    // The stack of the GUI's nested view states.
    public sealed class ViewStateStack : Stack
    {
        public ViewStateStack() : base()
        {
        }
    }
}
