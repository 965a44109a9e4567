#pragma once
// A byte-aligned bit stream: values are written and read whole, integers in network (big-endian) order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace RakNet
{
    class BitStream
    {
    public:
        BitStream() = default;
        // Reads a copy of the bytes.
        BitStream(const unsigned char* data, size_t length) : m_Data(data, data + length) {}

        void Write(uint8_t value) { m_Data.push_back(value); }
        void Write(uint16_t value);
        void Write(uint32_t value);
        void Write(int32_t value) { Write(static_cast<uint32_t>(value)); }
        void Write(double value);
        void Write(const char* bytes, size_t length) { m_Data.insert(m_Data.end(), bytes, bytes + length); }
        // A 32-bit length followed by the bytes.
        void WriteString(const std::string& text);

        // False (and the stream left where it was) when fewer bytes remain than the value needs.
        bool Read(uint8_t& value);
        bool Read(uint16_t& value);
        bool Read(uint32_t& value);
        bool Read(int32_t& value);
        bool Read(double& value);
        bool Read(char* bytes, size_t length);
        // Refuses a length beyond the bytes that remain.
        bool ReadString(std::string& text);
        void IgnoreBytes(size_t count) { m_ReadOffset = count > GetBytesLeft() ? m_Data.size() : m_ReadOffset + count; }

        const unsigned char* GetData() const { return m_Data.data(); }
        size_t GetNumberOfBytesUsed() const { return m_Data.size(); }
        size_t GetBytesLeft() const { return m_Data.size() - m_ReadOffset; }
        void ResetReadPointer() { m_ReadOffset = 0; }

    private:
        std::vector<unsigned char> m_Data;
        size_t m_ReadOffset = 0;
    };
}
