using System;
using System.Collections.Generic;
using System.Reflection;
using System.Text;
using NerraEngine;

// One argument of a callback entry: a literal value, or a field or property read from an object when the
// entry runs, or the object itself.
[Serializable]
public class UIEventCallbackParameter
{
    public NerraEngine.Object sourceObject;
    public string memberName;

    // The literal value; when set it wins over the object and its member.
    [NonSerialized]
    public object storedValue;

    // The type the method's parameter declares; filled in when the entry resolves its method.
    [NonSerialized]
    public Type requiredType = typeof(void);

    [NonSerialized]
    public PropertyInfo resolvedProperty;

    [NonSerialized]
    public FieldInfo resolvedField;

    [NonSerialized]
    public bool resolved;

    public UIEventCallbackParameter()
    {
    }

    public UIEventCallbackParameter(NerraEngine.Object source, string member)
    {
        sourceObject = source;
        memberName = member;
    }

    public UIEventCallbackParameter(object value)
    {
        storedValue = value;
    }

    // The literal; else the member's value (a public property before a public field of that name); else
    // the object; null once the object is gone.
    public object currentValue
    {
        get
        {
            if (storedValue != null)
                return storedValue;
            if (!resolved)
            {
                resolved = true;
                resolvedProperty = null;
                resolvedField = null;
                if (sourceObject && !string.IsNullOrEmpty(memberName))
                {
                    Type type = sourceObject.GetType();
                    try
                    {
                        resolvedProperty = type.GetProperty(memberName, BindingFlags.Public | BindingFlags.Instance);
                    }
                    catch (AmbiguousMatchException)
                    {
                        resolvedProperty = null;
                    }
                    if (resolvedProperty == null || resolvedProperty.GetIndexParameters().Length != 0 ||
                        !resolvedProperty.CanRead)
                    {
                        resolvedProperty = null;
                        resolvedField = type.GetField(memberName, BindingFlags.Public | BindingFlags.Instance);
                    }
                }
            }
            // A destroyed object answers nothing, not even through a member found while it lived.
            if (!sourceObject)
                return null;
            if (resolvedProperty != null)
                return resolvedProperty.GetValue(sourceObject, null);
            if (resolvedField != null)
                return resolvedField.GetValue(sourceObject);
            return sourceObject;
        }
        set { storedValue = value; }
    }

    public Type valueType
    {
        get
        {
            if (storedValue != null)
                return storedValue.GetType();
            if (!sourceObject)
                return typeof(void);
            return sourceObject.GetType();
        }
    }
}

// An entry of a callback list: a behaviour and the name of one of its methods (found by name when first
// needed, so entries can be authored as data, with arguments), or a plain callback added from code.
// Entries compare by what they call; every entry has the same hash, so only equality separates them.
[Serializable]
public class UIEventCallback
{
    public delegate void Callback();

    private const string MissingListWarning = "Cannot add a callback to a missing list";
    private const string PlainCallbackText = "[callback]";
    private const string NoMethodText = "/[no method]";

    private static readonly int sharedHash = "UIEventCallback".GetHashCode();

    [SerializeField]
    private MonoBehaviour target;

    [SerializeField]
    private string methodName;

    [SerializeField]
    private UIEventCallbackParameter[] parameters;

    // Removed from its list after it ran once.
    public bool runOnce;

    // The callable when the method takes no parameters, or the callback of a plain entry.
    [NonSerialized]
    public Callback boundCallback;

    [NonSerialized]
    public MethodInfo resolvedMethod;

    // Reused for every call with arguments; emptied after each call.
    [NonSerialized]
    public object[] argumentValues;

    // The entry holds a callback whose owner is not a behaviour.
    [NonSerialized]
    public bool plainCallback;

    [NonSerialized]
    public bool resolved;

    public UIEventCallback()
    {
    }

    public UIEventCallback(Callback call)
    {
        Set(call);
    }

    public UIEventCallback(MonoBehaviour receiver, string handlerName)
    {
        Set(receiver, handlerName);
    }

    public MonoBehaviour receiver
    {
        get { return target; }
        set
        {
            target = value;
            ForgetResolution();
        }
    }

    public string handlerName
    {
        get { return methodName; }
        set
        {
            methodName = value;
            ForgetResolution();
        }
    }

    // One parameter object per parameter of the method (after resolution); null for a method without.
    public UIEventCallbackParameter[] argumentSources
    {
        get
        {
            if (!resolved)
                Resolve();
            return parameters;
        }
    }

    public bool isUsable
    {
        get
        {
            if (!resolved)
                Resolve();
            return (plainCallback && boundCallback != null) || (target && !string.IsNullOrEmpty(methodName));
        }
    }

    // Usable and, for a behaviour's method, the behaviour enabled.
    public bool isLive
    {
        get
        {
            if (!resolved)
                Resolve();
            if (plainCallback && boundCallback != null)
                return true;
            if (!target)
                return false;
            return target.enabled;
        }
    }

    private void ForgetResolution()
    {
        boundCallback = null;
        plainCallback = false;
        resolved = false;
        resolvedMethod = null;
        parameters = null;
    }

    // A callback bound to a behaviour is kept as that behaviour and the method's name, as authored
    // entries are; any other callback is kept as it is.
    public void Set(Callback call)
    {
        Clear();
        if (call == null)
            return;
        MonoBehaviour owner = call.Target as MonoBehaviour;
        if (owner != null)
        {
            target = owner;
            methodName = call.Method.Name;
            plainCallback = false;
        }
        else
        {
            plainCallback = true;
            boundCallback = call;
            methodName = null;
        }
    }

    public void Set(MonoBehaviour receiver, string handlerName)
    {
        Clear();
        target = receiver;
        methodName = handlerName;
    }

    // Everything but runOnce back to an empty entry.
    public void Clear()
    {
        target = null;
        methodName = null;
        parameters = null;
        boundCallback = null;
        resolvedMethod = null;
        argumentValues = null;
        plainCallback = false;
        resolved = false;
    }

    private static bool IsBoundTo(Callback call, MonoBehaviour behaviour, string name)
    {
        MonoBehaviour owner = call.Target as MonoBehaviour;
        return (object)owner != null && owner == behaviour && call.Method.Name == name;
    }

    private static MethodInfo FindInstanceMethod(Type type, string name)
    {
        const BindingFlags flags = BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic |
            BindingFlags.DeclaredOnly;
        for (; type != null; type = type.BaseType)
        {
            try
            {
                MethodInfo method = type.GetMethod(name, flags);
                if (method != null)
                    return method;
            }
            catch (AmbiguousMatchException)
            {
            }
        }
        return null;
    }

    private void Resolve()
    {
        resolved = true;
        if (plainCallback)
            return;
        if (boundCallback != null && IsBoundTo(boundCallback, target, methodName))
            return;
        if (!target || string.IsNullOrEmpty(methodName))
            return;

        Type type = target.GetType();
        resolvedMethod = FindInstanceMethod(type, methodName);
        if (resolvedMethod == null)
        {
            Debug.LogError("Could not find method '" + methodName + "' on " + type, target);
            return;
        }
        if (resolvedMethod.ReturnType != typeof(void))
        {
            Debug.LogError(type + "." + methodName + " cannot be a callback: it must return void", target);
            resolvedMethod = null;
            return;
        }
        ParameterInfo[] declared = resolvedMethod.GetParameters();
        if (resolvedMethod.ContainsGenericParameters)
        {
            Debug.LogError(type + "." + methodName + " cannot be a callback: it is generic", target);
            resolvedMethod = null;
            return;
        }
        if (declared.Length == 0)
        {
            boundCallback = (Callback)Delegate.CreateDelegate(typeof(Callback), target, resolvedMethod);
            argumentValues = null;
            parameters = null;
            return;
        }
        boundCallback = null;
        if (parameters == null || parameters.Length != declared.Length)
        {
            parameters = new UIEventCallbackParameter[declared.Length];
            for (int i = 0; i < parameters.Length; ++i)
                parameters[i] = new UIEventCallbackParameter();
        }
        for (int i = 0; i < parameters.Length; ++i)
            parameters[i].requiredType = declared[i].ParameterType;
    }

    // Whether something was called. What the callee throws reaches the caller; arguments that do not fit
    // the method's parameters are logged instead.
    public bool Execute()
    {
        if (!resolved)
            Resolve();
        if (boundCallback != null)
        {
            boundCallback();
            return true;
        }
        if (resolvedMethod == null)
            return false;
        if (parameters == null || parameters.Length == 0)
        {
            resolvedMethod.Invoke(target, null);
            return true;
        }
        if (argumentValues == null || argumentValues.Length != parameters.Length)
            argumentValues = new object[parameters.Length];
        for (int i = 0; i < parameters.Length; ++i)
            argumentValues[i] = parameters[i].currentValue;
        try
        {
            resolvedMethod.Invoke(target, argumentValues);
        }
        catch (ArgumentException refusal)
        {
            LogRefusedArguments(refusal);
        }
        catch (TargetParameterCountException refusal)
        {
            LogRefusedArguments(refusal);
        }
        finally
        {
            for (int i = 0; i < argumentValues.Length; ++i)
                argumentValues[i] = null;
        }
        return true;
    }

    private void LogRefusedArguments(Exception refusal)
    {
        StringBuilder text = new StringBuilder("Failed to call ");
        if (target)
            text.Append(target.GetType()).Append('.');
        text.Append(methodName).Append(": ").Append(refusal.Message);
        text.Append("\n  Expected: ");
        ParameterInfo[] declared = resolvedMethod.GetParameters();
        if (declared.Length == 0)
            text.Append("nothing");
        for (int i = 0; i < declared.Length; ++i)
            text.Append(i == 0 ? "" : ", ").Append(declared[i].ParameterType);
        text.Append("\n  Received: ");
        if (parameters.Length == 0)
            text.Append("nothing");
        for (int i = 0; i < parameters.Length; ++i)
            text.Append(i == 0 ? "" : ", ").Append(parameters[i].valueType);
        text.Append("\n");
        Debug.LogError(text.ToString());
    }

    // No object: true for an entry that calls nothing. A callback: the same callable, or one bound to
    // the receiver under the handler's name. An entry: the same receiver and name; plain entries are
    // equal only to plain entries of the same callback.
    public override bool Equals(object other)
    {
        if (other == null)
            return !isUsable;
        Callback call = other as Callback;
        if (call != null)
        {
            if (boundCallback != null && call.Equals(boundCallback))
                return true;
            return IsBoundTo(call, target, methodName);
        }
        UIEventCallback entry = other as UIEventCallback;
        if (entry != null)
        {
            if (plainCallback || entry.plainCallback)
                return plainCallback && entry.plainCallback && boundCallback != null &&
                    boundCallback.Equals(entry.boundCallback);
            return target == entry.target && methodName == entry.methodName;
        }
        return false;
    }

    public override int GetHashCode()
    {
        return sharedHash;
    }

    public override string ToString()
    {
        if (target)
        {
            string type = target.GetType().ToString();
            int dot = type.LastIndexOf('.');
            if (dot > 0)
                type = type.Substring(dot + 1);
            return string.IsNullOrEmpty(methodName) ? type + NoMethodText : type + "/" + methodName;
        }
        return plainCallback ? PlainCallbackText : null;
    }

    // Runs every entry in order. An entry's error is logged and the next entry runs. Callbacks may change
    // the list: an entry that slid into the current index runs in the same pass, and a list shortened
    // below it ends the pass. One-shot entries leave the list after they ran.
    public static void Execute(List<UIEventCallback> list)
    {
        if (list == null)
            return;
        int i = 0;
        while (i < list.Count)
        {
            UIEventCallback entry = list[i];
            if (entry == null)
            {
                ++i;
                continue;
            }
            try
            {
                entry.Execute();
            }
            catch (Exception error)
            {
                Debug.LogError(error.InnerException != null ? error.InnerException.Message : error.Message);
            }
            if (i >= list.Count)
                break;
            if (list[i] != entry)
                continue;
            if (entry.runOnce)
            {
                list.RemoveAt(i);
                continue;
            }
            ++i;
        }
    }

    public static bool AnyUsable(List<UIEventCallback> list)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventCallback entry = list[i];
            if (entry != null && entry.isUsable)
                return true;
        }
        return false;
    }

    // The list then holds only the new entry; null for a missing list.
    public static UIEventCallback Set(List<UIEventCallback> list, Callback call)
    {
        if (list == null)
            return null;
        UIEventCallback entry = new UIEventCallback(call);
        list.Clear();
        list.Add(entry);
        return entry;
    }

    public static void Set(List<UIEventCallback> list, UIEventCallback entry)
    {
        if (list == null)
            return;
        list.Clear();
        list.Add(entry);
    }

    public static UIEventCallback Add(List<UIEventCallback> list, Callback call)
    {
        return Add(list, call, false);
    }

    // The entry already calling it when there is one (unchanged, its runOnce too), else a new entry at
    // the end.
    public static UIEventCallback Add(List<UIEventCallback> list, Callback call, bool oneShot)
    {
        if (list == null)
        {
            Debug.LogWarning(MissingListWarning);
            return null;
        }
        int present = list.Count;
        for (int i = 0; i < present && i < list.Count; ++i)
        {
            UIEventCallback existing = list[i];
            if (existing != null && existing.Equals(call))
                return existing;
        }
        UIEventCallback entry = new UIEventCallback(call);
        entry.runOnce = oneShot;
        list.Add(entry);
        return entry;
    }

    public static void Add(List<UIEventCallback> list, UIEventCallback entry)
    {
        if (entry != null)
            Add(list, entry, entry.runOnce);
    }

    // A copy of the entry (sharing its parameter objects) joins the list unless an equal one is there.
    public static void Add(List<UIEventCallback> list, UIEventCallback entry, bool oneShot)
    {
        if (entry == null)
            return;
        if (entry.plainCallback || !entry.target || string.IsNullOrEmpty(entry.methodName))
        {
            Add(list, entry.boundCallback, oneShot);
            return;
        }
        if (list == null)
        {
            Debug.LogWarning(MissingListWarning);
            return;
        }
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventCallback existing = list[i];
            if (existing != null && existing.Equals(entry))
                return;
        }
        UIEventCallback copy = new UIEventCallback(entry.target, entry.methodName);
        copy.runOnce = oneShot;
        if (entry.parameters != null && entry.parameters.Length > 0)
            copy.parameters = (UIEventCallbackParameter[])entry.parameters.Clone();
        list.Add(copy);
    }

    public static bool Remove(List<UIEventCallback> list, Callback call)
    {
        return RemoveEqual(list, call);
    }

    public static bool Remove(List<UIEventCallback> list, UIEventCallback entry)
    {
        return RemoveEqual(list, entry);
    }

    private static bool RemoveEqual(List<UIEventCallback> list, object match)
    {
        if (list == null)
            return false;
        for (int i = 0; i < list.Count; ++i)
        {
            UIEventCallback existing = list[i];
            if (existing != null && existing.Equals(match))
            {
                list.RemoveAt(i);
                return true;
            }
        }
        return false;
    }
}
