using System;
using System.Collections.Generic;
using NerraEngine;

namespace Nerra.Tests
{
    public struct RefHolder
    {
        public object first;
        public int count;
        public NerraEngine.Object second;
    }

    public struct Outer
    {
        public float weight;
        public RefHolder inner;
    }

    public struct Plain
    {
        public int a;
        public float b;
    }

    public class Node
    {
        public Node next;
        public IShape shape;
        public object item;
        public string name;
        public Outer outer;
    }

    public class ShapeHolder : IShape
    {
        public NerraEngine.Object target;
    }

    // Engine wrappers held in every way the walker follows.
    public static class LivenessStatics
    {
        public static NerraEngine.Object[] array;
        public static RefHolder holder;
        public static Outer outer;
        public static Node chain;
        public static RefHolder[] holders;
        public static Plain[] plains;
        public static List<object> list;
        public static object boxed;
        public static string text;
        [ThreadStatic] public static NerraEngine.Object threadOnly;
        public static object styles;
        public static Node[] nodes;

        // 65 wrappers: 26 in an array, 2 in a struct, 1 in a nested struct, 10 along a chain of
        // object fields (through interface and nested struct fields), 20 in an array of structs, 5 in
        // a generic list, 1 in a boxed struct; one more is held only thread-static.
        public static void Fill(NerraEngine.Object[] o)
        {
            int next = 0;
            array = new NerraEngine.Object[30];
            for (int i = 0; i < 26; ++i)
                array[i] = o[next++];
            holder.first = o[next++];
            holder.second = o[next++];
            outer.inner.second = o[next++];
            chain = null;
            for (int i = 0; i < 4; ++i)
            {
                Node node = new Node();
                node.item = o[next++];
                node.shape = new ShapeHolder { target = o[next++] };
                node.next = chain;
                chain = node;
            }
            chain.outer.inner.first = o[next++];
            chain.next.outer.inner.second = o[next++];
            holders = new RefHolder[10];
            for (int i = 0; i < 10; ++i)
            {
                holders[i].first = o[next++];
                holders[i].second = o[next++];
            }
            plains = new Plain[100];
            list = new List<object>();
            for (int i = 0; i < 5; ++i)
                list.Add(o[next++]);
            RefHolder box = new RefHolder();
            box.first = o[next++];
            boxed = box;
            // The same wrappers again: each is reported once.
            array[26] = o[0];
            list.Add(o[1]);
            text = "not followed";
            threadOnly = o[next++];
        }

        public static void FillNodes(int count)
        {
            nodes = new Node[count];
            for (int i = 0; i < count; ++i)
                nodes[i] = new Node();
        }

        public static void Clear()
        {
            array = null;
            holder = new RefHolder();
            outer = new Outer();
            chain = null;
            holders = null;
            plains = null;
            list = null;
            boxed = null;
            text = null;
            threadOnly = null;
            styles = null;
            nodes = null;
        }

        // Two roots sharing one wrapper.
        public static Node[] MakeRoots(NerraEngine.Object shared, NerraEngine.Object own0, NerraEngine.Object own1)
        {
            Node common = new Node { item = shared };
            return new Node[] { new Node { next = common, item = own0 }, new Node { next = common, item = own1 } };
        }
    }
}
