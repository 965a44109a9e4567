using System;

// Declarative annotations for tools that read a script's metadata; no code of the game queries them.
// The declaration order is kept: tools list the kinds in it.
namespace Vintar.Common.Annotations
{
    public sealed class ScriptServiceAttribute : Attribute
    {
    }

    public sealed class MainThreadOnlyAttribute : Attribute
    {
    }

    public sealed class ScriptCategoryAttribute : Attribute
    {
        string name;

        public ScriptCategoryAttribute(string name)
        {
            this.name = name;
        }

        public string Name
        {
            get { return name; }
            set { name = value; }
        }
    }

    public sealed class AnyThreadAttribute : Attribute
    {
    }

    public sealed class ScriptDescriptionAttribute : Attribute
    {
        string text;

        public ScriptDescriptionAttribute()
        {
        }

        public ScriptDescriptionAttribute(string text)
        {
            this.text = text;
        }

        public string Text
        {
            get { return text; }
            set { text = value; }
        }
    }

    public sealed class ReplacedByAttribute : Attribute
    {
        string replacement;
        bool isError;

        public ReplacedByAttribute(string replacement) : this(replacement, false)
        {
        }

        public ReplacedByAttribute(string replacement, bool isError)
        {
            this.replacement = replacement;
            this.isError = isError;
        }

        public string Replacement
        {
            get { return replacement; }
            set { replacement = value; }
        }

        public bool IsError
        {
            get { return isError; }
            set { isError = value; }
        }
    }

    public sealed class InspectableAttribute : Attribute
    {
        bool visible;

        public InspectableAttribute() : this(true)
        {
        }

        public InspectableAttribute(bool visible)
        {
            this.visible = visible;
        }

        public bool Visible
        {
            get { return visible; }
            set { visible = value; }
        }
    }

    public sealed class TransientStateAttribute : Attribute
    {
    }

    public sealed class RequiresComponentAttribute : Attribute
    {
        Type component;

        public RequiresComponentAttribute(Type component)
        {
            this.component = component;
        }

        public Type Component
        {
            get { return component; }
            set { component = value; }
        }
    }

    // Column 7 of weight 1 unless given.
    public sealed class LayoutSlotAttribute : Attribute
    {
        int column;
        float weight;

        public LayoutSlotAttribute() : this(7, 1f)
        {
        }

        public LayoutSlotAttribute(int column) : this(column, 1f)
        {
        }

        public LayoutSlotAttribute(float weight) : this(7, weight)
        {
        }

        public LayoutSlotAttribute(int column, float weight)
        {
            this.column = column;
            this.weight = weight;
        }

        public int Column
        {
            get { return column; }
            set { column = value; }
        }

        public float Weight
        {
            get { return weight; }
            set { weight = value; }
        }
    }

    // Priority 7 with share 1 unless given.
    public sealed class ExportPriorityAttribute : Attribute
    {
        int priority;
        float share;

        public ExportPriorityAttribute() : this(7, 1f)
        {
        }

        public ExportPriorityAttribute(int priority) : this(priority, 1f)
        {
        }

        public ExportPriorityAttribute(float share) : this(7, share)
        {
        }

        public ExportPriorityAttribute(int priority, float share)
        {
            this.priority = priority;
            this.share = share;
        }

        public int Priority
        {
            get { return priority; }
            set { priority = value; }
        }

        public float Share
        {
            get { return share; }
            set { share = value; }
        }
    }

    public enum AnnotationTarget
    {
        Any = 0,
        Class = 1,
        Field = 2,
        Method = 3
    }

    public enum ThreadAffinity
    {
        Any = 0,
        MainThread = 1,
        Worker = 2
    }

    public sealed class ToolGroupAttribute : Attribute
    {
        string group;

        public ToolGroupAttribute()
        {
        }

        public ToolGroupAttribute(string group)
        {
            this.group = group;
        }

        public string Group
        {
            get { return group; }
            set { group = value; }
        }
    }

    public sealed class EditorOnlyAttribute : Attribute
    {
    }

    public sealed class DebugOnlyAttribute : Attribute
    {
    }

    public sealed class TooltipTextAttribute : Attribute
    {
        string text;

        public TooltipTextAttribute()
        {
        }

        public TooltipTextAttribute(string text)
        {
            this.text = text;
        }

        public string Text
        {
            get { return text; }
            set { text = value; }
        }
    }

    // Not sealed: the section form extends it.
    public class HelpLinkAttribute : Attribute
    {
        string link;

        public HelpLinkAttribute()
        {
        }

        public HelpLinkAttribute(string link)
        {
            this.link = link;
        }

        public string Link
        {
            get { return link; }
            set { link = value; }
        }
    }

    // A section of the inherited link's page; the link itself is left to the base.
    public sealed class HelpSectionAttribute : HelpLinkAttribute
    {
        string section;

        public HelpSectionAttribute()
        {
        }

        public HelpSectionAttribute(string section)
        {
            this.section = section;
        }

        public string Section
        {
            get { return section; }
            set { section = value; }
        }
    }

    public sealed class FormerNameAttribute : Attribute
    {
        string name;

        public FormerNameAttribute()
        {
        }

        public FormerNameAttribute(string name)
        {
            this.name = name;
        }

        public string Name
        {
            get { return name; }
            set { name = value; }
        }
    }

    public sealed class KeepMemberAttribute : Attribute
    {
    }

    public sealed class NoCopyAttribute : Attribute
    {
    }

    public sealed class ContentPathAttribute : Attribute
    {
        public string Path;

        public ContentPathAttribute()
        {
        }
    }

    public sealed class ReadOnlyFieldAttribute : Attribute
    {
    }

    public sealed class HideInListsAttribute : Attribute
    {
    }

    public sealed class SceneObjectOnlyAttribute : Attribute
    {
    }

    public sealed class AssetOnlyAttribute : Attribute
    {
    }

    public sealed class ScriptIconAttribute : Attribute
    {
        public string Icon;

        public ScriptIconAttribute()
        {
        }
    }

    public sealed class PrefabRootAttribute : Attribute
    {
    }

    public sealed class DefaultTextAttribute : Attribute
    {
        string text;

        public DefaultTextAttribute()
        {
        }

        public DefaultTextAttribute(string text)
        {
            this.text = text;
        }

        public string Text
        {
            get { return text; }
            set { text = value; }
        }
    }

    public sealed class ServerFieldAttribute : Attribute
    {
        string key;

        public ServerFieldAttribute(string key)
        {
            this.key = key;
        }

        public string Key
        {
            get { return key; }
            set { key = value; }
        }
    }

    public sealed class StatelessAttribute : Attribute
    {
    }
}
