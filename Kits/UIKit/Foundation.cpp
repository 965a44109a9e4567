#include "Kits/UIKit/Foundation.h"

#include <cstdlib>

namespace Kit
{
    NSObjectRef NSObject::objectForKey(const std::string& key) const
    {
        if (kind != kDictionary)
            return nullptr;
        for (const auto& entry : entries)
            if (entry.first && entry.first->kind == kString && entry.first->text == key)
                return entry.second;
        return nullptr;
    }

    bool NSObject::boolValue() const
    {
        if (kind == kNumber)
            return numberValue != 0;
        if (kind == kString)
        {
            // Leading spaces, then Y, y, T, t or a digit 1-9 after optional zeros and sign.
            size_t i = text.find_first_not_of(" \t\n");
            if (i == std::string::npos)
                return false;
            char c = text[i];
            if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
                return true;
            if (c == '+' || c == '-')
                ++i;
            while (i < text.size() && text[i] == '0')
                ++i;
            return i < text.size() && text[i] >= '1' && text[i] <= '9';
        }
        return false;
    }

    int NSObject::intValue() const
    {
        if (kind == kNumber)
            return int(static_cast<long long>(numberValue));
        if (kind == kString)
        {
            const long long value = std::strtoll(text.c_str(), nullptr, 10);
            return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : int(value);
        }
        return 0;
    }

    long long NSObject::integerValue() const
    {
        if (kind == kNumber)
            return static_cast<long long>(numberValue);
        if (kind == kString)
            return std::strtoll(text.c_str(), nullptr, 10);
        return 0;
    }

    static std::shared_ptr<NSObject> Make(NSObject::Kind kind)
    {
        auto object = std::make_shared<NSObject>();
        object->kind = kind;
        return object;
    }

    NSObjectRef MakeString(std::string text)
    {
        auto o = Make(NSObject::kString);
        o->text = std::move(text);
        return o;
    }
    NSObjectRef MakeNumber(const char* objCType, double value)
    {
        auto o = Make(NSObject::kNumber);
        o->objCType = objCType;
        o->numberValue = value;
        return o;
    }
    NSObjectRef MakeData(std::vector<uint8_t> bytes)
    {
        auto o = Make(NSObject::kData);
        o->bytes = std::move(bytes);
        return o;
    }
    NSObjectRef MakeDate(double sinceReferenceDate)
    {
        auto o = Make(NSObject::kDate);
        o->timeIntervalSinceReferenceDate = sinceReferenceDate;
        return o;
    }
    NSObjectRef MakeArray(std::vector<NSObjectRef> items)
    {
        auto o = Make(NSObject::kArray);
        o->items = std::move(items);
        return o;
    }
    NSObjectRef MakeDictionary(std::vector<std::pair<NSObjectRef, NSObjectRef>> entries)
    {
        auto o = Make(NSObject::kDictionary);
        o->entries = std::move(entries);
        return o;
    }
    NSObjectRef MakeOther() { return Make(NSObject::kOther); }
}
