#pragma once
// Stand-ins for the property-list objects of notification payloads: dictionaries (in enumeration order),
// arrays, strings, data, dates, numbers (with their type code) and anything else.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kit
{
    struct NSObject;
    typedef std::shared_ptr<const NSObject> NSObjectRef;

    struct NSObject
    {
        enum Kind
        {
            kDictionary,
            kArray,
            kString,
            kData,
            kDate,
            kNumber,
            kOther
        };
        Kind kind = kOther;
        std::vector<std::pair<NSObjectRef, NSObjectRef>> entries;   // dictionary
        std::vector<NSObjectRef> items;                              // array
        std::string text;                                            // string
        std::vector<uint8_t> bytes;                                  // data
        double timeIntervalSinceReferenceDate = 0;                   // date (since 2001-01-01 UTC)
        std::string objCType;                                        // number: "c", "d", "f", "i", "q" ...
        double numberValue = 0;

        NSObjectRef objectForKey(const std::string& key) const;
        bool boolValue() const;
        int intValue() const;
        long long integerValue() const;
    };

    NSObjectRef MakeString(std::string text);
    NSObjectRef MakeNumber(const char* objCType, double value);
    NSObjectRef MakeData(std::vector<uint8_t> bytes);
    NSObjectRef MakeDate(double sinceReferenceDate);
    NSObjectRef MakeArray(std::vector<NSObjectRef> items);
    NSObjectRef MakeDictionary(std::vector<std::pair<NSObjectRef, NSObjectRef>> entries);
    NSObjectRef MakeOther();
}
