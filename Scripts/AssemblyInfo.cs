using System.Reflection;
using System.Runtime.CompilerServices;

[assembly: AssemblyTitle("Assembly-CSharp")]
// The tests replace the fight's random draws.
[assembly: InternalsVisibleTo("GameScriptTests")]
[assembly: InternalsVisibleTo("GameScriptHostTests")]
