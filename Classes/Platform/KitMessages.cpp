// The kits' messages reach the engine's log in every executable that links the shell's platform (its link
// options keep this file in).

#include "Kits/UIKit/UIKit.h"
#include "Runtime/Utilities/Log.h"

namespace
{
    void ToEngineLog(Kit::MessageKind kind, const std::string& text)
    {
        switch (kind)
        {
        case Kit::MessageKind::kError:
            ErrorString(text);
            break;
        case Kit::MessageKind::kWarning:
            WarningString(text);
            break;
        case Kit::MessageKind::kLog:
            LogString(text);
            break;
        }
    }

    bool ConnectKitMessages()
    {
        Kit::SetMessageSink(&ToEngineLog);
        return true;
    }
}

extern "C" const bool g_NerraKitMessagesConnected = ConnectKitMessages();
