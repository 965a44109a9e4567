#include "Kits/Substance/SubstanceKit.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct SubstanceLinkerContext
{
    SubstanceLinkerCallbackUIDCollision callback = nullptr;
};

namespace
{
    struct Element
    {
        unsigned int uid;
        std::string name;
        int graph;
    };

    struct DerivedOutput
    {
        unsigned int uid;
        unsigned int source;
    };

    std::mutex s_KitMutex;
    std::map<std::string, int> s_Failures;
    std::map<std::string, int> s_Counts;
    int s_LiveHandles = 0;

    int Enter(const char* call)
    {
        std::lock_guard<std::mutex> lock(s_KitMutex);
        ++s_Counts[call];
        auto found = s_Failures.find(call);
        return found == s_Failures.end() ? 0 : found->second;
    }

    void AddLive(int delta)
    {
        std::lock_guard<std::mutex> lock(s_KitMutex);
        s_LiveHandles += delta;
    }

    // Deletes a counted object; refuses null.
    template<class T>
    int ReleaseLive(const char* call, T* object)
    {
        if (int code = Enter(call))
            return code;
        if (object == nullptr)
            return Substance_Error_BadArgument;
        delete object;
        AddLive(-1);
        return 0;
    }
}

struct SubstanceLinkerHandle
{
    SubstanceLinkerContext* context;
    std::vector<Element> inputs;
    std::vector<Element> outputs;
    std::vector<DerivedOutput> derived;
    std::set<unsigned int> constants;
    std::vector<unsigned int> selection;
    int graphCount = 0;
    std::string linked;

    bool HasUID(unsigned int uid) const
    {
        for (const Element& e : inputs)
            if (e.uid == uid)
                return true;
        for (const Element& e : outputs)
            if (e.uid == uid)
                return true;
        for (const DerivedOutput& d : derived)
            if (d.uid == uid)
                return true;
        return false;
    }

    unsigned int NextUID() const
    {
        unsigned int highest = 0;
        for (const Element& e : inputs)
            highest = std::max(highest, e.uid);
        for (const Element& e : outputs)
            highest = std::max(highest, e.uid);
        for (const DerivedOutput& d : derived)
            highest = std::max(highest, d.uid);
        return highest + 1;
    }

    // The graph of an output, following derived outputs to their source; -1 for none.
    int GraphOfOutput(unsigned int uid) const
    {
        for (int depth = 0; depth < 64; ++depth)
        {
            bool followed = false;
            for (const DerivedOutput& d : derived)
                if (d.uid == uid)
                {
                    uid = d.source;
                    followed = true;
                    break;
                }
            if (!followed)
                break;
        }
        for (const Element& e : outputs)
            if (e.uid == uid)
                return e.graph;
        return -1;
    }
};

struct SubstanceContext
{
};

struct SubstanceHandle
{
    std::vector<Element> inputs;
    std::vector<unsigned int> outputs;
};

extern "C"
{
    int substanceLinkerContextInit(SubstanceLinkerContext** context, unsigned int apiVersion, unsigned int engineCode)
    {
        if (int code = Enter("substanceLinkerContextInit"))
            return code;
        if (context == nullptr)
            return Substance_Error_BadArgument;
        if (apiVersion != SUBSTANCE_LINKER_API_VERSION || engineCode != SUBSTANCE_LINKER_ENGINE_CODE)
            return Substance_Error_BadVersion;
        *context = new SubstanceLinkerContext();
        AddLive(1);
        return 0;
    }

    int substanceLinkerContextSetCallback(SubstanceLinkerContext* context, unsigned int kind, void* callback)
    {
        if (int code = Enter("substanceLinkerContextSetCallback"))
            return code;
        if (context == nullptr || kind != Substance_Linker_Callback_UIDCollision)
            return Substance_Error_BadArgument;
        context->callback = reinterpret_cast<SubstanceLinkerCallbackUIDCollision>(callback);
        return 0;
    }

    int substanceLinkerContextRelease(SubstanceLinkerContext* context)
    {
        return ReleaseLive("substanceLinkerContextRelease", context);
    }

    int substanceLinkerHandleInit(SubstanceLinkerHandle** handle, SubstanceLinkerContext* context)
    {
        if (int code = Enter("substanceLinkerHandleInit"))
            return code;
        if (handle == nullptr || context == nullptr)
            return Substance_Error_BadArgument;
        *handle = new SubstanceLinkerHandle();
        (*handle)->context = context;
        AddLive(1);
        return 0;
    }

    int substanceLinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const char* data, size_t size)
    {
        if (int code = Enter("substanceLinkerHandlePushAssemblyMemory"))
            return code;
        if (handle == nullptr || data == nullptr)
            return Substance_Error_BadArgument;
        std::istringstream in(std::string(data, size));
        std::string word;
        int version = 0;
        if (!(in >> word >> version) || word != "NSBS" || version != 1)
            return Substance_Error_BadPackage;
        // Parse the whole package before anything changes, so a bad one leaves the handle as it was.
        std::vector<Element> inputs, outputs;
        int graph = -1;
        while (in >> word)
        {
            if (word == "graph")
            {
                std::string name;
                if (!(in >> name))
                    return Substance_Error_BadPackage;
                ++graph;
                continue;
            }
            unsigned int uid = 0;
            std::string name;
            if ((word != "input" && word != "output") || graph < 0 || !(in >> uid >> name) || uid == 0)
                return Substance_Error_BadPackage;
            (word == "input" ? inputs : outputs).push_back(Element{uid, name, handle->graphCount + graph});
        }
        handle->graphCount += graph + 1;
        // Colliding identifiers of the second copy are renamed and reported.
        auto add = [handle](std::vector<Element>& into, Element element, unsigned int kind) {
            if (handle->HasUID(element.uid))
            {
                const unsigned int previous = element.uid;
                element.uid = handle->NextUID();
                if (handle->context->callback != nullptr)
                    handle->context->callback(handle, kind, previous, element.uid);
            }
            into.push_back(element);
        };
        for (const Element& e : outputs)
            add(handle->outputs, e, Substance_Linker_UIDCollision_Output);
        for (const Element& e : inputs)
            add(handle->inputs, e, Substance_Linker_UIDCollision_Input);
        return 0;
    }

    int substanceLinkerHandleCreateOutputEx(SubstanceLinkerHandle* handle, unsigned int* newOutputUID, int format,
                                            int mipmaps, int flags, const SubstanceLinkerShuffle* shuffle)
    {
        (void)format;
        (void)mipmaps;
        (void)flags;
        if (int code = Enter("substanceLinkerHandleCreateOutputEx"))
            return code;
        if (handle == nullptr || newOutputUID == nullptr || shuffle == nullptr)
            return Substance_Error_BadArgument;
        const unsigned int source = shuffle->channels[0].outputUID;
        for (const SubstanceLinkerShuffleChannel& channel : shuffle->channels)
            if (handle->GraphOfOutput(channel.outputUID) < 0 || channel.channelIndex > 3)
                return Substance_Error_UnknownIdentifier;
        *newOutputUID = handle->NextUID();
        handle->derived.push_back(DerivedOutput{*newOutputUID, source});
        return 0;
    }

    int substanceLinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, unsigned int inputUID,
                                              const int32_t values[4])
    {
        if (int code = Enter("substanceLinkerHandleSetConstantInput"))
            return code;
        if (handle == nullptr || values == nullptr)
            return Substance_Error_BadArgument;
        for (const Element& e : handle->inputs)
            if (e.uid == inputUID)
            {
                handle->constants.insert(inputUID);
                return 0;
            }
        return Substance_Error_UnknownIdentifier;
    }

    int substanceLinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int kind, unsigned int outputUID)
    {
        if (int code = Enter("substanceLinkerHandleSelectOutputs"))
            return code;
        if (handle == nullptr)
            return Substance_Error_BadArgument;
        if (kind == Substance_Linker_Select_UnselectAll && outputUID == 0)
        {
            handle->selection.clear();
            return 0;
        }
        if (kind != Substance_Linker_Select_Select)
            return Substance_Error_BadArgument;
        if (handle->GraphOfOutput(outputUID) < 0)
            return Substance_Error_UnknownIdentifier;
        handle->selection.push_back(outputUID);
        return 0;
    }

    int substanceLinkerHandleLink(SubstanceLinkerHandle* handle, const unsigned char** data, size_t* size)
    {
        if (int code = Enter("substanceLinkerHandleLink"))
            return code;
        if (handle == nullptr || data == nullptr || size == nullptr)
            return Substance_Error_BadArgument;
        // Without a selection every output of every graph is kept.
        std::vector<unsigned int> selection = handle->selection;
        if (selection.empty())
            for (const Element& e : handle->outputs)
                selection.push_back(e.uid);
        std::set<int> graphs;
        for (unsigned int uid : selection)
            graphs.insert(handle->GraphOfOutput(uid));
        std::ostringstream out;
        out << "NSBL 1\n";
        for (const Element& e : handle->inputs)
            if (graphs.count(e.graph) != 0 && handle->constants.count(e.uid) == 0)
                out << "input " << e.uid << ' ' << e.name << '\n';
        for (unsigned int uid : selection)
            out << "output " << uid << '\n';
        handle->linked = out.str();
        *data = reinterpret_cast<const unsigned char*>(handle->linked.data());
        *size = handle->linked.size();
        return 0;
    }

    int substanceLinkerHandleRelease(SubstanceLinkerHandle* handle)
    {
        return ReleaseLive("substanceLinkerHandleRelease", handle);
    }

    int substanceContextInit(SubstanceContext** context)
    {
        if (int code = Enter("substanceContextInit"))
            return code;
        if (context == nullptr)
            return Substance_Error_BadArgument;
        *context = new SubstanceContext();
        return 0;
    }

    int substanceContextRelease(SubstanceContext* context)
    {
        if (int code = Enter("substanceContextRelease"))
            return code;
        delete context;
        return 0;
    }

    int substanceHandleInit(SubstanceHandle** handle, SubstanceContext* context, const void* linkedData, size_t size,
                            void* memoryBudget)
    {
        (void)memoryBudget;
        if (int code = Enter("substanceHandleInit"))
            return code;
        if (handle == nullptr || context == nullptr || linkedData == nullptr)
            return Substance_Error_BadArgument;
        std::istringstream in(std::string(static_cast<const char*>(linkedData), size));
        std::string word;
        int version = 0;
        if (!(in >> word >> version) || word != "NSBL" || version != 1)
            return Substance_Error_BadPackage;
        auto* created = new SubstanceHandle();
        while (in >> word)
        {
            unsigned int uid = 0;
            std::string name;
            bool ok = word == "input" ? bool(in >> uid >> name) : word == "output" && bool(in >> uid);
            if (!ok)
            {
                delete created;
                return Substance_Error_BadPackage;
            }
            if (word == "input")
                created->inputs.push_back(Element{uid, name, 0});
            else
                created->outputs.push_back(uid);
        }
        *handle = created;
        AddLive(1);
        return 0;
    }

    int substanceHandleGetInputDesc(SubstanceHandle* handle, unsigned int index, SubstanceInputDesc* description)
    {
        if (int code = Enter("substanceHandleGetInputDesc"))
            return code;
        if (handle == nullptr || description == nullptr)
            return Substance_Error_BadArgument;
        if (index >= handle->inputs.size())
            return Substance_Error_NoMoreInputs;
        description->inputId = handle->inputs[index].uid;
        description->inputType = 0;
        description->identifier = handle->inputs[index].name.c_str();
        return 0;
    }

    int substanceHandleGetOutputCount(SubstanceHandle* handle, unsigned int* count)
    {
        if (int code = Enter("substanceHandleGetOutputCount"))
            return code;
        if (handle == nullptr || count == nullptr)
            return Substance_Error_BadArgument;
        *count = unsigned(handle->outputs.size());
        return 0;
    }

    int substanceHandleRelease(SubstanceHandle* handle)
    {
        return ReleaseLive("substanceHandleRelease", handle);
    }

    void substanceKitSetFailure(const char* call, int code)
    {
        std::lock_guard<std::mutex> lock(s_KitMutex);
        if (code == 0)
            s_Failures.erase(call);
        else
            s_Failures[call] = code;
    }

    void substanceKitClearFailures()
    {
        std::lock_guard<std::mutex> lock(s_KitMutex);
        s_Failures.clear();
    }

    int substanceKitCallCount(const char* call)
    {
        std::lock_guard<std::mutex> lock(s_KitMutex);
        auto found = s_Counts.find(call);
        return found == s_Counts.end() ? 0 : found->second;
    }

    void substanceKitResetCounts()
    {
        std::lock_guard<std::mutex> lock(s_KitMutex);
        s_Counts.clear();
    }

    int substanceKitLiveHandles()
    {
        std::lock_guard<std::mutex> lock(s_KitMutex);
        return s_LiveHandles;
    }
}
