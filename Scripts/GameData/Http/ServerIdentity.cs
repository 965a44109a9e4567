using System;
using System.Collections.Generic;
using System.Net;
using System.Security.Cryptography.X509Certificates;

namespace Vintar.HTTP
{
    // Whether a server certificate names the host it was asked for. The platform reports a name mismatch only
    // for a chain it trusts itself, so a chain accepted through the shipped roots is checked here: the DNS names
    // and IP addresses of the subject-alternative-name extension, or the subject's common name when the
    // certificate has no such extension. A DNS name "*.x.y" stands for exactly one further label.
    public static class ServerIdentity
    {
        public const string SubjectAltNameOid = "2.5.29.17";

        public static bool Matches(X509Certificate2 certificate, string host)
        {
            if (certificate == null || string.IsNullOrEmpty(host))
                return false;
            string bare = host.Length > 1 && host[0] == '[' && host[host.Length - 1] == ']'
                ? host.Substring(1, host.Length - 2) : host;
            IPAddress address;
            bool isAddress = IPAddress.TryParse(bare, out address);
            List<string> dnsNames;
            List<byte[]> addresses;
            X509Extension extension = certificate.Extensions[SubjectAltNameOid];
            if (extension == null)
            {
                string common = certificate.GetNameInfo(X509NameType.SimpleName, false);
                return !isAddress && DnsNameMatches(common, bare);
            }
            if (!ReadAltNames(extension.RawData, out dnsNames, out addresses))
                return false;
            if (isAddress)
            {
                byte[] wanted = address.GetAddressBytes();
                foreach (byte[] candidate in addresses)
                {
                    if (SameBytes(candidate, wanted))
                        return true;
                }
                return false;
            }
            foreach (string name in dnsNames)
            {
                if (DnsNameMatches(name, bare))
                    return true;
            }
            return false;
        }

        public static bool DnsNameMatches(string pattern, string host)
        {
            if (string.IsNullOrEmpty(pattern) || string.IsNullOrEmpty(host))
                return false;
            pattern = pattern.TrimEnd('.');
            host = host.TrimEnd('.');
            if (pattern.StartsWith("*.", StringComparison.Ordinal))
            {
                int dot = host.IndexOf('.');
                if (dot <= 0)
                    return false;
                string suffix = pattern.Substring(2);
                // A wildcard over a bare top-level name ("*.com") matches nothing.
                if (suffix.IndexOf('.') < 0)
                    return false;
                return string.Compare(host.Substring(dot + 1), suffix, StringComparison.OrdinalIgnoreCase) == 0;
            }
            if (pattern.IndexOf('*') >= 0)
                return false;
            return string.Compare(pattern, host, StringComparison.OrdinalIgnoreCase) == 0;
        }

        // The extension's value: SEQUENCE OF GeneralName, of which dNSName [2] (IA5String) and iPAddress [7]
        // (the address bytes) are read and the others skipped. False for malformed encodings.
        public static bool ReadAltNames(byte[] der, out List<string> dnsNames, out List<byte[]> addresses)
        {
            dnsNames = new List<string>();
            addresses = new List<byte[]>();
            if (der == null)
                return false;
            int position = 0;
            int tag, start, length;
            if (!ReadHeader(der, ref position, der.Length, out tag, out start, out length) || tag != 0x30)
                return false;
            int end = start + length;
            position = start;
            while (position < end)
            {
                if (!ReadHeader(der, ref position, end, out tag, out start, out length))
                    return false;
                if (tag == 0x82)
                {
                    char[] text = new char[length];
                    for (int i = 0; i < length; ++i)
                    {
                        byte b = der[start + i];
                        if (b < 0x20 || b > 0x7E)
                            return false;
                        text[i] = (char)b;
                    }
                    dnsNames.Add(new string(text));
                }
                else if (tag == 0x87)
                {
                    byte[] bytes = new byte[length];
                    Array.Copy(der, start, bytes, 0, length);
                    addresses.Add(bytes);
                }
                position = start + length;
            }
            return position == end;
        }

        // One tag and definite length within [position, limit); the content starts at start.
        private static bool ReadHeader(byte[] der, ref int position, int limit, out int tag, out int start, out int length)
        {
            tag = 0;
            start = 0;
            length = 0;
            if (position + 2 > limit)
                return false;
            tag = der[position];
            // Multi-byte tags do not occur in these structures.
            if ((tag & 0x1F) == 0x1F)
                return false;
            int first = der[position + 1];
            int cursor = position + 2;
            if (first < 0x80)
            {
                length = first;
            }
            else
            {
                int count = first & 0x7F;
                if (count == 0 || count > 3 || cursor + count > limit)
                    return false;
                for (int i = 0; i < count; ++i)
                    length = (length << 8) | der[cursor++];
            }
            if (length < 0 || cursor + length > limit)
                return false;
            start = cursor;
            position = cursor;
            return true;
        }

        private static bool SameBytes(byte[] a, byte[] b)
        {
            if (a.Length != b.Length)
                return false;
            for (int i = 0; i < a.Length; ++i)
            {
                if (a[i] != b[i])
                    return false;
            }
            return true;
        }
    }
}
