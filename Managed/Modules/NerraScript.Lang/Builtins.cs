using System;

namespace NerraScript.Lang
{
    // What the second script language's compiled code calls for its built-in properties.
    public class Builtins
    {
        // The element count the runtime keeps in every array: the language's length of an array.
        public static int GetArrayLength(Array array)
        {
            return array.Length;
        }
    }
}
