using System;
using System.IO;
using System.IO.Compression;

namespace Vintar.Common
{
    // A read-only stream of the gzip data read from an inner stream (the platform's decompressor). Read until
    // it gives 0 bytes; damaged data raises the decompressor's error. Disposing it disposes the inner stream.
    public sealed class GzipInputStream : Stream
    {
        private GZipStream inflater;

        public GzipInputStream(Stream input)
        {
            inflater = new GZipStream(input, CompressionMode.Decompress);
        }

        public override bool CanRead
        {
            get { return inflater != null; }
        }

        public override bool CanSeek
        {
            get { return false; }
        }

        public override bool CanWrite
        {
            get { return false; }
        }

        public override long Length
        {
            get { throw new NotSupportedException(); }
        }

        public override long Position
        {
            get { throw new NotSupportedException(); }
            set { throw new NotSupportedException(); }
        }

        public override int Read(byte[] buffer, int offset, int count)
        {
            if (inflater == null)
                throw new ObjectDisposedException(GetType().Name);
            return inflater.Read(buffer, offset, count);
        }

        public override void Write(byte[] buffer, int offset, int count)
        {
            throw new NotSupportedException();
        }

        public override long Seek(long offset, SeekOrigin origin)
        {
            throw new NotSupportedException();
        }

        public override void SetLength(long value)
        {
            throw new NotSupportedException();
        }

        public override void Flush()
        {
        }

        protected override void Dispose(bool disposing)
        {
            if (disposing && inflater != null)
            {
                inflater.Dispose();
                inflater = null;
            }
            base.Dispose(disposing);
        }
    }
}
