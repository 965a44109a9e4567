#pragma once
// Tracker modules made by the tests, for the kit's and the audio components' tests.

#include <cstring>
#include <vector>

namespace SoundKitTesting
{
    // A four-channel MOD of one looping square sample whose `orders` all play one pattern with a note on its
    // first row, at the given speed (ticks per row) and tempo (0: the format's default). 128 orders at speed 31
    // and 32 BPM are hours of music in two kilobytes.
    inline std::vector<unsigned char> TrackerModule(int orders, int speed = 0, int tempo = 0)
    {
        std::vector<unsigned char> out(20, 0);
        std::memcpy(out.data(), "hostile", 7);
        for (int s = 0; s < 31; ++s)
        {
            std::vector<unsigned char> header(30, 0);
            if (s == 0)
            {
                header[23] = 16;  // length in words
                header[25] = 64;  // volume
                header[29] = 16;  // loop length in words
            }
            out.insert(out.end(), header.begin(), header.end());
        }
        out.push_back(static_cast<unsigned char>(orders));  // song length
        out.push_back(127);
        out.insert(out.end(), 128, 0);  // every order plays pattern 0
        out.insert(out.end(), { 'M', '.', 'K', '.' });
        std::vector<unsigned char> pattern(64 * 4 * 4, 0);
        const int period = 428;
        pattern[0] = static_cast<unsigned char>((period >> 8) & 0x0F);
        pattern[1] = static_cast<unsigned char>(period & 0xFF);
        pattern[2] = 0x10;
        if (speed != 0)
        {
            pattern[2] |= 0x0F;  // Fxx below 32: the speed
            pattern[3] = static_cast<unsigned char>(speed);
        }
        if (tempo != 0)
        {
            pattern[6] = 0x0F;  // channel 1: Fxx from 32, the tempo
            pattern[7] = static_cast<unsigned char>(tempo);
        }
        out.insert(out.end(), pattern.begin(), pattern.end());
        for (int i = 0; i < 32; ++i)
            out.push_back(static_cast<unsigned char>(i < 16 ? 100 : 156));
        return out;
    }
}
