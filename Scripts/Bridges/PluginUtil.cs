using System;
using System.Collections.Generic;
using System.Threading;
using NerraEngine;

namespace Vintar.Plugins
{
    // Numbered callbacks for the answers of native plug-ins (ids from 1; 0 names nothing), and the hidden,
    // uniquely named receiver objects the answers are sent to.
    public static class PluginUtil
    {
        public struct Handler
        {
            public object Owner;
            public Delegate Callback;
        }

        private const string ReceiverNameFormat = "{0} ({1})";

        private static int nextId;
        // Also the lock of every table operation.
        private static readonly Dictionary<int, Handler> handlers;

        static PluginUtil()
        {
            nextId = 1;
            handlers = new Dictionary<int, Handler>();
        }

        // A number of the same series as the handler ids; takes no lock, but draws atomically, so that it
        // never hands out an id that AddHandler hands out on another thread.
        public static int NextId()
        {
            return Interlocked.Increment(ref nextId) - 1;
        }

        // The id to send with the request; 0, with nothing stored, for a null callback.
        public static int AddHandler(Delegate callback, object owner)
        {
            if (callback == null)
                return 0;
            Monitor.Enter(handlers);
            try
            {
                int id = Interlocked.Increment(ref nextId) - 1;
                Handler handler;
                handler.Owner = owner;
                handler.Callback = callback;
                handlers[id] = handler;
                return id;
            }
            finally
            {
                Monitor.Exit(handlers);
            }
        }

        // The callback registered under the id, once; null for 0, an unknown or an already taken id.
        public static Delegate TakeHandler(int id)
        {
            if (id == 0)
                return null;
            Monitor.Enter(handlers);
            try
            {
                Handler handler;
                if (!handlers.TryGetValue(id, out handler))
                    return null;
                handlers.Remove(id);
                return handler.Callback;
            }
            finally
            {
                Monitor.Exit(handlers);
            }
        }

        // Drops every pending request whose owner's Equals(owner) holds; an entry without owner never matches.
        public static void RemoveHandlers(object owner)
        {
            Monitor.Enter(handlers);
            try
            {
                List<int> ids = new List<int>();
                Dictionary<int, Handler>.Enumerator entries = handlers.GetEnumerator();
                try
                {
                    while (entries.MoveNext())
                    {
                        object stored = entries.Current.Value.Owner;
                        if (stored != null && stored.Equals(owner))
                            ids.Add(entries.Current.Key);
                    }
                }
                finally
                {
                    entries.Dispose();
                }
                foreach (int id in ids)
                    handlers.Remove(id);
            }
            finally
            {
                Monitor.Exit(handlers);
            }
        }

        public static void ClearHandlers()
        {
            Monitor.Enter(handlers);
            try
            {
                handlers.Clear();
            }
            finally
            {
                Monitor.Exit(handlers);
            }
        }

        // A new game object, named after T unless a name is given and made unique among live objects,
        // not saved with the scene, carrying a new T. Main thread only.
        public static T CreateReceiver<T>(string name, bool keepAcrossScenes) where T : Component
        {
            if (name == null)
                name = typeof(T).Name;
            string candidate = name;
            for (int counter = 1; GameObject.Find(candidate) != null; ++counter)
                candidate = string.Format(ReceiverNameFormat, name, counter);
            GameObject receiver = new GameObject(candidate);
            receiver.hideFlags = HideFlags.DontSave;
            T component = receiver.AddComponent<T>();
            if (keepAcrossScenes)
                NerraEngine.Object.DontDestroyOnLoad(receiver);
            return component;
        }
    }
}
