#include "External/raknet/BitStream.h"

#include <cstring>

namespace RakNet
{
    void BitStream::Write(uint16_t value)
    {
        Write(static_cast<uint8_t>(value >> 8));
        Write(static_cast<uint8_t>(value));
    }

    void BitStream::Write(uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            Write(static_cast<uint8_t>(value >> shift));
    }

    void BitStream::Write(double value)
    {
        uint64_t bits;
        memcpy(&bits, &value, sizeof(bits));
        Write(static_cast<uint32_t>(bits >> 32));
        Write(static_cast<uint32_t>(bits));
    }

    void BitStream::WriteString(const std::string& text)
    {
        Write(static_cast<uint32_t>(text.size()));
        Write(text.data(), text.size());
    }

    bool BitStream::Read(uint8_t& value)
    {
        if (GetBytesLeft() < 1)
            return false;
        value = m_Data[m_ReadOffset++];
        return true;
    }

    bool BitStream::Read(uint16_t& value)
    {
        if (GetBytesLeft() < 2)
            return false;
        value = static_cast<uint16_t>((m_Data[m_ReadOffset] << 8) | m_Data[m_ReadOffset + 1]);
        m_ReadOffset += 2;
        return true;
    }

    bool BitStream::Read(uint32_t& value)
    {
        if (GetBytesLeft() < 4)
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | m_Data[m_ReadOffset + i];
        m_ReadOffset += 4;
        return true;
    }

    bool BitStream::Read(int32_t& value)
    {
        uint32_t raw;
        if (!Read(raw))
            return false;
        value = static_cast<int32_t>(raw);
        return true;
    }

    bool BitStream::Read(double& value)
    {
        if (GetBytesLeft() < 8)
            return false;
        uint32_t high = 0, low = 0;
        Read(high);
        Read(low);
        const uint64_t bits = (static_cast<uint64_t>(high) << 32) | low;
        memcpy(&value, &bits, sizeof(value));
        return true;
    }

    bool BitStream::Read(char* bytes, size_t length)
    {
        if (GetBytesLeft() < length)
            return false;
        memcpy(bytes, m_Data.data() + m_ReadOffset, length);
        m_ReadOffset += length;
        return true;
    }

    bool BitStream::ReadString(std::string& text)
    {
        const size_t start = m_ReadOffset;
        uint32_t length;
        if (!Read(length) || GetBytesLeft() < length)
        {
            m_ReadOffset = start;
            return false;
        }
        text.assign(reinterpret_cast<const char*>(m_Data.data() + m_ReadOffset), length);
        m_ReadOffset += length;
        return true;
    }
}
