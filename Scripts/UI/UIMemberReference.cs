using System;
using System.Reflection;
using NerraEngine;

// Names a public field or property of a component, and reads and writes it with the conversions between
// text, integers and floats that bound members need. The member is looked up once.
[Serializable]
public class UIMemberReference
{
    private const string HashSource = "UIMemberReference";
    private const string MemberSeparator = ".";
    private const string NoMemberSuffix = ".[none]";
    private const string NoneText = "[none]";
    private const string ConversionFailedPrefix = "Cannot convert a value of type ";
    private const string ConversionFailedMiddle = " to the member's type ";

    private static readonly int sharedHash = HashSource.GetHashCode();

    [SerializeField]
    private Component mComponent;

    [SerializeField]
    private string mMemberName;

    [NonSerialized]
    private FieldInfo cachedField;

    [NonSerialized]
    private PropertyInfo cachedProperty;

    public UIMemberReference()
    {
    }

    public UIMemberReference(Component component, string memberName)
    {
        mComponent = component;
        mMemberName = memberName;
    }

    public Component component
    {
        get { return mComponent; }
        set
        {
            mComponent = value;
            ForgetLookup();
        }
    }

    public string memberName
    {
        get { return mMemberName; }
        set
        {
            mMemberName = value;
            ForgetLookup();
        }
    }

    public void Assign(Component target, string member)
    {
        mComponent = target;
        mMemberName = member;
        ForgetLookup();
    }

    public void Clear()
    {
        mComponent = null;
        mMemberName = null;
        ForgetLookup();
    }

    public void ForgetLookup()
    {
        cachedField = null;
        cachedProperty = null;
    }

    public bool isUsable
    {
        get { return mComponent != null && !string.IsNullOrEmpty(mMemberName); }
    }

    public bool isActive
    {
        get
        {
            if (mComponent == null)
                return false;
            Behaviour behaviour = mComponent as Behaviour;
            return behaviour == null || behaviour.enabled;
        }
    }

    public bool LookUpMember()
    {
        if (mComponent != null && !string.IsNullOrEmpty(mMemberName))
        {
            Type type = mComponent.GetType();
            cachedField = type.GetField(mMemberName);
            cachedProperty = type.GetProperty(mMemberName);
        }
        else
        {
            cachedField = null;
            cachedProperty = null;
        }
        return cachedField != null || cachedProperty != null;
    }

    private void LookUpWhenNeeded()
    {
        if (cachedField == null && cachedProperty == null && isUsable)
            LookUpMember();
    }

    public Type GetMemberType()
    {
        LookUpWhenNeeded();
        if (cachedProperty != null)
            return cachedProperty.PropertyType;
        if (cachedField != null)
            return cachedField.FieldType;
        return typeof(void);
    }

    public object GetValue()
    {
        LookUpWhenNeeded();
        if (cachedProperty != null)
            return cachedProperty.CanRead ? cachedProperty.GetValue(mComponent, null) : null;
        if (cachedField != null)
            return cachedField.GetValue(mComponent);
        return null;
    }

    public bool SetValue(object value)
    {
        LookUpWhenNeeded();
        if (cachedField == null && cachedProperty == null)
            return false;
        if (value == null)
        {
            try
            {
                if (cachedProperty != null && cachedProperty.CanWrite)
                {
                    cachedProperty.SetValue(mComponent, null, null);
                    return true;
                }
                if (cachedProperty == null)
                {
                    cachedField.SetValue(mComponent, null);
                    return true;
                }
            }
            catch (Exception)
            {
                return false;
            }
        }
        if (!ConvertValue(ref value))
        {
            if (Application.isPlaying)
                Debug.LogError(ConversionFailedPrefix + (value != null ? value.GetType().ToString() : NoneText)
                    + ConversionFailedMiddle + GetMemberType());
            return false;
        }
        if (cachedField != null)
        {
            cachedField.SetValue(mComponent, value);
            return true;
        }
        if (cachedProperty.CanWrite)
        {
            cachedProperty.SetValue(mComponent, value, null);
            return true;
        }
        return false;
    }

    public bool ConvertValue(ref object value)
    {
        if (mComponent == null)
            return false;
        Type to = GetMemberType();
        Type from;
        if (value == null)
        {
            if (to.IsValueType || to.IsInterface)
                return false;
            from = to;
        }
        else
        {
            from = value.GetType();
        }
        return ConvertValue(ref value, from, to);
    }

    public static bool IsConvertible(Type from, Type to)
    {
        object none = null;
        return ConvertValue(ref none, from, to);
    }

    public static bool IsConvertible(object value, Type to)
    {
        object copy = value;
        return ConvertValue(ref copy, value != null ? value.GetType() : to, to);
    }

    public static bool ConvertValue(ref object value, Type from, Type to)
    {
        if (to.IsAssignableFrom(from))
            return true;
        if (to == typeof(string))
        {
            value = value != null ? value.ToString() : NoneText;
            return true;
        }
        if (value == null)
            return false;
        if (to == typeof(int))
        {
            if (from == typeof(string))
            {
                int parsed;
                if (int.TryParse((string)value, System.Globalization.NumberStyles.Integer,
                        System.Globalization.CultureInfo.CurrentCulture, out parsed))
                {
                    value = parsed;
                    return true;
                }
                return false;
            }
            if (from == typeof(float))
            {
                value = Mathf.RoundToInt((float)value);
                return true;
            }
            return false;
        }
        if (to == typeof(float) && from == typeof(string))
        {
            float parsed;
            if (float.TryParse((string)value, out parsed))
            {
                value = parsed;
                return true;
            }
            return false;
        }
        return false;
    }

    public override bool Equals(object other)
    {
        if (other == null)
            return !isUsable;
        UIMemberReference reference = other as UIMemberReference;
        if (reference == null)
            return false;
        return mComponent == reference.mComponent && string.Equals(mMemberName, reference.mMemberName, StringComparison.Ordinal);
    }

    public override int GetHashCode()
    {
        return sharedHash;
    }

    public static string ToString(Component component, string memberName)
    {
        if (component == null)
            return null;
        string type = component.GetType().ToString();
        int dot = type.LastIndexOf('.');
        if (dot > 0)
            type = type.Substring(dot + 1);
        return string.IsNullOrEmpty(memberName) ? type + NoMemberSuffix : type + MemberSeparator + memberName;
    }

    public override string ToString()
    {
        return ToString(mComponent, mMemberName);
    }
}
